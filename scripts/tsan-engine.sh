#!/usr/bin/env bash
# Builds the audio engine's suite with ThreadSanitizer (its own build folder, JUCE included)
# and runs it; exits non-zero on the first data race. About 3 minutes cold, seconds warm.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TRA_TSAN_BUILD_DIR:-$top/build-tsan}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRA_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread
cmake --build "$build" --target tra_engine_tests -j"${TRA_JOBS:-6}"
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" "$build/tests/trilhora/audio/engine/tra_engine_tests" "$@"
