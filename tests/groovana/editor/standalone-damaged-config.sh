#!/usr/bin/env bash
# A "configuracao.json" cut short (as a crash in the middle of a save leaves it, at 3000 bytes):
# the standalone program keeps the damaged bytes aside as "configuracao.json.corrupt-<time>",
# says so once in a warning box titled "Groovana", starts from the defaults and replaces the file
# with a good one, leaving the copy alone. The next start says nothing. Leaves a screenshot.
set -u
. "$(dirname "$0")/standalone-support.sh"
standalone_script "$@"

start_window_manager

config=$XDG_CONFIG_HOME/Groovana
last=$config/configuracao.json

# The pad set-up of a first run (written when it quits), then cut at 3000 bytes.
"$program" >>"$home/log.txt" 2>&1 &
pid=$!
[ -n "$(wait_window "Groovana 1.0.1")" ] || fail "no window titled Groovana 1.0.1"
quit_by_signal
size=$(stat -c %s "$last" 2>/dev/null || echo 0)
[ "$size" -gt 3000 ] || fail "the first run left a last session of $size bytes"
head -c 3000 "$last" >"$home/cut" && cp "$home/cut" "$last"

# The damaged file: kept aside, told, replaced by the defaults.
"$program" >>"$home/log.txt" 2>&1 &
pid=$!
[ -n "$(wait_window "Groovana 1.0.1")" ] || fail "no window titled Groovana 1.0.1"
[ -n "$(wait_window "Groovana")" ] || fail "no warning box titled Groovana"
sleep 1 # painted, for the screenshot only
import -window root "$artifacts/groovana-damaged-config.png" 2>/dev/null || true

kept=$(find "$config" -maxdepth 1 -name 'configuracao.json.corrupt-*')
[ "$(wc -l <<<"$kept")" -eq 1 ] && [ -n "$kept" ] || { ls -la "$config"; fail "no single copy of the damaged file kept aside"; }
cmp -s "$kept" "$home/cut" || fail "the copy kept aside differs from the damaged file"
quit_by_signal
python3 -c "import json, sys; json.load(open(sys.argv[1]))" "$last" || fail "the last session was not written again whole"
cmp -s "$kept" "$home/cut" || fail "the copy kept aside changed when the program saved"

# Told once: a good file at the next start, and no box.
"$program" >>"$home/log.txt" 2>&1 &
pid=$!
window=$(wait_window "Groovana 1.0.1")
[ -n "$window" ] || fail "no window titled Groovana 1.0.1"
# A warning box comes with the window; the size limits are written once the start is done.
wait_for has_size_limits "$window" || fail "the window's size limits were not written"
[ -z "$(find_window "Groovana")" ] || fail "the warning came again at the next start"
[ "$(find "$config" -maxdepth 1 -name 'configuracao.json.corrupt-*' | wc -l)" -eq 1 ] || fail "another copy was kept at the next start"
quit_by_signal
echo "damaged last session kept aside and told once"
