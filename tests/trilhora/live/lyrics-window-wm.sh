#!/usr/bin/env bash
# Runs the lyrics window's desktop cases on displays of their own, each with openbox managing the
# windows: one screen (Xvfb), then two screens side by side (Xephyr with Xinerama, hosted on Xvfb,
# since Xvfb's own Xinerama stacks its heads at 0,0).
set -euo pipefail
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# On the current display: openbox, then the cases once it manages the display; openbox is
# stopped by its process id.
support=$(cd "$(dirname "$0")/../../support" && pwd)
cat > "$work/with-wm.sh" <<INNER
set -u
. "$support/wait-for.sh"
INNER
cat >> "$work/with-wm.sh" <<'INNER'
openbox >/dev/null 2>&1 & wm=$!
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" || ! running "$wm"; }
wait_for wm_runs && running "$wm" || { echo "openbox did not start"; exit 1; }
"$1" --gtest_filter="LyricsWindowOnDesktop.*"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
INNER

display_helper=$(cd "$(dirname "$0")/../../support" && pwd)/with-display.sh
TRA_LYRICS_WM=1 bash "$display_helper" -s "-screen 0 1600x900x24" bash "$work/with-wm.sh" "$binary"

# Inside a host display: a nested two-screen server (a display of its own too), then the cases on it.
if command -v Xephyr >/dev/null; then
    bash "$display_helper" -s "-screen 0 2400x900x24" \
        bash "$display_helper" -x Xephyr -s "-ac +xinerama -extension RANDR -screen 1280x800 -screen 1024x768" \
            env TRA_LYRICS_WM=2 bash "$work/with-wm.sh" "$binary"
else
    echo "Xephyr missing: the two-screen case does not run"
fi
