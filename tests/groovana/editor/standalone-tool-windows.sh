#!/usr/bin/env bash
# The standalone window under a window manager (openbox) keeps its size limits, 1100 x 700 to
# 4000 x 3000, in its WM_NORMAL_HINTS after each tool window ("Pedal do chimbal", "Celular")
# has opened and closed. The tool buttons are clicked as a user would. Leaves a screenshot.
set -u
program=$1
artifacts=${2:-${TMPDIR:-/tmp}/tra-test-artifacts}
mkdir -p "$artifacts"
here=$(dirname "$0")
. "$here/standalone-support.sh"
pid=
wm=
private_home
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$wm" ] && kill "$wm" 2>/dev/null; rm -rf "$home"' EXIT

start_window_manager

limits_kept() {
    sleep 1
    local hints
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    grep -q "minimum size: 1100 by 700" <<<"$hints" && grep -q "maximum size: 4000 by 3000" <<<"$hints" \
        || { echo "$hints"; fail "the window's size limits are gone $1"; }
}

"$program" &
pid=$!
window=$(wait_window "Groovana 1.0.1")
[ -n "$window" ] || fail "no window titled Groovana 1.0.1"
sleep 3 # the start settles (the window manager places the window)
window=$(find_window "Groovana 1.0.1")
limits_kept "at start"

# The hi-hat pedal button on the second row and the phone button at the status bar's right end.
geometry=$(xwininfo -id "$window")
width=$(awk '/Width:/ {print $2}' <<<"$geometry")
height=$(awk '/Height:/ {print $2}' <<<"$geometry")
for tool in "Pedal do chimbal:541:93" "Celular:$((width - 40)):$((height - 15))"; do
    title=${tool%%:*}
    point=${tool#*:}
    # A loaded machine may take long to open it, or lose the click while the window manager
    # hands the focus back from the window before: a user then clicks again.
    python3 "$here/click-window.py" "$window" "${point%%:*}" "${point#*:}"
    dialog=$(wait_window "$title" 20)
    if [ -z "$dialog" ]; then
        python3 "$here/click-window.py" "$window" "${point%%:*}" "${point#*:}"
        dialog=$(wait_window "$title" 20)
    fi
    [ -n "$dialog" ] || fail "the window $title did not open"
    sleep 0.5
    python3 "$here/close-window.py" "$dialog"
    for _ in $(seq 1 50); do
        [ -z "$(find_window "$title")" ] && break
        sleep 0.1
    done
    [ -z "$(find_window "$title")" ] || fail "the window $title did not close"
    limits_kept "after the window $title"
done
import -window root "$artifacts/groovana-standalone-after-tool-windows.png" 2>/dev/null || true
quit_by_close_button "$window"
echo "size limits kept after the tool windows"
