#!/usr/bin/env bash
# Runs the lyrics window's desktop cases on displays of their own: one screen, then two screens
# joined by Xinerama, each with openbox managing the windows.
set -euo pipefail
binary=$1

run_on () {
    local screens=$1 server=$2
    TRA_LYRICS_WM=$screens xvfb-run -a -s "$server" bash -c '
        openbox >/dev/null 2>&1 & wm=$!
        sleep 1
        set +e
        "$0" --gtest_filter="LyricsWindowOnDesktop.*"
        rc=$?
        kill "$wm" 2>/dev/null
        wait "$wm" 2>/dev/null
        exit $rc' "$binary"
}

run_on 1 "-screen 0 1600x900x24"
# Without RandR the framework reads the screens from Xinerama.
run_on 2 "+xinerama -extension RANDR -screen 0 1280x800x24 -screen 1 1024x768x24"
