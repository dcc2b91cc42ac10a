# Shell helpers of the standalone program's scripts (sourced): a private home folder, the test
# script's JACK server, a window manager, finding the program's windows by title, and quitting
# through the window's close button or a signal.
# Sets home, pid, wm, holder and the XDG folders; standalone_script's cleanup kills $pid, $wm,
# $holder and $xev_pid and removes $home. Every wait is for an event (tests/support/wait-for.sh).

. "$(dirname "${BASH_SOURCE[0]}")/../../support/wait-for.sh"

fail() { echo "FAIL: $*"; exit 1; }

# The start of a script: the program (first argument) and a folder for screenshots (second,
# a shared one by default), a private home unless "no-home" follows, and a cleanup at exit that
# stops the program, the window manager, the atoms' holder and xev and removes the home.
standalone_script() { # program [artifacts] [no-home]
    program=$1
    artifacts=${2:-${TMPDIR:-/tmp}/tra-test-artifacts}
    mkdir -p "$artifacts"
    pid= wm= holder= xev_pid= home=
    [ "${3:-}" = no-home ] || private_home
    trap standalone_cleanup EXIT
}
standalone_cleanup() {
    local p
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
    for p in "$wm" "$holder" "$xev_pid"; do
        [ -n "$p" ] && kill "$p" 2>/dev/null
    done
    [ -n "$home" ] && rm -rf "$home"
}

private_home() {
    home=$(mktemp -d)
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
    export XDG_RUNTIME_DIR=$home/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Groovana"
}

# The window of that name on screen (not of that class: the program's windows are all of class
# "Groovana"); a window made but not shown is not one the user sees.
find_window() {
    local w
    for w in $(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | awk '{print $1}'); do
        xwininfo -id "$w" 2>/dev/null | grep -q "Map State: IsViewable" && { echo "$w"; return; }
    done
}

# The window with that title once it is on screen, while the program runs; empty when the
# program ended first or none came within the hang limit.
window_shown() { [ -n "$(find_window "$1")" ] || ! running "$pid"; }
wait_window() {
    wait_for window_shown "$1"
    find_window "$1"
}

# Whether the window's WM_NORMAL_HINTS hold the main window's size limits, 1100 x 700 to
# 4000 x 3000 (the program writes them a moment after the window is shown).
has_size_limits() {
    local hints
    hints=$(xprop -id "$1" WM_NORMAL_HINTS 2>/dev/null)
    grep -q "minimum size: 1100 by 700" <<<"$hints" && grep -q "maximum size: 4000 by 3000" <<<"$hints"
}

# The window manager's atoms, as a desktop has them (a bare X server has none): a client that
# makes them and holds its connection (the process id in holder), returning once they exist.
hold_window_manager_atoms() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/close-window.py" --hold 600 >"$home/holder" &
    holder=$!
    wait_for grep -q ready "$home/holder" || fail "the window manager's atoms were not made"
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

# A window manager (openbox) on the display, as a desktop has one; its process id in wm. Returns
# once it manages the display.
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || ! running "$wm"; }
start_window_manager() {
    openbox --sm-disable >"$home/openbox.log" 2>&1 &
    wm=$!
    wait_for wm_runs && running "$wm" || { cat "$home/openbox.log"; fail "openbox did not start"; }
}

# The program ends by itself with exit code 0. Alone it quits in well under a second; a busy
# machine takes longer, so the limit only catches a question or a hang. A quit still going
# after 20 s shows where the program waits (its threads' stacks, in the test's output), and
# again when it gives up.
wait_for_quit() {
    if ! wait_for -t 20 gone "$pid"; then
        echo "the program has not quit after 20 s: where it waits"
        stacks_of "$pid"
        if ! wait_for gone "$pid"; then
            stacks_of "$pid"
            [ -f "$home/log.txt" ] && tail -n 40 "$home/log.txt"
            fail "the program did not quit within $hang_limit s (a question?)"
        fi
    fi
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
