#!/usr/bin/env bash
# SIGTERM (logout, shutdown, a session manager), SIGINT and SIGHUP end the standalone program as
# its close button does, with every save made. Played live on the test script's JACK server
# (scripts/test.sh names it in TRA_TEST_JACK_SERVER) under a window manager, driven from the phone
# remote: the loop, its tempo, metronome and play filter are changed and 50 ms after the last
# change the signal comes. After a restart the program has every change, and "dispositivo.settings"
# holds what only the holder's save at the end writes ("shouldMuteInput") beside the JACK device
# setup copied from an older "configuracao.json". Without a server the test is skipped (exit 77),
# or fails under CI.
set -u
here=$(dirname "$0")
. "$here/standalone-support.sh"
standalone_script "$1" "" no-home
use_test_jack_server

code=abcdefghjk
# Below the ports the system hands out to clients (32768 on) and above the fixed blocks of the
# unit and browser suites (24000..29999), which this program's remote must not take from them.
port=$((30000 + RANDOM % 2600))

# The remote answers on the first free port of the eleven from "porta": which one it took.
remote=
answers() {
    local p
    for p in $(seq "$port" $((port + 10))); do
        if curl -sf -m 10 "http://127.0.0.1:$p/ping?k=$code" >/dev/null 2>&1; then
            remote=http://127.0.0.1:$p
            return 0
        fi
    done
    ! running "$pid"
}
find_remote() {
    remote=
    wait_for answers && [ -n "$remote" ]
}

# The time limits of a request only catch a hang.
send() { curl -sf -m 60 -X POST -H 'Content-Type: application/json' -d "$1" "$remote/cmd?k=$code" >/dev/null || fail "$label: the command $1 was refused"; }

# The state document's value for a key, as JSON text.
state_of() { curl -sf -m 60 "$remote/state?k=$code" | python3 -c "import json, sys; print(json.dumps(json.load(sys.stdin).get('$1')))"; }

state_is() { [ "$(state_of "$1")" = "$2" ]; }
wait_state() {
    wait_for state_is "$1" "$2" || fail "$label: the state's $1 is $(state_of "$1"), expected $2"
}

start() {
    "$program" >>"$home/log.txt" 2>&1 &
    pid=$!
    window=$(wait_window "Groovana 1.0.1")
    [ -n "$window" ] || fail "$label: no window titled Groovana 1.0.1"
    find_remote || fail "$label: the phone remote does not answer on ports $port..$((port + 10))"
}

# The device is open once the program's ports are on the JACK server (slow on a busy machine).
has_jack_ports() { jack_lsp 2>/dev/null | grep -q '^Groovana:'; }
wait_jack_ports() {
    wait_for has_jack_ports || fail "$label: no Groovana port on the JACK server"
}

for sig in TERM INT HUP; do
    label=SIG$sig
    [ -n "$home" ] && rm -rf "$home"
    private_home
    [ -n "$wm" ] || start_window_manager

    # Two loops of the library, the phone remote switched on.
    loops=$home/Documents/Groovana/Audios/Loops/Pop
    mkdir -p "$loops"
    for name in Dois Um; do
        printf '{ "tempo": 100, "padroes": { "A": { "notas": [ { "t": 0, "pad": "bumbo" }, { "t": 1, "pad": "caixa" } ] } } }' >"$loops/$name.ritmo"
    done
    printf '{ "ligado": true, "codigo": "%s", "porta": %d }' "$code" "$port" >"$XDG_CONFIG_HOME/Groovana/celular.json"
    printf '{ "audioDevice": "<DEVICESETUP deviceType=\\"JACK\\" audioOutputDeviceName=\\"system\\"/>" }' >"$XDG_CONFIG_HOME/Groovana/configuracao.json"

    start
    wait_jack_ports
    wait_state id '"Pop/Dois.ritmo"'

    # Another loop, and its settings from the phone; the signal 50 ms after the last change.
    send '{"c":"ritmo","id":"Pop/Um.ritmo"}'
    wait_state id '"Pop/Um.ritmo"'
    send '{"c":"press","s":0}'
    send '{"c":"tempo","v":123}'
    send '{"c":"metro","on":true}'
    wait_state metro true
    send '{"c":"tocar","v":1}'
    sleep 0.05
    echo "$label"
    quit_by_signal "$sig"

    settings=$XDG_CONFIG_HOME/Groovana/dispositivo.settings
    grep -qE 'DEVICESETUP deviceType=("|&quot;)JACK' "$settings" 2>/dev/null && grep -q '"shouldMuteInput"' "$settings" \
        || { cat "$settings"; fail "$label: dispositivo.settings was not saved on the way out"; }

    # The restarted program has every change.
    start
    wait_state id '"Pop/Um.ritmo"'
    [ "$(state_of tempo)" = 123 ] || fail "$label: the tempo after a restart is $(state_of tempo), expected 123"
    [ "$(state_of metro)" = true ] || fail "$label: the metronome after a restart is $(state_of metro)"
    [ "$(state_of tocar)" = 1 ] || fail "$label: the play filter after a restart is $(state_of tocar), expected 1"
    quit_by_close_button "$window"
    echo "$label: every change kept"
done

echo "quit signals: all checks passed"
