# Shell helpers of the standalone program's scripts (sourced): a private home folder, the test
# script's JACK server, a window manager, finding the program's windows by title, and quitting
# through the window's close button or a signal.
# Sets home, pid, wm and the XDG folders; the caller's cleanup kills $pid and $wm and removes $home.

fail() { echo "FAIL: $*"; exit 1; }

private_home() {
    home=$(mktemp -d)
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
    export XDG_RUNTIME_DIR=$home/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Groovana"
}

# The window of that name (not of that class: the program's windows are all of class "Groovana").
find_window() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | head -1 | awk '{print $1}'; }

# The window with that title, waiting up to 10 s (or the seconds given) while the program runs;
# empty when none came.
wait_window() {
    local w=
    for _ in $(seq 1 $((${2:-10} * 10))); do
        w=$(find_window "$1")
        [ -n "$w" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "$w"
}

# The JACK server scripts/test.sh starts (named in TRA_TEST_JACK_SERVER) for the program to use;
# without one the script is skipped (exit 77), or fails under CI.
use_test_jack_server() {
    if [ -z "${TRA_TEST_JACK_SERVER:-}" ]; then
        echo "no JACK server (scripts/test.sh starts one)"
        [ "${CI:-}" = "true" ] && exit 1
        exit 77
    fi
    export JACK_DEFAULT_SERVER=$TRA_TEST_JACK_SERVER JACK_NO_START_SERVER=1
    jack_lsp >/dev/null 2>&1 || { echo "the JACK server $TRA_TEST_JACK_SERVER does not answer"; [ "${CI:-}" = "true" ] && exit 1; exit 77; }
}

# A window manager (openbox) on the display, as a desktop has one; its process id in wm.
start_window_manager() {
    openbox --sm-disable >"$home/openbox.log" 2>&1 &
    wm=$!
    sleep 1
    kill -0 "$wm" 2>/dev/null || { cat "$home/openbox.log"; fail "openbox did not start"; }
}

# The program ends by itself with exit code 0. Alone it quits in well under a second; a machine
# running the whole suite at once (and building beside it) has been seen to take over 15 s, so
# the 30 s limit only catches a question or a hang.
wait_for_quit() {
    for _ in $(seq 1 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not quit within 30 s (a question?)"
    wait "$pid"
    local rc=$?
    pid=
    [ "$rc" -eq 0 ] || fail "the program quit with exit code $rc"
}

# The window's close button.
quit_by_close_button() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/close-window.py" "$1" || fail "could not ask the window to close"
    wait_for_quit
}

# A signal, as a logout (TERM), a terminal (INT) or the end of a session (HUP) sends it.
quit_by_signal() {
    kill -"${1:-TERM}" "$pid"
    wait_for_quit
}
