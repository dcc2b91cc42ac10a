#!/usr/bin/env bash
# Configures and builds everything into build/ (Ninja, ccache when present).
# Usage: scripts/build.sh [build-type] [extra cmake arguments...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Debug}
shift || true
build=${TRA_BUILD_DIR:-$top/build}
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DTRA_WERROR="${TRA_WERROR:-$werror}" "$@"
cmake --build "$build" --parallel "${TRA_JOBS:-$(nproc)}"
