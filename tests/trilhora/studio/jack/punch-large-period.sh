#!/usr/bin/env bash
# Runs the long-period punch suite against a private JACK server of its own: the dummy driver at
# 2048 frames a period (the device then reports a 128 ms round trip). The server is stopped by
# its process id when the suite ends.
set -euo pipefail
suite=$1

export TRA_TEST_JACK_SERVER="trilhora-punch-$$"
export JACK_DEFAULT_SERVER="$TRA_TEST_JACK_SERVER"
export JACK_NO_START_SERVER=1
export JACK_NO_AUDIO_RESERVATION=1

log=$(mktemp)
jackd -n "$TRA_TEST_JACK_SERVER" --no-realtime -d dummy -r 48000 -p 2048 -C 2 -P 4 >"$log" 2>&1 &
jack_pid=$!
trap 'kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; rm -f "$log"' EXIT

for _ in $(seq 50); do
    jack_lsp >/dev/null 2>&1 && break
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.1
done

if ! kill -0 "$jack_pid" 2>/dev/null; then
    echo "jackd did not start:"
    cat "$log"
    exit 1
fi

"$suite"
