#!/usr/bin/env bash
# The standalone program's first start (a private home, no device setup anywhere) while the test
# script's JACK server runs (scripts/test.sh names it in TRA_TEST_JACK_SERVER): it opens JACK
# output, its ports connected to the server's playback, and quits cleanly. Without a server the
# test is skipped (exit 77), or fails under CI. Leaves a screenshot.
set -u
. "$(dirname "$0")/standalone-support.sh"
standalone_script "$@"
use_test_jack_server

hold_window_manager_atoms

"$program" &
pid=$!
window=$(wait_window "Groovana 1.0.1")
[ -n "$window" ] || fail "no window titled Groovana 1.0.1"

# Its output ports, connected to the server's playback ports.
connected_to_playback() {
    connections=$(jack_lsp -c 2>/dev/null)
    awk '/^Groovana:/ { port = 1; next } /^[^ ]/ { port = 0 } port && /system:playback/ { found = 1 } END { exit ! found }' <<<"$connections"
}
wait_for connected_to_playback || { echo "$connections"; fail "no Groovana output port connected to the JACK server's playback"; }

sleep 1 # painted, for the screenshot only
import -window "$window" "$artifacts/groovana-standalone-jack.png" 2>/dev/null || true
quit_by_close_button "$window"
echo "first start on JACK as expected"
