#!/usr/bin/env bash
# Trilhora's dialogs as a user types into them: the program on a desktop with a window manager
# (openbox), the buttons clicked and the keys typed through the X server at once when the dialog
# has the manager's focus, on a desktop that focuses a new window at once and on one that
# focuses it late (tests/support/typed-dialogs.sh). Each dialog must take the typing in its field
# (a value it offers selected, so typing replaces it), and what was typed is read back from
# library.json:
#   "Novo show"      the show builder's name prompt;
#   "Metrônomo"      the stage's tempo: the BPM, Tab, the beats per bar.
# Leaves a screenshot of the tempo dialog typed into.
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../../support/with-display.sh" -s "-screen 0 1920x1080x24" \
        bash "$0" --inner "$(readlink -f "$1")" "${2:-$(mktemp -d)}"
fi
program=$2
artifacts=$3
mkdir -p "$artifacts"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/script-support.sh"
source "$here/../../../support/typed-dialogs.sh"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
config=$XDG_CONFIG_HOME/TRILHORA
library=$config/library.json
mkdir -p "$config" "$HOME/VS"
sox -n -r 48000 -c 2 -b 16 "$HOME/VS/baixo.wav" synth 8 sine 110 vol 0.3 2>/dev/null || { fail "sox could not write the test audio"; exit 1; }
printf '{"app":"TRILHORA","version":1,"songs":[{"id":"a","title":"MUSICA A","style":"ROCK","bpm":120.0,"beatsPerBar":4,
  "markers":[{"id":"m1","text":"VERSO","time":0.0,"lyrics":"LINHA UM"}],
  "tracks":[{"id":"t","name":"BAIXO","instrument":"Baixo","subs":[{"id":"s","name":"Baixo","file":"%s"}]}]}],"shows":[],"cifras":[]}\r\n' \
    "$HOME/VS/baixo.wav" >"$library"

start_typing_desktop || exit 1
"$program" >>"$work/log.txt" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_window_focused TRILHORA || { fail "the main window did not come up"; cat "$work/log.txt"; exit 1; }
main=$window_id

library_has() { [ "$(jq -r "$1" "$library" 2>/dev/null)" = "$2" ]; } # jq filter, value

# Waits until library.json says what the filter must give, else fails with what it says.
expect_stored() { # case, filter, value
    wait_until library_has "$2" "$3" && return 0
    fail "$1: library.json has $2 = $(jq -r "$2" "$library" 2>/dev/null), expected $3"
    return 1
}

# Windows a failed case left open are closed, so that the next case can run.
close_windows() { for title in "$@"; do close_window "$title"; done; }

# The window pixels of the 1440 x 880 main window: the top bar's screen buttons, then the
# buttons of each screen.
show_screen() { click "$main" "$1" 32; }
palco=348 meus_vs=500 montar_show=640

new_show() { # mode, name typed, name stored, index
    show_screen $montar_show
    if ! open_dialog "$1" "Novo show" "$main" 100 806; then
        fail "$1: the prompt Novo show did not come up with the focus"
        close_windows "Novo show"
        return
    fi
    type_keys "$2" Return
    expect_stored "$1 Novo show" ".shows[$4].name" "$3" || close_windows "Novo show"
}

# The stage's "Carregar agora" loads the song; the BPM chip in its header opens the dialog
# (clicked again until the song is there).
metronome() { # mode, bpm typed, beats per bar typed, bpm stored
    show_screen $palco
    click "$main" 1138 200
    if ! open_dialog "$1" "Metrônomo" "$main" 368 177; then
        fail "$1: the dialog Metrônomo did not come up with the focus"
        close_windows "Metrônomo"
        return
    fi
    type_keys "$2" Tab "$3"
    [ "$1" = late ] && import -window root "$artifacts/metronome-dialog-typed.png" 2>/dev/null
    type_keys Return
    expect_stored "$1 Metrônomo" ".songs[0].bpm" "$4" && expect_stored "$1 Metrônomo" ".songs[0].beatsPerBar" "$3" \
        || close_windows "Metrônomo"
}

for mode in at-once late; do
    if [ $mode = at-once ]; then
        new_show $mode "Festa" "FESTA" 0
        metronome $mode 97.3 3 97.3
    else
        new_show $mode "Baile" "BAILE" 1
        metronome $mode 101 6 101
    fi
done

[ "$failures" -eq 0 ] && echo "dialogs: every typed text was stored, on both desktops"
exit "$failures"
