#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ for a while (TRA_FUZZ_SECONDS, 20 by default) over its
# seed corpus (fuzz/seeds.py), in the sanitizer build of scripts/sanitize.sh. A crash, a memory
# error, undefined behaviour or an input that takes over 10 s fails the run; the input that did
# it is kept in build-asan/fuzz-findings/.
#   bash scripts/fuzz.sh                 every target
#   bash scripts/fuzz.sh fuzz_http       only these
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${TRA_ASAN_BUILD_DIR:-$top/build-asan}
seconds=${TRA_FUZZ_SECONDS:-20}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_json fuzz_library fuzz_preset fuzz_ritmo fuzz_kit_json fuzz_smf fuzz_sample_layer fuzz_chords fuzz_http fuzz_mdns)

if [ ! -f "$build/build.ninja" ] || ! grep -q "TRA_BUILD_FUZZ:BOOL=ON" "$build/CMakeCache.txt" 2>/dev/null; then
    TRA_SANITIZE_BUILD_ONLY=1 bash "$top/scripts/sanitize.sh"
fi
cmake --build "$build" --target "${targets[@]}" -j"${TRA_JOBS:-5}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$top/fuzz/seeds.py" "$work/seeds"
findings="$build/fuzz-findings"
mkdir -p "$findings"

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$top/scripts/ubsan-suppressions.txt:${UBSAN_OPTIONS:-}"
status=0

for target in "${targets[@]}"; do
    corpus="$work/corpus-$target"
    mkdir -p "$corpus"
    cp "$work/seeds/$target"/* "$corpus"/
    log="$work/$target.log"

    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=131072 \
           -artifact_prefix="$findings/$target-" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        echo "OK   $target ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
    else
        echo "FAIL $target"
        tail -60 "$log"
        status=1
    fi
done

exit $status
