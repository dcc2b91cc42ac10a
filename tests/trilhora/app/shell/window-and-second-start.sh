#!/usr/bin/env bash
# The program's window on a 1920 x 1080 display: size and centring, shown once (not first at
# another size and then made again), a screenshot kept as a test artefact, and a second start
# that raises the first window and exits.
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

# Ids of the top-level windows titled TRILHORA on screen, bottom to top.
windows() {
    local w
    for w in $(xwininfo -root -children 2>/dev/null | awk '/"TRILHORA": \(/ { print $1 }'); do
        xwininfo -id "$w" 2>/dev/null | grep -q "Map State: IsViewable" && echo "$w"
    done
}
at_least_windows() { [ "$(windows | wc -l)" -ge "$1" ]; }

start() { # home folder, further arguments
    local home=$1; shift
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$work/run "$program" "$@" >>"$work/log.txt" 2>&1 &
    pids+=($!)
}

# Every window the start makes and shows, from the first one on.
watch_root_events "$work/start-xev.txt" || { fail "xev did not start"; exit 1; }
pids+=("$xev_pid")
start "$work/a"
first_pid=${pids[-1]}
wait_for at_least_windows 1 || { fail "the first window did not appear"; exit 1; }
first=$(windows | head -n 1)

geometry_of() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}'; }
geometry=$(geometry_of "$first")
[ "$geometry" = "1440x880+240+100" ] || fail "window geometry $geometry, expected 1440x880+240+100 (centred)"
xprop -id "$first" WM_NAME | grep -q '"TRILHORA"' || fail "window title is not TRILHORA"
has_icon() { xprop -id "$first" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL)'; }
wait_for has_icon || fail "the window gives the window manager no icon"
# One window, shown once where it stays: none shown first at another size and then made again.
kill "$xev_pid" 2>/dev/null
shown=$(grep -c "^MapNotify event" "$work/start-xev.txt")
[ "$shown" -eq 1 ] || fail "the start showed $shown windows, expected its one window once"
grep -A1 "^MapNotify event" "$work/start-xev.txt" | grep -q "window $first," || fail "the start showed another window than $first"

import -window root -crop 1440x880+240+100 +repage "$artifacts/shell-program-window.png" 2>/dev/null \
    || fail "no screenshot"

# A second start of the same configuration asks the window system to raise and activate the
# first window (bare Xvfb has no window manager to act on it, so the request itself is what is
# checked), opens nothing and ends.
watch_root_events "$work/xev.txt" || fail "xev did not start"
xev=$xev_pid
pids+=("$xev")
copied() { at_least_windows 2; }
second_start copied env HOME="$work/a" XDG_CONFIG_HOME="$work/a/.config" XDG_RUNTIME_DIR="$work/run" "$program" >>"$work/log.txt" 2>&1
[ "$second_rc" = 0 ] || fail "second start ended with $second_rc"
raised() { grep -A1 "ClientMessage event.*window $first" "$work/xev.txt" | grep -q "_NET_ACTIVE_WINDOW"; }
wait_for raised || fail "the first window was not brought to the front"
kill "$xev" 2>/dev/null
[ "$(windows | wc -l)" -eq 1 ] || fail "the second start opened a window"
running "$first_pid" || fail "the first program is gone"

# A batch option while the program is open runs in the second process: its file is written.
HOME=$work/a XDG_CONFIG_HOME=$work/a/.config XDG_RUNTIME_DIR=$work/run timeout "$hang_limit" "$program" --list-devices "$work/devices.txt" >>"$work/log.txt" 2>&1
rc=$?
[ "$rc" -eq 0 ] || fail "--list-devices beside the open program ended with $rc"
[ -s "$work/devices.txt" ] || fail "--list-devices beside the open program wrote nothing"
[ "$(windows | wc -l)" -eq 1 ] || fail "the batch start opened a window"
running "$first_pid" || fail "the first program is gone after the batch start"

# Another configuration is another instance: it opens a window of its own.
start "$work/b"
wait_for at_least_windows 2 || fail "the second configuration's window did not appear"

[ "$failures" -eq 0 ] && echo "window and second start: all checks passed"
exit "$failures"
