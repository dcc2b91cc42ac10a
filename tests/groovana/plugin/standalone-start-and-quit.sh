#!/usr/bin/env bash
# Starts the standalone drum machine with a private home folder, lets it run 3 s, then asks it to
# quit (SIGINT: the program's own quit). Passes when it was still running, ended by itself with
# exit code 0 within 15 s, and wrote its last session on the way out.
set -u
program=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config

"$program" &
pid=$!
sleep 3
if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "program ended early with exit code $?"
    exit 1
fi

kill -INT "$pid"
for _ in $(seq 1 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "program did not quit within 15 s"
    kill -KILL "$pid"
    exit 1
fi

wait "$pid"
rc=$?
[ "$rc" -eq 0 ] || { echo "program quit with exit code $rc"; exit 1; }
[ -s "$XDG_CONFIG_HOME/Groovana/configuracao.json" ] || { echo "no last session written"; ls -R "$home"; exit 1; }
echo "program ran and quit cleanly"
