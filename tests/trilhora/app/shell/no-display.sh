#!/usr/bin/env bash
# Both programs started from a terminal with no graphical session: DISPLAY unset, or naming a
# display nobody serves. Each says in Portuguese that no display was found and ends with exit
# code 1 (not a crash signal); a batch mode that needs no window still does its work.
# Usage: no-display.sh <Trilhora> [<standalone Groovana>]
set -u
trilhora=$(readlink -f "$1")
groovana=${2:+$(readlink -f "$2")}
source "$(dirname "$0")/script-support.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset XAUTHORITY

# A display number that no server answers: a free socket name, held by nobody.
free=4000
while [ -e "/tmp/.X11-unix/X$free" ]; do free=$((free + 1)); done

for program in "$trilhora" $groovana; do
    name=$(basename "$program")
    for display in unset ":$free"; do
        if [ "$display" = unset ]; then
            (unset DISPLAY; timeout 60 "$program" >"$work/out.txt" 2>"$work/err.txt")
        else
            DISPLAY=$display timeout 60 "$program" >"$work/out.txt" 2>"$work/err.txt"
        fi
        rc=$?
        [ "$rc" -eq 1 ] || fail "$name with DISPLAY $display ended with $rc: $(tail -3 "$work/err.txt")"
        grep -q "nenhuma tela foi encontrada" "$work/err.txt" || fail "$name with DISPLAY $display did not say so: $(tail -3 "$work/err.txt")"
    done
done

# Batch modes draw off screen.
(unset DISPLAY; timeout 60 "$trilhora" --export-logo "$work/logo" >"$work/out.txt" 2>"$work/err.txt")
rc=$?
[ "$rc" -eq 0 ] || fail "--export-logo without a display ended with $rc: $(tail -3 "$work/err.txt")"
[ "$(ls "$work/logo"/*.png 2>/dev/null | wc -l)" -ge 1 ] || fail "--export-logo without a display wrote no image"
(unset DISPLAY; timeout 60 "$trilhora" --list-devices "$work/devices.txt" >"$work/out.txt" 2>"$work/err.txt")
rc=$?
[ "$rc" -eq 0 ] && [ -s "$work/devices.txt" ] || fail "--list-devices without a display ended with $rc: $(tail -3 "$work/err.txt")"

[ "$failures" -eq 0 ] && echo "no display: all checks passed"
exit "$failures"
