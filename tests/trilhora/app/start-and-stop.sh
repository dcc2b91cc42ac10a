#!/usr/bin/env bash
# Starts the program with a private home folder on a display of its own, lets it run 3 s once
# its window is shown, and stops it (SIGTERM). Passes when it was still running then and ended
# when stopped. Every wait is for the event (tests/support/wait-for.sh).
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

start_and_keep_running TRILHORA 3 "$program" || exit 1
signal_and_wait_end TERM || exit 1
echo "program ran until stopped"
