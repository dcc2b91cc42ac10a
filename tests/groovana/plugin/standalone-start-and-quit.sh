#!/usr/bin/env bash
# Starts the standalone drum machine with a private home folder on a display of its own and, once
# its window is shown and it has run 3 s more, asks it to quit (SIGINT: the program's own quit).
# Passes when it was still running, ended by itself with exit code 0, and wrote its last session
# on the way out. Every wait is for the event (tests/support/wait-for.sh).
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../support/with-display.sh" bash "$0" --inner "$(readlink -f "$1")"
fi
program=$2
. "$(dirname "$0")/../../support/wait-for.sh"
home=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config

"$program" &
pid=$!
shown() { xwininfo -root -tree 2>/dev/null | grep -qF '"Groovana 1.0.1": (' || ! running "$pid"; }
wait_for shown || { echo "no window within $hang_limit s"; exit 1; }
sleep 3 # it keeps running
if ! running "$pid"; then
    wait "$pid"
    echo "program ended early with exit code $?"
    pid=
    exit 1
fi

kill -INT "$pid"
if ! wait_for gone "$pid"; then
    stacks_of "$pid"
    echo "program did not quit within $hang_limit s"
    exit 1
fi

wait "$pid"
rc=$?
pid=
[ "$rc" -eq 0 ] || { echo "program quit with exit code $rc"; exit 1; }
[ -s "$XDG_CONFIG_HOME/Groovana/configuracao.json" ] || { echo "no last session written"; ls -R "$home"; exit 1; }
echo "program ran and quit cleanly"
