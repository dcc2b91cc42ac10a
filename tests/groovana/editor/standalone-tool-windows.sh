#!/usr/bin/env bash
# The standalone window under a window manager (openbox) keeps its size limits, 1100 x 700 to
# 4000 x 3000, in its WM_NORMAL_HINTS after each tool window ("Pedal do chimbal", "Celular")
# has opened and closed. The tool buttons are clicked as a user would. Leaves a screenshot.
set -u
here=$(dirname "$0")
. "$here/standalone-support.sh"
standalone_script "$@"

start_window_manager

limits_kept() {
    wait_for has_size_limits "$window" \
        || { xprop -id "$window" WM_NORMAL_HINTS; fail "the window's size limits are gone $1"; }
}

# Clicks the tool button until its window is on screen: a loaded machine may take long to open
# it, or lose the click while the window manager hands the focus back from the window before,
# and a user then clicks again (a click on the button of an open tool window brings it to front).
open_tool() { # title x y
    local deadline=$((SECONDS + hang_limit))
    while [ "$SECONDS" -lt "$deadline" ]; do
        python3 "$here/click-window.py" "$window" "$2" "$3"
        wait_for -t 10 window_shown "$1"
        dialog=$(find_window "$1")
        [ -n "$dialog" ] && return 0
        running "$pid" || return 1
    done
    return 1
}

closed() { [ -z "$(find_window "$1")" ]; }

"$program" &
pid=$!
window=$(wait_window "Groovana 1.0.1")
[ -n "$window" ] || fail "no window titled Groovana 1.0.1"
# The window manager places the window: it is where it will be once openbox framed it.
framed() { xwininfo -id "$window" -tree 2>/dev/null | grep -q "Parent window id: 0x[0-9a-f]* (has no name)" ; }
wait_for framed || fail "openbox did not frame the window"
limits_kept "at start"

# The hi-hat pedal button on the second row and the phone button at the status bar's right end.
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
for tool in "Pedal do chimbal:541:93" "Celular:$((width - 40)):$((height - 15))"; do
    title=${tool%%:*}
    point=${tool#*:}
    open_tool "$title" "${point%%:*}" "${point#*:}" || fail "the window $title did not open"
    python3 "$here/close-window.py" "$dialog"
    wait_for closed "$title" || fail "the window $title did not close"
    limits_kept "after the window $title"
done
import -window root "$artifacts/groovana-standalone-after-tool-windows.png" 2>/dev/null || true
quit_by_close_button "$window"
echo "size limits kept after the tool windows"
