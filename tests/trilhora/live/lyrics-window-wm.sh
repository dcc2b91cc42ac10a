#!/usr/bin/env bash
# Runs the lyrics window's desktop cases on displays of their own, each with openbox managing the
# windows: one screen (Xvfb), then two screens side by side (Xephyr with Xinerama, hosted on Xvfb,
# since Xvfb's own Xinerama stacks its heads at 0,0).
set -euo pipefail
binary=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# On the current display: openbox, then the cases; openbox is stopped by its process id.
cat > "$work/with-wm.sh" <<'INNER'
set -u
openbox >/dev/null 2>&1 & wm=$!
sleep 1
"$1" --gtest_filter="LyricsWindowOnDesktop.*"
rc=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
exit $rc
INNER

# Inside a host display: a nested two-screen server, then the cases on it.
cat > "$work/two-screens.sh" <<'INNER'
set -u
n=20
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xephyr ":$n" -ac +xinerama -extension RANDR -screen 1280x800 -screen 1024x768 >/dev/null 2>&1 & server=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
DISPLAY=":$n" TRA_LYRICS_WM=2 bash "$(dirname "$0")/with-wm.sh" "$1"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $rc
INNER

TRA_LYRICS_WM=1 xvfb-run -a -s "-screen 0 1600x900x24" bash "$work/with-wm.sh" "$binary"

if command -v Xephyr >/dev/null; then
    xvfb-run -a -s "-screen 0 2400x900x24" bash "$work/two-screens.sh" "$binary"
else
    echo "Xephyr missing: the two-screen case does not run"
fi
