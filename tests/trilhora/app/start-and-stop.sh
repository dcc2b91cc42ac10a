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

HOME=$home XDG_CONFIG_HOME=$home/.config "$program" &
pid=$!
shown() { xwininfo -root -tree 2>/dev/null | grep -qF '"TRILHORA": (' || ! running "$pid"; }
wait_for shown || { echo "no window within $hang_limit s"; exit 1; }
sleep 3 # it keeps running
if ! running "$pid"; then
    wait "$pid"
    echo "program ended early with exit code $?"
    pid=
    exit 1
fi
kill -TERM "$pid"
if ! wait_for gone "$pid"; then
    stacks_of "$pid"
    echo "program did not end within $hang_limit s of SIGTERM"
    exit 1
fi
pid=
echo "program ran until stopped"
