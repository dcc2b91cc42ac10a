#!/usr/bin/env bash
# What the stage shows is what a quit stores, and the settings file with the phone's access codes
# stays its owner's alone through the quit's rewrite. The program runs in a window under a
# window manager (openbox) with the phone remote on; a phone (curl) loads the first song, sets a
# fader of it to 0.11, loads the second song and the first again, and the stage shows 0.11 as
# unsaved. Then the program quits twice over: by SIGTERM (a desktop's logout), and through the
# window's close button, answering the unsaved-edits question with Return ("Salvar e fechar").
# Each time library.json must hold 0.11, and the settings file, rewritten with a setting the
# phone changed just before, must be mode 0600.
# Runs in a network namespace of its own where one can be made (the phone server's port).
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../../support/with-display.sh" -s "-screen 0 1920x1080x24" \
        bash "$0" --inner "$(readlink -f "$1")"
fi
program=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/script-support.sh"
close_window=$here/../../../groovana/editor/close-window.py
type_keys=$here/../../../support/type-keys.py

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
config=$XDG_CONFIG_HOME/TRILHORA
settings=$config/TRILHORA.settings
library=$config/library.json
mkdir -p "$config" "$HOME/VS"
sox -n -r 48000 -c 2 -b 16 "$HOME/VS/baixo.wav" synth 8 sine 110 vol 0.3 2>/dev/null || { fail "sox could not write the test audio"; exit 1; }
code=palco$(od -An -N6 -tx1 /dev/urandom | tr -d ' \n')

write_files() {
    local song
    for id in a b; do
        song+=${song:+,}'{"id":"'$id'","title":"MUSICA '$id'","bpm":120.0,"tracks":[{"id":"t'$id'","name":"BAIXO","instrument":"Baixo","volume":0.25,
            "subs":[{"id":"s'$id'","name":"Baixo","file":"'$HOME/VS/baixo.wav'","volume":1.0}]}]}'
    done
    printf '{"app":"TRILHORA","version":1,"songs":[%s],"shows":[],"cifras":[]}\r\n' "$song" >"$library"
    cat >"$settings" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="remoteEnabled" val="1"/>
  <VALUE name="remotePort" val="8765"/>
  <VALUE name="remoteKey" val="$code"/>
  <VALUE name="remoteBandKey" val="banda$code"/>
</PROPERTIES>
EOF
    chmod 600 "$settings"
}

start_window_manager || exit 1

find_window() { xwininfo -root -tree 2>/dev/null | grep "\"$1\": (" | head -n 1 | awk '{print $1}'; }
# The time limits of a request only catch a hang.
state() { curl -s --max-time 60 "http://127.0.0.1:$port/state?k=$code"; }
send() { curl -s --max-time 60 -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' -d "$1" "http://127.0.0.1:$port/cmd?k=$code"; }

# Waits until the control state's jq filter gives the value.
state_is() { [ "$(state | jq -r "$1" 2>/dev/null)" = "$2" ]; }
wait_state() { # filter, value
    wait_for state_is "$1" "$2"
}

# The phone server: the first free port from 8765, the one that takes this run's code.
answers() {
    local p
    for p in $(seq 8765 8775); do
        if [ "$(curl -s --max-time 10 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$p/ping?k=$code")" = 200 ]; then
            port=$p
            return 0
        fi
    done
    ! running "$pid"
}

# Starts the program, finds its phone server (the first free port from 8765: the one that takes
# this run's code) and plays the phone's part. Sets $pid and $port; false when a step failed.
start_and_change_the_mix() { # round name
    write_files
    "$program" >>"$work/log.txt" 2>&1 &
    pid=$!
    pids+=("$pid")
    port=
    wait_for answers
    [ -n "$port" ] || { fail "$1: the phone server did not answer"; return 1; }

    # The phone's page listens to the event stream (the stage publishes its state while one does).
    curl -s -N "http://127.0.0.1:$port/events?k=$code" >/dev/null 2>&1 &
    pids+=($!)

    send '{"c":"next"}' >/dev/null
    wait_state '.song.id' a || { fail "$1: the first song did not load: $(state)"; return 1; }
    send '{"c":"vol","t":0,"v":0.11}' >/dev/null
    wait_state '.tracks[0].v' "0.11" || { fail "$1: the fader did not move: $(state)"; return 1; }
    send '{"c":"next"}' >/dev/null
    wait_state '.song.id' b || { fail "$1: the second song did not load: $(state)"; return 1; }
    send '{"c":"prev"}' >/dev/null
    wait_state '.song.id' a || { fail "$1: the first song did not load again: $(state)"; return 1; }
    [ "$(state | jq -r '.tracks[0].v')" = "0.11" ] || fail "$1: the stage does not show 0.11: $(state)"
    [ "$(state | jq -r '.dirty')" = "true" ] || fail "$1: the stage does not show the mix as unsaved: $(state)"
    # A setting changed just before the quit: the quit rewrites the settings file.
    send '{"c":"clickVol","v":0.5}' >/dev/null
    wait_state '.clickVol' "0.5" || fail "$1: the click volume did not change: $(state)"
    return 0
}

# After the program ended: its exit code, the fader in library.json, the settings file's mode.
check_stored() { # round name
    local rc=
    if wait_for gone "$pid"; then
        wait "$pid"
        rc=$?
    else
        stacks_of "$pid"
        fail "$1: the program did not end within $hang_limit s"
        kill -KILL "$pid"
        wait "$pid"
        return
    fi
    [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
    local volume
    volume=$(jq -r '.songs[] | select(.id == "a") | .tracks[0].volume * 100 | round' "$library")
    [ "$volume" = 11 ] || fail "$1: library.json keeps the fader at $(jq -r '.songs[] | select(.id == "a") | .tracks[0].volume' "$library"), the stage showed 0.11"
    grep -q 'name="clickVolume" val="0.5' "$settings" || fail "$1: the settings file was not rewritten with the click volume"
    grep -q "$code" "$settings" || fail "$1: the settings file lost the access code"
    local mode
    mode=$(stat -c '%a' "$settings")
    [ "$mode" = 600 ] || fail "$1: the settings file is mode $mode after the quit, expected 600"
}

# By SIGTERM.
if start_and_change_the_mix SIGTERM; then
    kill -TERM "$pid"
    check_stored SIGTERM
fi

# Through the close button and the question.
if start_and_change_the_mix "close button"; then
    window=$(find_window TRILHORA)
    python3 "$close_window" "$window"
    question=
    question_shown() {
        question=$(find_window "Fechar o TRILHORA - alterações não salvas")
        [ -n "$question" ] && xwininfo -id "$question" | grep -q IsViewable && return 0
        question=
        ! running "$pid"
    }
    wait_for question_shown
    # The answer once the window manager has given the question the focus, as the user sees it.
    focused=
    question_focused() { [ $(($(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'))) -eq $((question)) ]; }
    [ -n "$question" ] && wait_for question_focused && focused=1
    if [ -z "$question" ]; then
        fail "close button: no question about the unsaved mix"
    elif [ -z "$focused" ]; then
        fail "close button: the question did not get the window manager's focus"
    else
        python3 "$type_keys" Return
        check_stored "close button"
    fi
    kill -TERM "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
fi

[ "$failures" -eq 0 ] && echo "stage mix at quit: stored as shown, settings kept private"
exit "$failures"
