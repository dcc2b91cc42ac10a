#!/usr/bin/env bash
# SIGTERM (what the desktop sends at logout or shutdown) and SIGHUP end the program through its
# normal shutdown: exit code 0 and the settings stored, readable by their owner only. The
# program opens a private JACK server on its dummy driver; the device setup it chose goes into
# the settings file at shutdown only, half a second before the signal, so finding it there shows
# that nothing pending was lost.
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../../support/with-display.sh" bash "$0" --inner "$(readlink -f "$1")"
fi
program=$2
source "$(dirname "$0")/script-support.sh"
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"

# A JACK server of this script's own, stopped by its process id.
export JACK_DEFAULT_SERVER="trilhora-quit-$$"
export JACK_NO_AUDIO_RESERVATION=1
. "$(dirname "$0")/../../../support/start-test-jack.sh"
start_test_jack "$JACK_DEFAULT_SERVER" "$work/jackd.log" || exit 1
pids+=("$jack_pid")

shown() { xwininfo -root -children 2>/dev/null | grep -q '"TRILHORA": (' || ! running "$pid"; }
has_jack_ports() { jack_lsp 2>/dev/null | grep -q '^TRILHORA:'; }

for sig in TERM HUP; do
    rm -rf "$work/home" && mkdir -p "$work/home"
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run "$program" >>"$work/log.txt" 2>&1 &
    pid=$!

    wait_for shown && running "$pid" || { fail "SIG$sig: the window did not appear"; kill -KILL "$pid"; continue; }

    # The device is open once the program's ports are on the JACK server (slow on a busy machine).
    wait_for has_jack_ports || { fail "SIG$sig: no TRILHORA port on the JACK server"; kill -KILL "$pid"; continue; }
    sleep 0.5

    kill -"$sig" "$pid"
    if ! wait_for gone "$pid"; then
        stacks_of "$pid"
        fail "SIG$sig: the program did not end within $hang_limit s"
        kill -KILL "$pid"
        wait "$pid"
        continue
    fi
    wait "$pid"
    rc=$?
    [ "$rc" -eq 0 ] || fail "SIG$sig: exit code $rc, expected 0 (a normal quit)"

    settings=$(find "$work/home" -name "*.settings" | head -n 1)
    [ -n "$settings" ] || { fail "SIG$sig: no settings file was written"; continue; }
    grep -q 'DEVICESETUP deviceType="JACK"' "$settings" || fail "SIG$sig: the settings file lacks the device setup"
    # It holds the phone remote's access codes: the quit's rewrite keeps it the owner's alone.
    [ "$(stat -c '%a' "$settings")" = 600 ] || fail "SIG$sig: the settings file is mode $(stat -c '%a' "$settings") after the quit"
done

[ "$failures" -eq 0 ] && echo "quit signals: all checks passed"
exit "$failures"
