#!/usr/bin/env bash
# A second start on the same files hands over to the first whatever its runtime folder: each
# program is started twice with one home folder (so one library.json, or one Groovana settings
# folder), XDG_RUNTIME_DIR set for one start only (as from su, some desktop managers or a
# remote desktop), to different folders, or for neither. The second start must raise the first window and end
# at once, opening no window of its own, and the first must keep running.
# Usage: second-start-runtime-folders.sh <Trilhora> [<standalone Groovana>]
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../../support/with-display.sh" bash "$0" --inner "$(readlink -f "$1")" ${2:+"$(readlink -f "$2")"}
fi
trilhora=$2
groovana=${3:-}
source "$(dirname "$0")/script-support.sh"
mkdir -p -m 700 "$work/runA" "$work/runB"

windows() { xwininfo -root -children 2>/dev/null | grep "\"$1\": (" | awk '{print $1}'; }
# The program's windows on screen.
shown() { for w in $(windows "$1"); do xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && echo "$w"; done; }
one_shown() { [ -n "$(shown "$1")" ] || ! running "$2"; }
none_left() { [ -z "$(windows "$1")" ]; }

# The environment of a start: the test's home folder and a runtime folder ("-" for none).
environment() { # runtime folder
    if [ "$1" = "-" ]; then echo "-u XDG_RUNTIME_DIR"; else echo "XDG_RUNTIME_DIR=$1"; fi
    echo "HOME=$work/home XDG_CONFIG_HOME=$work/home/.config"
}

for program in "$trilhora" $groovana; do
    if [ "$program" = "$trilhora" ]; then title=TRILHORA; else title="Groovana 1.0.1"; fi

    for pair in "$work/runA -" "- $work/runA" "$work/runA $work/runB" "- -"; do
        set -- $pair
        case="$title, runtime folders $(basename "$1") then $(basename "$2")"
        rm -rf "$work/home" && mkdir -p "$work/home"

        env $(environment "$1") "$program" >>"$work/log.txt" 2>&1 &
        first=$!
        pids+=("$first")
        wait_for one_shown "$title" "$first"
        window=$(shown "$title")
        [ -n "$window" ] || { fail "$case: the first window did not appear"; continue; }

        watch_root_events "$work/xev.txt" || { fail "$case: xev did not start"; continue; }
        xev=$xev_pid
        copied() { [ "$(shown "$title" | wc -l)" -ge 2 ]; }
        second_start copied env $(environment "$2") "$program" >>"$work/log.txt" 2>&1
        raised() { grep -A1 "ClientMessage event.*window $window" "$work/xev.txt" | grep -q "_NET_ACTIVE_WINDOW"; }
        [ "$second_rc" = 0 ] && wait_for raised
        kill "$xev" 2>/dev/null
        wait "$xev" 2>/dev/null

        [ "$second_rc" = 0 ] || fail "$case: the second start ended with $second_rc (copy: it ran as a copy of its own)"
        count=$(shown "$title" | wc -l)
        [ "$count" -eq 1 ] || fail "$case: $count windows"
        raised || fail "$case: the first window was not brought to the front"
        running "$first" || fail "$case: the first program is gone"

        kill -TERM "$first" 2>/dev/null
        wait "$first" 2>/dev/null
        # A copy that was started anyway must not outlive the case.
        for w in $(windows "$title"); do
            pid=$(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{print $NF}')
            [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null
        done
        wait_for none_left "$title"
    done
done

[ "$failures" -eq 0 ] && echo "second starts: every one handed over to the first"
exit "$failures"
