#!/usr/bin/env bash
# The test command's private JACK server: `source` this file, then
#   start_test_jack <server name> <log file> [period, 256 by default]
# starts jackd on its dummy driver (48 kHz, 2 inputs, 4 outputs) and returns once a client can reach it, with its process id in
# jack_pid. When it cannot start (the machine allows 8 JACK servers, or jackd refuses its driver)
# it says why at once and returns 1: the end-to-end cases would otherwise each fail on their own
# with a connection error. TRA_JACK_START_LIMIT (seconds, 120 by default) only catches a server
# that hangs: a loaded machine can take a while to answer.

start_test_jack() {
    local name=$1 log=$2 period=${3:-256}
    jackd -n "$name" --no-realtime -d dummy -r 48000 -p "$period" -C 2 -P 4 >"$log" 2>&1 &
    jack_pid=$!
    local deadline=$((SECONDS + ${TRA_JACK_START_LIMIT:-120}))
    until [ "$(jack_wait -s "$name" -c 2>/dev/null)" = "running" ]; do
        if ! kill -0 "$jack_pid" 2>/dev/null; then
            jack_pid=""
            echo "== the test JACK server did not start, so the end-to-end audio tests cannot run:"
            sed 's/^/   jackd: /' "$log"
            if grep -q "Too many servers" "$log"; then
                echo "== JACK allows 8 servers on one machine and other programs hold them all:" \
                     "stop one of them (ps -C jackd -o pid,args) and run the tests again."
            fi
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "== the test JACK server (pid $jack_pid) did not answer within ${TRA_JACK_START_LIMIT:-120} s; its log:"
            sed 's/^/   jackd: /' "$log"
            kill "$jack_pid" 2>/dev/null
            wait "$jack_pid" 2>/dev/null
            jack_pid=""
            return 1
        fi
        sleep 0.2
    done
    return 0
}
