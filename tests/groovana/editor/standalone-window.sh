#!/usr/bin/env bash
# The standalone program under a display with a private home: the device setup of the drum
# machine's last session lands in "dispositivo.settings" at the first start; the window is titled
# "Groovana 1.0.1" and cannot be made smaller than 1100 x 700; a second start hands over to the
# running program and ends; its close button ends it without a question. Leaves a screenshot.
set -u
program=$1
artifacts=${2:-${TMPDIR:-/tmp}/tra-test-artifacts}
mkdir -p "$artifacts"
. "$(dirname "$0")/standalone-support.sh"
pid=
holder=
private_home
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; [ -n "$holder" ] && kill "$holder" 2>/dev/null; rm -rf "$home"' EXIT

cat > "$XDG_CONFIG_HOME/Groovana/configuracao.json" <<'JSON'
{ "audioDevice": "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"saida-de-teste\"/>" }
JSON

# The window manager's atoms, as a desktop has them (a bare X server has none).
python3 "$(dirname "$0")/close-window.py" --hold 60 &
holder=$!
sleep 0.5

"$program" 2> >(tee "$home/stderr" >&2) &
pid=$!

window=$(wait_window "Groovana 1.0.1")
[ -n "$window" ] || fail "no window titled Groovana 1.0.1"

# The window may be made again while the program sets it up: look once more after a moment.
sleep 1
window=$(find_window "Groovana 1.0.1")
xprop -id "$window" WM_NORMAL_HINTS | grep -q "minimum size: 1100 by 700" \
    || { xprop -id "$window" WM_NORMAL_HINTS; fail "the window's minimum size is not 1100 x 700"; }

# The copied setup is saved 3 s after the first start.
settings=$XDG_CONFIG_HOME/Groovana/dispositivo.settings
for _ in $(seq 1 60); do
    grep -q "saida-de-teste" "$settings" 2>/dev/null && break
    sleep 0.1
done
grep -q "audioSetup" "$settings" && grep -q "saida-de-teste" "$settings" \
    || { cat "$settings" 2>/dev/null; fail "the device setup was not copied into dispositivo.settings"; }
[ ! -e "$home/Groovana" ] || fail "settings written to the framework's default folder ~/Groovana"

sleep 1
import -window root "$artifacts/groovana-standalone.png" 2>/dev/null || true

# A second start hands over and ends; the first keeps running with one window.
timeout 20 "$program"
rc=$?
[ "$rc" -eq 0 ] || fail "the second start ended with $rc"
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
