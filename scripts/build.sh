#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja, ccache when present).
# Usage: scripts/build.sh [build-type] [extra cmake arguments...]
#   build-type "optimised": the build users run (scripts/run.sh), which scripts/test.sh also
#   tests: RelWithDebInfo without the benchmarks (scripts/bench.sh builds those).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Debug}
shift || true
optimised=()
if [ "$type" = optimised ]; then
    type=RelWithDebInfo
    optimised=(-DTRA_BUILD_BENCH=OFF)
fi
build=${TRA_BUILD_DIR:-$top/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTRA_WERROR="${TRA_WERROR:-$werror}" "${optimised[@]}" "$@"
cmake --build "$build" --parallel "${TRA_JOBS:-$(nproc)}"
