#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: CTest on a virtual display of its own,
# with a JACK server on its dummy driver for the end-to-end audio tests.
# Two builds, each with the whole suite: Debug (build/) and the optimised build users run, made
# exactly as scripts/run.sh makes it but with the tests (build-run/).
# TRA_BUILD_TYPE or TRA_BUILD_DIR given: that one build only (TRA_BUILD_TYPE, Debug by default,
# into TRA_BUILD_DIR, build/ by default). Extra arguments go to ctest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
. "$top/tests/support/start-test-jack.sh"

# Every source file is formatted (scripts/format.sh formats them).
bash "$top/scripts/format.sh" --check || { echo "== some files are not formatted: bash scripts/format.sh"; exit 1; }

# TRA_CMAKE_ARGS: further configure arguments (scripts/juce8-check.sh passes the JUCE tree).
builds=()
if [ -n "${TRA_BUILD_TYPE:-}${TRA_BUILD_DIR:-}" ]; then
    builds+=("${TRA_BUILD_TYPE:-Debug}:${TRA_BUILD_DIR:-$top/build}")
else
    builds+=("Debug:$top/build" "optimised:$top/build-run")
fi

run_suite() {
    local build=$1
    shift
    # A private JACK server, stopped by its process id when the tests end.
    # Only the end-to-end suites reach it (tests/JackSupport.h takes TRA_TEST_JACK_SERVER): every
    # other test that lists audio devices finds no server at once. Fifteen processes opening and
    # closing JACK clients on one server at the same time can leave libjack's client close
    # waiting for ever.
    export TRA_TEST_JACK_SERVER="trilhora-test-$$"
    export JACK_DEFAULT_SERVER="trilhora-test-nenhum-$$"
    export JACK_NO_AUDIO_RESERVATION=1
    jack_pid=""
    start_test_jack "$TRA_TEST_JACK_SERVER" "$build/jackd.log" || exit 1

    local status=0
    (cd "$build" && bash "$top/tests/support/with-display.sh" \
        ctest --output-on-failure --parallel "${TRA_TEST_JOBS:-$(nproc)}" --timeout 600 "$@") || status=$?

    if [ -n "$jack_pid" ]; then
        kill "$jack_pid" 2>/dev/null
        wait "$jack_pid" 2>/dev/null || true
    fi
    jack_pid=""
    return $status
}
trap '[ -n "${jack_pid:-}" ] && kill "$jack_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT

status=0
for entry in "${builds[@]}"; do
    type=${entry%%:*}
    build=${entry#*:}
    echo "== $type build in $build"
    TRA_BUILD_DIR=$build bash "$top/scripts/build.sh" "$type" -DTRA_BUILD_TESTS=ON ${TRA_CMAKE_ARGS:-}
    run_suite "$build" "$@" || { echo "== tests failed in the $type build ($build)"; status=1; }
done
exit $status
