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
. "$(dirname "$0")/../../../support/start-test-jack.sh"
jack_pid=""
trap '[ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null; [ -n "$jack_pid" ] && wait "$jack_pid" 2>/dev/null; rm -f "$log"' EXIT
start_test_jack "$TRA_TEST_JACK_SERVER" "$log" 2048 || exit 1

"$suite"
