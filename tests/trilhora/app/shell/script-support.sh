# Sourced by the program's script tests: a work folder, programs started in the background
# (stopped by their process ids at the end), failure counting, and waiting for events
# (tests/support/wait-for.sh).
. "$(dirname "${BASH_SOURCE[0]}")/../../../support/wait-for.sh"
work=$(mktemp -d)
# Each program started with a display runs on one of its own (tests/support/with-display.sh).
display_helper=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../support" && pwd)/with-display.sh
with_display() { bash "$display_helper" "$@"; }
pids=()
cleanup() { for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT

# A home of the program's own in the work folder: its settings, data, cache and runtime folders.
home_of_its_own() {
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
    export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run
    mkdir -p "$HOME" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The stacks in a core a program left in the work folder, where it dumps when the caller allowed
# cores (ulimit -c) and the machine writes them as "core" in the working directory.
stacks_of_core() {
    local core program
    for core in "$work"/core*; do
        [ -f "$core" ] && command -v gdb >/dev/null || continue
        program=$(file -b "$core" | sed -n "s/.*execfn: '\([^']*\)'.*/\1/p")
        echo "--- stacks in $(basename "$core") ($program):"
        gdb -batch -nx -ex 'thread apply all bt 30' "$program" "$core" 2>&1 | grep -E '^(Thread|#)'
    done
}

# A window manager (openbox) on the current display, as a desktop has one, stopped with the
# other programs; returns once it manages the display. A settings file of its own may be given.
wm_runs() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
start_window_manager() { # [openbox settings file]
    openbox --sm-disable ${1:+--config-file "$1"} >"$work/openbox.log" 2>&1 &
    pids+=($!)
    wait_for wm_runs && return 0
    echo "openbox did not start: $(cat "$work/openbox.log")"
    return 1
}
