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

# The thread stacks of a running process (gdb), for a test that gives up on it: where it waits.
stacks_of() {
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
