#!/usr/bin/env bash
# Builds everything with clang under AddressSanitizer and UndefinedBehaviorSanitizer (its own
# build folder, JUCE included, with libFuzzer's coverage so the fuzz targets share the build)
# and runs the test suite in it. Known undefined behaviour inside JUCE is listed, each with its
# reason, in scripts/ubsan-suppressions.txt.
#   bash scripts/sanitize.sh            build and run the whole suite
#   bash scripts/sanitize.sh -R Json    extra arguments go to ctest
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TRA_ASAN_BUILD_DIR:-$top/build-asan}
bash "$top/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize=vptr"

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRA_WERROR=OFF -DTRA_BUILD_BENCH=OFF \
    -DTRA_BUILD_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address,undefined"
cmake --build "$build" -j"${TRA_JOBS:-5}"

[ "${TRA_SANITIZE_BUILD_ONLY:-0}" = 1 ] && exit 0

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$top/scripts/ubsan-suppressions.txt:${UBSAN_OPTIONS:-}"

# A private JACK server on its dummy driver, as scripts/test.sh has one.
# Only the end-to-end suites reach it (tests/JackSupport.h takes TRA_TEST_JACK_SERVER): every
# other test that lists audio devices finds no server at once. Fifteen processes opening and
# closing JACK clients on one server at the same time can leave libjack's client close
# waiting for ever.
export TRA_TEST_JACK_SERVER="trilhora-asan-$$"
export JACK_DEFAULT_SERVER="trilhora-asan-nenhum-$$"
export JACK_NO_AUDIO_RESERVATION=1
. "$top/tests/support/start-test-jack.sh"
jack_pid=""
trap '[ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
start_test_jack "$TRA_TEST_JACK_SERVER" "$build/jackd.log" || exit 1

cd "$build"
bash "$top/tests/support/with-display.sh" \
    ctest --output-on-failure --parallel "${TRA_TEST_JOBS:-$(nproc)}" --timeout 900 "$@"
