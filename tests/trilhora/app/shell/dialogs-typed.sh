#!/usr/bin/env bash
# Trilhora's dialogs as a user types into them: the program on a desktop with a window manager
# (openbox), the buttons clicked and the keys typed through the X server at once when the dialog
# has the manager's focus, on a desktop that focuses a new window at once and on one that
# focuses it late (tests/support/typed-dialogs.sh). Each dialog must take the typing in its field
# (a value it offers selected, so typing replaces it), and what was typed is read back from
# library.json:
#   "Novo show"      the show builder's name prompt;
#   "Metrônomo"      the stage's tempo: the BPM, Tab, the beats per bar;
#   "Colar cifra"    the chord editor's paste dialog: a chord over the marker's lyric line, then
#                    "Continuar", "Aplicar na cifra", the chord editor's "Salvar" and the song
#                    editor's "Salvar template" (and before, Escape typed into it closes it).
# A window opened from a window that is modal itself must come up in front of it with the focus,
# as the paste dialog over the chord editor: the chord editor over the marker editor, the
# studio's effects over the studio (the late desktop acts on all the program's requests at
# once, so the last one decides).
# Leaves screenshots of the tempo and paste dialogs typed into.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/script-support.sh"
source "$here/../../../support/typed-dialogs.sh"
typing_script "$@"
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
    wait_for library_has "$2" "$3" && return 0
    fail_shown "$1: library.json has $2 = $(jq -r "$2" "$library" 2>/dev/null), expected $3"
    return 1
}

# Windows a failed case left open are closed, so that the next case can run.
close_windows() { for title in "$@"; do close_window "$title"; done; }

# The window pixels of the 1440 x 880 main window: the top bar's screen buttons, then the
# buttons of each screen.
show_screen() { click "$main" "$1" 32; }
palco=348 meus_vs=500 montar_show=640

# A click on the main window, then a wait until the program has handled it (its message thread
# back asleep), so that the next click meets the screen this one leads to.
step() { # x, y
    click "$main" "$1" "$2"
    sleep 0.2
    wait_for -t 20 program_idle
}

