# Shell helpers of the standalone program's scripts (sourced): a private home folder, finding the
# program's windows by title, and quitting through the window's close button.
# Sets home, pid and the XDG folders; the caller's cleanup kills $pid and removes $home.

fail() { echo "FAIL: $*"; exit 1; }

private_home() {
    home=$(mktemp -d)
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
    export XDG_RUNTIME_DIR=$home/run
    mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Groovana"
}

find_window() { xwininfo -root -tree 2>/dev/null | grep "\"$1\"" | head -1 | awk '{print $1}'; }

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

# The window's close button: the program must end by itself with exit code 0 within 15 s.
quit_by_close_button() {
    python3 "$(dirname "${BASH_SOURCE[0]}")/close-window.py" "$1" || fail "could not ask the window to close"
    # Alone it quits in well under a second; a machine running the whole suite at once (and
    # building beside it) has been seen to take over 15 s, so the limit only catches a question
    # or a hang.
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
