#!/usr/bin/env bash
# The loop panel's dialogs of the standalone drum machine as a user types into them: the program
# on a desktop with a window manager (openbox), the buttons clicked and the keys typed through the
# X server at once when the dialog has the manager's focus, on a desktop that focuses a new
# window at once and on one that focuses it late (tests/support/typed-dialogs.sh). The name field
# must take the typing, with the caret at the end of the name it offers:
#   "Novo loop"    a name and Return: the loop file "<name>.ritmo" in the first category;
#   "Editar loop"  more letters and Return: the loop file renamed to the name with them added.
# The loop files are read from the audio folder. Leaves a screenshot of the last dialog typed into.
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../trilhora/app/shell/script-support.sh"
source "$here/../../support/typed-dialogs.sh"
typing_script "$@"
mkdir -p "$XDG_CONFIG_HOME/Groovana"
# The first of the fixed categories, which both dialogs offer chosen while no loop of another is
# in use.
category=$HOME/Documents/Groovana/Audios/Loops/$(printf 'Forr\303\263')

start_typing_desktop || exit 1
"$program" >>"$work/log.txt" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_window_focused "Groovana 1.0.1" || { fail "the main window did not come up"; cat "$work/log.txt"; exit 1; }
main=$window_id

loop_file() { [ -f "$category/$1.ritmo" ]; }

# Types into the dialog at once, answers with Return and waits for the loop file of that name.
answer() { # case, dialog title, typed, file name expected
    type_keys "$3" && import -window root "$artifacts/groovana-loop-dialog-typed.png" 2>/dev/null
    type_keys Return
    wait_for loop_file "$4" && return 0
    fail_shown "$1: typed \"$3\" into $2, no loop file $4.ritmo (the category has: $(ls "$category" 2>/dev/null | tr '\n' ' '))"
    close_window "$2"
    return 1
}

# The editor's "Loop" tab, then the loop panel's "Novo..." and "Editar..." (window pixels of the
# 1240 x 780 window).
click "$main" 346 92
for row in "at-once Xote Baiao" "late Samba Rock"; do
    read -r mode name more <<<"$row"
    if open_dialog "$mode" "Novo loop" "$main" 370 135; then
        answer "$mode" "Novo loop" "$name" "$name"
    else
        fail_shown "$mode: the dialog Novo loop did not come up with the focus"
        close_window "Novo loop"
    fi
    if open_dialog "$mode" "Editar loop" "$main" 445 135; then
        if answer "$mode" "Editar loop" "$more" "$name$more" && loop_file "$name"; then
            fail_shown "$mode: the loop $name is still there after the rename to $name$more"
        fi
    else
        fail_shown "$mode: the dialog Editar loop did not come up with the focus"
        close_window "Editar loop"
    fi
done

[ "$failures" -eq 0 ] && echo "loop dialogs: every typed name was stored, on both desktops"
exit "$failures"