# The steps (x y pairs on the main window, after the screen's button) that open the window of
# that title, from the first again while it has not come: on a busy computer a click that came
# before its screen was there is lost.
steps_open() { # screen, window title, x y...
    local screen=$1 title=$2 attempt points
    shift 2
    for attempt in 1 2 3 4 5; do
        step "$screen" 32
        points=("$@")
        while [ ${#points[@]} -ge 2 ]; do
            step "${points[0]}" "${points[1]}"
            points=("${points[@]:2}")
        done
        wait_for -t $((attempt * 10)) window_exists "$title" && return 0
    done
    return 1
}

new_show() { # mode, name typed, name stored, index
    show_screen $montar_show
    if ! open_dialog "$1" "Novo show" "$main" 100 806; then
        fail_shown "$1: the prompt Novo show did not come up with the focus"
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
    step 1138 200
    if ! open_dialog "$1" "Metrônomo" "$main" 368 177; then
        fail_shown "$1: the dialog Metrônomo did not come up with the focus"
        close_windows "Metrônomo"
        return
    fi
    type_keys "$2" Tab "$3"
    [ "$1" = late ] && import -window root "$artifacts/metronome-dialog-typed.png" 2>/dev/null
    type_keys Return
    expect_stored "$1 Metrônomo" ".songs[0].bpm" "$4" && expect_stored "$1 Metrônomo" ".songs[0].beatsPerBar" "$3" \
        || close_windows "Metrônomo"
}

# "Meus VS's", the song, "Editar template", "Cifra...": the chord editor, whose "Colar cifra de
# um site..." opens the dialog.
paste_chart() { # mode, chord typed
    if ! steps_open $meus_vs "Cifra - MUSICA A" 550 249 1125 803 1246 281 || ! wait_window_focused "Cifra - MUSICA A"; then
        fail_shown "$1: the chord editor did not come up with the focus"
        close_windows "Cifra - MUSICA A"
        return
    fi
    local editor=$window_id
    # Escape, typed into the box, still closes the dialog.
    if open_dialog "$1" "Colar cifra" "$editor" 140 827; then
        type_keys "$2" Escape
        wait_for window_gone "Colar cifra" || fail_shown "$1: Escape did not close Colar cifra"
    fi
    close_windows "Colar cifra"
    if ! open_dialog "$1" "Colar cifra" "$editor" 140 827; then
        fail_shown "$1: the dialog Colar cifra did not come up with the focus"
        close_windows "Colar cifra" "Cifra - MUSICA A"
        return
    fi
    type_keys "$2" Return "Linha um"
    [ "$1" = late ] && import -window root "$artifacts/paste-dialog-typed.png" 2>/dev/null
    # "Continuar", then "Aplicar na cifra" in its place on the review page.
    click "$dialog" 993 745
    if ! click_until "$dialog" 993 745 window_gone "Colar cifra"; then
        fail_shown "$1: typed \"$2\" into Colar cifra, which did not apply it"
        close_windows "Colar cifra" "Cifra - MUSICA A"
        return
    fi
    click_until "$editor" 1145 827 window_gone "Cifra - MUSICA A" || fail_shown "$1: the chord editor did not close"
    click "$main" 1304 112
    expect_stored "$1 Colar cifra" ".songs[0].markers[0].chords" "$2"
}

# Opens a window from a modal one, which comes up in front of it with the focus, and closes both.
opens_in_front() { # mode, opener's title, window's title, x, y of the opener's button
    if ! wait_window_focused "$2"; then
        fail_shown "$1: $2 did not come up with the focus"
    elif ! open_dialog "$1" "$3" "$window_id" "$4" "$5"; then
        fail_shown "$1: $3, opened from $2, did not come up with the focus"
    fi
    close_windows "$3" "$2"
}

# The size of a window as the desktop shows it ("1320x800").
window_size() { xwininfo -id "$1" 2>/dev/null | awk '/^  Width:/ { w = $2 } /^  Height:/ { h = $2 } END { print w "x" h }'; }

# The stage's pencil opens the marker editor (at its size, 1320 x 800, also when the manager
# maps it late), whose "Cifra (notas em cima da letra)..." opens the chord editor.
chords_over_markers() { # mode
    local markers="Marcações e letra - MUSICA A"
    show_screen $palco
    step 1138 200
    if ! open_dialog "$1" "$markers" "$main" 1401 402; then
        fail_shown "$1: $markers did not come up with the focus"
        close_windows "$markers"
        return
    fi
    [ "$(window_size "$dialog")" = 1320x800 ] || fail_shown "$1: $markers came up at $(window_size "$dialog"), not 1320x800"
    opens_in_front "$1" "$markers" "Cifra - MUSICA A" 170 763
}

# The song's sub-track "Editar" in the song editor opens the studio on it, whose "Efeitos /
# EQ..." opens the effects.
effects_over_studio() { # mode
    steps_open $meus_vs "Gravar e editar - MUSICA A / BAIXO" 550 249 1125 803 1086 452
    opens_in_front "$1" "Gravar e editar - MUSICA A / BAIXO" "Efeitos / EQ - BAIXO" 1046 293
}

for mode in at-once late; do
    if [ $mode = at-once ]; then
        new_show $mode "Festa" "FESTA" 0
        metronome $mode 97.3 3 97.3
        paste_chart $mode E
    else
        new_show $mode "Baile" "BAILE" 1
        metronome $mode 101 6 101
        paste_chart $mode A
    fi
    chords_over_markers $mode
    effects_over_studio $mode
done

[ "$failures" -eq 0 ] && echo "dialogs: every typed text was stored, on both desktops"
exit "$failures"
