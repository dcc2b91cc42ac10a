#!/usr/bin/env bash
# Runs a command on an X display of its own: a private Xvfb on a display number claimed for it
# alone (below), which says through -displayfd when it accepts clients, stopped by its process id
# when the command ends: tests started at the same moment never meet on one display.
# Every test script and the test commands start their windows through this.
# Usage: with-display.sh [-x server] [-s "server options"] command [arguments...]
#   -x    the X server (default Xvfb; Xephyr makes a nested display inside the current one)
#   -s    its screen options (default "-screen 0 1920x1080x24")
# The command's exit status is the script's; 125 when no display could be started.
set -u
x_server=Xvfb
screen_options="-screen 0 1920x1080x24"
while [ $# -ge 2 ]; do
    case $1 in
        -x) x_server=$2; shift 2 ;;
        -s) screen_options=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: with-display.sh [-x server] [-s \"server options\"] command [arguments...]" >&2; exit 2; }

# Kept out of TMPDIR: tests check that the program they run leaves its temporary folder empty.
state=$(mktemp -d /tmp/with-display.XXXXXX)
server=""
trap 'stop_server' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The number: the first free one from 200 up (xvfb-run -a takes 99 and up), claimed with an atomic
# mkdir in a folder every network namespace shares. Xvfb's own -displayfd choice is not enough: in
# a private network namespace (tests/support/run-in-netns.sh) the abstract socket of a display
# taken elsewhere looks free, every server there picks :0, and their keymap files collide.
claims=/tmp/.tra-test-displays
mkdir -p "$claims" 2>/dev/null
chmod 1777 "$claims" 2>/dev/null
claimed=""
release_claim() { [ -n "$claimed" ] && rm -rf "$claims/$claimed"; claimed=""; }
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    release_claim
    rm -rf "$state"
}

# A number is in use when its socket, its lock or the abstract socket of this network namespace
# is there (a display of another /tmp, as in a container, shows only the last).
in_use() {
    [ -e "/tmp/.X11-unix/X$1" ] || [ -e "/tmp/.X$1-lock" ] || grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}

# Claims the first free number from the candidate on (sets claimed and candidate). One helper at
# a time: two that found the same stale claim would otherwise each remove it and take the number.
claim_number() {
    exec 8>>"$claims/.lock"
    flock 8
    while [ "$candidate" -lt 1200 ]; do
        if ! in_use "$candidate" && mkdir "$claims/$candidate" 2>/dev/null; then
            echo $$ >"$claims/$candidate/pid"
            claimed=$candidate
            break
        fi
        # A claim whose owner has gone is stale (the lock makes sure it is not being made).
        owner=$(cat "$claims/$candidate/pid" 2>/dev/null)
        if [ -n "$owner" ] && ! kill -0 "$owner" 2>/dev/null; then
            rm -rf "$claims/$candidate"
            continue
        fi
        candidate=$((candidate + 1))
    done
    flock -u 8
    exec 8>&-
    [ -n "$claimed" ]
}

number=""
candidate=200
while [ -z "$number" ] && claim_number; do

    # shellcheck disable=SC2086  # the screen options are words for the server
    "$x_server" ":$candidate" -displayfd 9 $screen_options -nolisten tcp -noreset 9>"$state/display" >"$state/server.log" 2>&1 &
    server=$!

    # The server writes its number once it accepts clients (a busy computer can take a while: the
    # two minutes only catch a server that hangs).
    deadline=$((SECONDS + 120))
    while [ "$SECONDS" -lt "$deadline" ]; do
        number=$(head -n 1 "$state/display" 2>/dev/null)
        [ -n "$number" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$number" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        server=""
        release_claim
        candidate=$((candidate + 1))
    fi
done
if [ -z "$number" ]; then
    echo "with-display.sh: $x_server did not start: $(tail -n 3 "$state/server.log")" >&2
    exit 125
fi

# No xauth cookie: the server listens only on its local socket and accepts local clients.
unset XAUTHORITY
export DISPLAY=":$number"
"$@"
status=$?
exit "$status"
