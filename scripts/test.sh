#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: CTest under a virtual display,
# with a JACK server on its dummy driver for the end-to-end audio tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
# TRA_CMAKE_ARGS: further configure arguments (scripts/juce8-check.sh passes the JUCE tree).
bash "$top/scripts/build.sh" "${TRA_BUILD_TYPE:-Debug}" ${TRA_CMAKE_ARGS:-}
build=${TRA_BUILD_DIR:-$top/build}

# A private JACK server, stopped by its process id when the tests end.
# Only the end-to-end suites reach it (tests/JackSupport.h takes TRA_TEST_JACK_SERVER): every
# other test that lists audio devices finds no server at once. Fifteen processes opening and
# closing JACK clients on one server at the same time can leave libjack's client close
# waiting for ever.
export TRA_TEST_JACK_SERVER="trilhora-test-$$"
export JACK_DEFAULT_SERVER="trilhora-test-nenhum-$$"
export JACK_NO_AUDIO_RESERVATION=1
jack_pid=""
jackd -n "$TRA_TEST_JACK_SERVER" --no-realtime -d dummy -r 48000 -p 256 -C 2 -P 4 >"$build/jackd.log" 2>&1 &
jack_pid=$!
trap '[ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
sleep 1
kill -0 "$jack_pid" 2>/dev/null || { echo "jackd did not start:"; cat "$build/jackd.log"; jack_pid=""; }

cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --parallel "${TRA_TEST_JOBS:-$(nproc)}" --timeout 600 "$@"
