#!/usr/bin/env bash
# Mixes the same 64 generated stereo 48 kHz 24-bit stems three ways, one after the other on
# this machine, in blocks of 512 frames (what the stage runs): with the audio engine offline
# (tra_offline_mix_bench), with `sox -m` and with ecasound, each into a 32-bit float WAV file;
# prints each one's wall time and how many times faster the engine was. The engine's goal is
# at least twice ecasound's speed.
#
#   bash bench/trilhora/audio/mix-side-by-side.sh [seconds per stem, 180 by default]
#
# Run by hand (not in CI). It installs what scripts/packages.txt lists (sox and ecasound among
# them) when something is missing and builds the engine's program in Release into the build
# folder of scripts/bench.sh (TRA_BUILD_DIR, build-release/ by default; TRA_JOBS jobs). The
# stems go into a temporary folder that it removes at the end: 24-bit stems take 64 x 288 kB
# per second of audio (3.3 GB at 180 s). sox writes them as WAVE_FORMAT_EXTENSIBLE, which
# ecasound reads only through libsndfile ("-i:sndfile,FILE"). TRA_MIX_ROUNDS=N mixes N times
# each and keeps every tool's median time.
set -euo pipefail
top=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-180}
rounds=${TRA_MIX_ROUNDS:-1}
block=512
build=${TRA_BUILD_DIR:-$top/build-release}

bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target tra_offline_mix_bench --parallel "${TRA_JOBS:-$(nproc)}" >/dev/null
engine=$build/bench/trilhora/audio/tra_offline_mix_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/tra-mix-side-by-side.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/stems"

echo "Writing 64 stems of $seconds s into $work/stems ..."
stems=()
for i in $(seq 0 63); do
    stems+=("$(printf '%s/stems/stem-%02d.wav' "$work" "$i")")
    sox -q -n -r 48000 -c 2 -b 24 "${stems[$i]}" synth "$seconds" sine $((110 + 20 * i)) pinknoise gain -12 &
    if [ $(((i + 1) % 8)) -eq 0 ]; then wait; fi
done
wait
for f in "${stems[@]}"; do
    [ -s "$f" ] || { echo "sox could not write $f"; exit 1; }
done
cat "${stems[@]}" >/dev/null # every tool starts from the page cache

ecasound_args=()
for i in "${!stems[@]}"; do
    ecasound_args+=("-a:$((i + 1))" "-i:sndfile,${stems[$i]}")
done

now() { date +%s.%N; }
median=()

run() { # name, command...
    local name=$1 start end times=()
    shift

    for _ in $(seq "$rounds"); do
        start=$(now)
        "$@" >"$work/$name.log" 2>&1 || { echo "$name failed:"; cat "$work/$name.log"; exit 1; }
        end=$(now)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done

    median+=("$(printf '%s\n' "${times[@]}" | sort -g | awk '{ t[NR] = $1 } END { print (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2 }')")
    printf '%-10s %8.2f s   (%s)\n' "$name" "${median[-1]}" "$(soxi -D "$work/$name.wav" 2>/dev/null | sed 's/$/ s of audio/')"
}

echo "Mixing 64 stems of $seconds s in blocks of $block (median of $rounds):"
TRA_MIX_BLOCK=$block run engine "$engine" "$work/stems" "$work/engine.wav"
run sox sox -q --buffer $((block * 2 * 4)) -m "${stems[@]}" -e floating-point -b 32 "$work/sox.wav"
run ecasound ecasound -q -b:$block "${ecasound_args[@]}" -a:all -f:f32_le,2,48000 -o:"$work/ecasound.wav"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "engine vs sox:      $(ratio "${median[1]}" "${median[0]}")x faster (sox ${median[1]} s)"
echo "engine vs ecasound: $(ratio "${median[2]}" "${median[0]}")x faster (ecasound ${median[2]} s; goal: at least 2x)"

# Both sum their inputs: the engine's mix and ecasound's should agree to the last bits.
difference=$(sox -q -m -v 1 "$work/engine.wav" -v -1 "$work/ecasound.wav" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
echo "largest difference between the engine's and ecasound's mix: $difference"
