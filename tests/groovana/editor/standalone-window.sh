#!/usr/bin/env bash
# The standalone program under a display with a private home: the device setup of the drum
# machine's last session lands in "dispositivo.settings" at the first start; the window is titled
# "Groovana 1.0.1", shown once (not first at another size and then made again) and cannot be
# made smaller than 1100 x 700; a second start hands over to the
# running program and ends; its close button ends it without a question. Leaves a screenshot.
set -u
. "$(dirname "$0")/standalone-support.sh"
standalone_script "$@"

cat > "$XDG_CONFIG_HOME/Groovana/configuracao.json" <<'JSON'
{ "audioDevice": "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"saida-de-teste\"/>" }
JSON

hold_window_manager_atoms

# Every window the start makes and shows, from the first one on.
watch_root_events "$home/start-xev.txt" || fail "xev did not start"
"$program" 2> >(tee "$home/stderr" >&2) &
pid=$!

window=$(wait_window "Groovana 1.0.1")
[ -n "$window" ] || fail "no window titled Groovana 1.0.1"
# One window, shown once where it stays: none shown first at another size and then made again.
kill "$xev_pid"
shown=$(grep -c "^MapNotify event" "$home/start-xev.txt")
[ "$shown" -eq 1 ] || fail "the start showed $shown windows, expected its one window once"
grep -A1 "^MapNotify event" "$home/start-xev.txt" | grep -q "window $window," || fail "the start showed another window than $window"

wait_for has_size_limits "$window" \
    || { xprop -id "$window" WM_NORMAL_HINTS; fail "the window's size limits are not 1100 x 700 to 4000 x 3000"; }

# The copied setup is saved 3 s after the first start.
settings=$XDG_CONFIG_HOME/Groovana/dispositivo.settings
wait_for grep -q "saida-de-teste" "$settings" 2>/dev/null
grep -q "audioSetup" "$settings" && grep -q "saida-de-teste" "$settings" \
    || { cat "$settings" 2>/dev/null; fail "the device setup was not copied into dispositivo.settings"; }
[ ! -e "$home/Groovana" ] || fail "settings written to the framework's default folder ~/Groovana"

import -window root "$artifacts/groovana-standalone.png" 2>/dev/null || true

# A second start hands over and ends; the first keeps running with one window.
copied() { [ "$(xwininfo -root -tree | grep -c '"Groovana 1.0.1"')" -ge 2 ]; }
second_start copied "$program"
[ "$second_rc" = 0 ] || fail "the second start ended with $second_rc"
kill -0 "$pid" 2>/dev/null || fail "the first program ended when the second started"
count=$(xwininfo -root -tree | grep -c '"Groovana 1.0.1"')
[ "$count" -eq 1 ] || fail "$count windows titled Groovana 1.0.1"

# The window's close button: the program quits without a question.
quit_by_close_button "$window"
# JUCE 8.0.12's device manager asserts on a machine without an ALSA sequencer (a container
# without /dev/snd): a note about the machine, not about the program.
assertions=$(grep "JUCE Assertion failure" "$home/stderr")
[ -e /dev/snd/seq ] || assertions=$(grep -v "juce_Midi_linux.cpp" <<<"$assertions")
[ -z "$assertions" ] || { echo "$assertions"; fail "framework assertions"; }
echo "standalone window, settings and second start as expected"
