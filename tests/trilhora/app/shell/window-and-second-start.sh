#!/usr/bin/env bash
# The program's window on a 1920 x 1080 display: size and centring, a screenshot
# kept as a test artefact, and a second start that raises the first window and exits.
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../../support/with-display.sh" bash "$0" --inner "$(readlink -f "$1")" "${2:-$(mktemp -d)}"
fi
program=$2
artifacts=$3
mkdir -p "$artifacts"
source "$(dirname "$0")/script-support.sh"

mkdir -p "$work/run" "$work/a" "$work/b"
chmod 700 "$work/run"

# Ids of the top-level windows titled TRILHORA, bottom to top.
windows() { xwininfo -root -children 2>/dev/null | awk '/"TRILHORA": \(/ { print $1 }'; }

wait_for_windows() {
    for _ in $(seq 1 100); do
        [ "$(windows | wc -l)" -ge "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

start() { # home folder, further arguments
    local home=$1; shift
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$work/run "$program" "$@" >>"$work/log.txt" 2>&1 &
    pids+=($!)
}

start "$work/a"
wait_for_windows 1 || { fail "the first window did not appear"; exit 1; }
sleep 1
first=$(windows | head -n 1)

geometry=$(xwininfo -id "$first" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
[ "$geometry" = "1440x880+240+100" ] || fail "window geometry $geometry, expected 1440x880+240+100 (centred)"
xprop -id "$first" WM_NAME | grep -q '"TRILHORA"' || fail "window title is not TRILHORA"
xprop -id "$first" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL)' || fail "the window gives the window manager no icon"

import -window root -crop 1440x880+240+100 +repage "$artifacts/shell-program-window.png" 2>/dev/null \
    || fail "no screenshot"

# A second start of the same configuration asks the window system to raise and activate the
# first window (bare Xvfb has no window manager to act on it, so the request itself is what is
# checked), opens nothing and ends.
xev -root -event substructure >"$work/xev.txt" 2>&1 &
xev=$!
sleep 0.5
HOME=$work/a XDG_CONFIG_HOME=$work/a/.config XDG_RUNTIME_DIR=$work/run timeout 20 "$program" >>"$work/log.txt" 2>&1
rc=$?
sleep 1
kill "$xev" 2>/dev/null
[ "$rc" -eq 0 ] || fail "second start ended with $rc"
grep -A1 "ClientMessage event.*window $first" "$work/xev.txt" | grep -q "_NET_ACTIVE_WINDOW" \
    || fail "the first window was not brought to the front"
[ "$(windows | wc -l)" -eq 1 ] || fail "the second start opened a window"
kill -0 "${pids[0]}" 2>/dev/null || fail "the first program is gone"

# A batch option while the program is open runs in the second process: its file is written.
HOME=$work/a XDG_CONFIG_HOME=$work/a/.config XDG_RUNTIME_DIR=$work/run timeout 60 "$program" --list-devices "$work/devices.txt" >>"$work/log.txt" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "--list-devices beside the open program ended with $rc"
[ -s "$work/devices.txt" ] || fail "--list-devices beside the open program wrote nothing"
[ "$(windows | wc -l)" -eq 1 ] || fail "the batch start opened a window"
kill -0 "${pids[0]}" 2>/dev/null || fail "the first program is gone after the batch start"

# Another configuration is another instance: it opens a window of its own.
start "$work/b"
wait_for_windows 2 || fail "the second configuration's window did not appear"

[ "$failures" -eq 0 ] && echo "window and second start: all checks passed"
exit "$failures"
