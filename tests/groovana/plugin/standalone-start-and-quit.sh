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

start_and_keep_running "Groovana 1.0.1" 3 "$program" || exit 1
signal_and_wait_end INT || exit 1
[ "$end_rc" -eq 0 ] || { echo "program quit with exit code $end_rc"; exit 1; }
[ -s "$XDG_CONFIG_HOME/Groovana/configuracao.json" ] || { echo "no last session written"; ls -R "$home"; exit 1; }
echo "program ran and quit cleanly"
