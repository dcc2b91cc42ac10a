# Sourced by the scripts that type into the programs' dialogs as a user does: a window manager
# (openbox) on the current display, windows found by title, clicks and keys through the X server
# (XTEST), and a dialog opened by a click on one of two desktops:
#   at-once  the manager maps and focuses the new window as soon as it is asked to (openbox's way
#            on an idle computer);
#   late     the manager maps and focuses it only after the program has done all it does while
#            the window opens (a busy desktop, or one slow to map its windows): the manager is
#            paused while the click opens the dialog, and goes on once the dialog's window exists
#            and the program has nothing left to do (its messages posted meanwhile have run).
# The caller sources tests/trilhora/app/shell/script-support.sh first (work, pids, fail), calls
# typing_script with its arguments and sets program_pid (the program's process id).
support_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The script's arguments: the program and a folder for screenshots (a new one by default); the
# program gets a home of its own.
typing_script() { # program [artifacts]
    program=$1
    artifacts=${2:-$(mktemp -d)}
    mkdir -p "$artifacts"
    home_of_its_own
}
click_window=$support_dir/../groovana/editor/click-window.py

# The manager's own settings, but mouse bindings on the title bars alone: a click on a program's
# window then goes straight to the program, also while the manager is paused (openbox holds a
# click on a window until it has acted on its bindings; without a mouse section of its own it
# binds the windows' insides too).
start_typing_desktop() {
    cat >"$work/openbox-rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <mouse>
    <context name="Titlebar">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Left" action="Drag"><action name="Move"/></mousebind>
    </context>
  </mouse>
</openbox_config>
EOF
    start_window_manager "$work/openbox-rc.xml" || return 1
    wm_pid=${pids[-1]}
    # Never left paused: a paused manager would not end with the other programs.
    trap 'kill -CONT "$wm_pid" 2>/dev/null; cleanup' EXIT
}

# The first window of that title, mapped or not; empty when there is none.
find_window() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (" | head -n 1 | awk '{print $1}'; }
active_window() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | awk '{print $NF}'; }
same_window() { [ -n "$1" ] && [ -n "$2" ] && [ $(($1)) -eq $(($2)) ]; }
click() { python3 "$click_window" "$@"; } # window, x, y in its pixels
type_keys() { python3 "$support_dir/type-keys.py" "$@"; }

# A failure, with a screenshot of the desktop as it was in the caller's artifacts folder.
fail_shown() {
    fail "$@"
    import -window root "$artifacts/typed-dialogs-failure-$failures.png" 2>/dev/null
}


# Clicks a point of a window until the condition holds: again when a click came while the
# program could not act on it yet (a modal window just closed, a busy computer). False when it
# never did.
click_until() { # window, x, y, condition...
    local window=$1 x=$2 y=$3 attempt
    shift 3
    for attempt in 1 2 3 4 5; do
        click "$window" "$x" "$y"
        wait_for -t $((attempt * 10)) "$@" && return 0
    done
    return 1
}

# Asks the window of that title, when there is one, to close as its title bar's close button
# does, and waits until it is gone.
close_window() {
    local id
    id=$(find_window "$1")
    [ -n "$id" ] || return 0
    python3 "$support_dir/../groovana/editor/close-window.py" "$id"
    wait_for window_gone "$1"
}

# The program's message thread (its main thread) is asleep in its run loop's wait for the next
# event, a poll of all its descriptors with a 2000 ms limit: everything posted to it has run.
# (An X round trip waits in a poll of one descriptor without a limit.) Read from
# /proc/<pid>/syscall: the call's number (7, poll on x86-64) and its arguments.
program_idle() { grep -Eq '^7 0x[0-9a-f]+ 0x([2-9a-f]|[0-9a-f]{2,}) 0x7d0 ' "/proc/$program_pid/syscall" 2>/dev/null; }

window_exists() { [ -n "$(find_window "$1")" ]; }
window_gone() { [ -z "$(find_window "$1")" ]; }
window_focused() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable && same_window "$(active_window)" "$1"; }

# Waits for the window of that title to be on screen with the manager's focus, as the user sees
# it before typing (found again each time: a program may make a window anew while it starts).
# Sets $window_id.
titled_window_focused() { window_id=$(find_window "$1"); [ -n "$window_id" ] && window_focused "$window_id"; }
wait_window_focused() { wait_for titled_window_focused "$1"; }

# Opens a dialog by clicking a point of a window (again when the click came while the program
# could not act on it yet) on the desktop the mode names, then waits until the dialog is on
# screen with the focus. Sets $dialog; false when it did not come up so.
open_dialog() { # mode, dialog title, window, x, y
    local mode=$1 title=$2 attempt
    dialog=
    for attempt in 1 2 3 4 5; do
        [ "$mode" = late ] && kill -STOP "$wm_pid"
        click "$3" "$4" "$5"
        for _ in $(seq 1 $((attempt * 10))); do
            window_exists "$title" && break
            sleep 0.1
        done
        if [ "$mode" = late ]; then
            window_exists "$title" && ! wait_for -t 20 program_idle && echo "note: the program never looked idle (not x86-64?)"
            kill -CONT "$wm_pid"
        fi
        window_exists "$title" && break
    done
    wait_window_focused "$title" && dialog=$window_id
}
