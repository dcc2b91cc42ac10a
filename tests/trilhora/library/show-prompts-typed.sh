#!/usr/bin/env bash
# The show builder's name prompts as a user meets them: the program on a desktop with a window
# manager (openbox), the buttons clicked and the names typed through the X server as a keyboard
# does, at once when the prompt has the window manager's focus. Each prompt must take the typing:
# five "Novo show" after a fresh start, "Renomear show" (the old name opens selected, so typing
# replaces it), "Bloco" (the suggested "BLOCO 2" likewise) and "Renomear bloco". The names are
# read back from library.json. Leaves a screenshot of the last prompt.
set -u
if [ "${1:-}" != "--inner" ]; then
    exec bash "$(dirname "$0")/../../support/with-display.sh" -s "-screen 0 1920x1080x24" \
        bash "$0" --inner "$(readlink -f "$1")" "${2:-$(mktemp -d)}"
fi
program=$2
artifacts=$3
mkdir -p "$artifacts"
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../app/shell/script-support.sh"
click=$here/../../groovana/editor/click-window.py
type_keys=$here/../../support/type-keys.py

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"
library=$XDG_CONFIG_HOME/TRILHORA/library.json

start_window_manager || exit 1

"$program" >>"$work/log.txt" 2>&1 &
pids+=($!)

find_window() { xwininfo -root -tree 2>/dev/null | grep "\"$1\": (" | head -n 1 | awk '{print $1}'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}'; }
same_window() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }

for _ in $(seq 1 200); do
    main=$(find_window TRILHORA)
    [ -n "$main" ] && break
    sleep 0.1
done
[ -n "$main" ] || { fail "the main window did not appear"; cat "$work/log.txt"; exit 1; }

# Opens a prompt by clicking a point of the main window (again while the program is still
# starting up, or when the click was lost), then waits until the prompt is on screen and holds
# the window manager's focus, as the user sees it before typing. Sets $prompt.
open_prompt() { # title, x, y
    prompt=
    for _ in $(seq 1 5); do
        python3 "$click" "$main" "$2" "$3"
        for _ in $(seq 1 30); do
            prompt=$(find_window "$1")
            [ -n "$prompt" ] && break
            sleep 0.1
        done
        [ -n "$prompt" ] && break
    done
    [ -n "$prompt" ] || return 1

    for _ in $(seq 1 100); do
        xwininfo -id "$prompt" 2>/dev/null | grep -q "IsViewable" && same_window "$(active_window)" "$prompt" && return 0
        sleep 0.05
    done
    return 1
}

# Types into the prompt at once, answers with Return and waits until library.json says what the
# jq filter must give.
answer_prompt() { # title, text, jq filter, expected value
    python3 "$type_keys" "$2" Return
    for _ in $(seq 1 100); do
        [ "$(jq -r "$3" "$library" 2>/dev/null)" = "$4" ] && return 0
        sleep 0.1
    done
    fail "$1: typed \"$2\", library.json has $3 = $(jq -r "$3" "$library" 2>/dev/null), expected $4"
    # A prompt left open (its field empty, nothing stored) is closed so the next one can run.
    [ -n "$(find_window "$1")" ] && python3 "$type_keys" Escape
    return 1
}

# The top bar's "Montar Show", then the screen's buttons (window pixels of the 1440 x 880 window).
python3 "$click" "$main" 640 32

for n in 1 2 3 4 5; do
    if open_prompt "Novo show" 100 806; then
        answer_prompt "Novo show" "Festa $n" ".shows[$((n - 1))].name" "FESTA $n"
    else
        fail "the prompt Novo show ($n) did not come up with the focus"
    fi
done

if open_prompt "Renomear show" 202 806; then
    answer_prompt "Renomear show" "Casamento" ".shows[4].name" "CASAMENTO"
else
    fail "the prompt Renomear show did not come up with the focus"
fi

if open_prompt "Novo bloco" 367 806; then
    answer_prompt "Novo bloco" "Abertura" ".shows[4].blocks[1].name" "ABERTURA"
else
    fail "the prompt Novo bloco did not come up with the focus"
fi

# The new block's header row is selected: its rename prompt.
if open_prompt "Renomear bloco" 520 806; then
    import -window root "$artifacts/show-prompt-typed.png" 2>/dev/null || true
    answer_prompt "Renomear bloco" "Final" ".shows[4].blocks[1].name" "FINAL"
else
    fail "the prompt Renomear bloco did not come up with the focus"
fi

[ "$failures" -eq 0 ] && echo "show builder prompts: every typed name was stored"
exit "$failures"
