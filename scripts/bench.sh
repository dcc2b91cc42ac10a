#!/usr/bin/env bash
# Builds the benchmarks in Release (build-release/) and runs them all, or the ones named.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
TRA_BUILD_DIR=$top/build-release bash "$top/scripts/build.sh" Release -DTRA_BUILD_TESTS=OFF
cd "$top/build-release/bench"
for b in $(find . -type f -executable -name '*_bench' | sort); do
    if [ $# -eq 0 ] || printf '%s\n' "$@" | grep -qx "$(basename "$b")"; then
        echo "== $(basename "$b")"
        "$b" --benchmark_counters_tabular=true
    fi
done
