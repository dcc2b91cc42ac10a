# Waiting in the test scripts (sourced): for the event a check needs, never for a time. A busy
# computer can take long to start a program, show a window, open a JACK client or quit, so the
# bound only catches a hang: TRA_HANG_LIMIT seconds, 120 by default.
#   wait_for [-t seconds] command [arguments...]
# runs the command every 0.1 s until it succeeds (status 0), or returns 1 once the bound has
# passed. The bound is wall-clock time, however long each try takes.
hang_limit=${TRA_HANG_LIMIT:-120}

wait_for() {
    local limit=$hang_limit
    if [ "$1" = "-t" ]; then
        limit=$2
        shift 2
    fi
    local deadline=$((SECONDS + limit))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# Whether the process runs: `wait_for gone PID` waits for it to end.
running() { kill -0 "$1" 2>/dev/null; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The thread stacks of a running process (gdb), its signals (pending, blocked, caught) and its
# open files, for a test that gives up on it: where it waits.
stacks_of() {
    echo "--- signals of process $1: $(grep -E '^(SigPnd|ShdPnd|SigBlk|SigIgn|SigCgt)' /proc/"$1"/status 2>/dev/null | tr '\n\t' '  ')"
    echo "--- its open files: $(find /proc/"$1"/fd -mindepth 1 -maxdepth 1 -printf '%f=%l ' 2>/dev/null)"
    command -v gdb >/dev/null || return 0
    echo "--- threads of process $1 ($(tr '\0' ' ' </proc/"$1"/cmdline 2>/dev/null)):"
    timeout 60 gdb -batch -nx -p "$1" -ex 'thread apply all bt 30' 2>&1 | grep -E '^(Thread|#)'
}

# Logs the X events of the root window's children (windows made, shown, raised) and of its
# properties into the file, with xev (its process id in xev_pid), and returns once xev reports
# them: a property set on the root for the purpose has come through.
watch_root_events() {
    xev -root -event substructure -event property >"$1" 2>&1 &
    xev_pid=$!
    local probe=_TRA_XEV_PROBE_$$
    xev_reports() {
        xprop -root -f "$probe" 8s -set "$probe" 1 2>/dev/null
        grep -q "$probe" "$1" || ! running "$xev_pid"
    }
    wait_for -t "$hang_limit" xev_reports "$1" && running "$xev_pid"
}

# A second start of a program, which must hand over to the one running and end:
#   second_start <copied> command [arguments...]
# runs the command and waits until it has ended, or until the predicate command <copied> holds
# (it shows a window of its own: it runs as a copy), which ends it. Sets second_rc to its exit
# code, or to "copy".
second_start() {
    local copied=$1
    shift
    "$@" &
    local started=$!
    ended_or_copied() { gone "$started" || "$copied"; }
    wait_for ended_or_copied
    if running "$started"; then
        kill -TERM "$started" 2>/dev/null
        wait "$started" 2>/dev/null
        second_rc=copy
    else
        wait "$started"
        second_rc=$?
    fi
}

# Starts a program in the background (its process id in pid) and returns once a window with the
# title is shown and the program has run the seconds given beyond that; false, having said
# why, when no window came or it ended before.
start_and_keep_running() { # title seconds command [arguments...]
    local title=$1 seconds=$2
    shift 2
    "$@" &
    pid=$!
    window_up() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\": (" || ! running "$pid"; }
    wait_for window_up && running "$pid" && sleep "$seconds" # it keeps running
    if ! running "$pid"; then
        wait "$pid"
        echo "the program ended early with exit code $?"
        pid=
        return 1
    fi
    xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\": (" || { echo "no window within $hang_limit s"; return 1; }
}

# Sends the signal to the program (pid) and waits for it to end, its exit code in end_rc; false,
# with its threads' stacks, when it did not end within the hang limit.
signal_and_wait_end() { # signal
    kill -"$1" "$pid"
    if ! wait_for gone "$pid"; then
        stacks_of "$pid"
        echo "the program did not end within $hang_limit s of SIG$1"
        return 1
    fi
    wait "$pid"
    end_rc=$?
    pid=
}
