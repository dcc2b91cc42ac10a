#!/usr/bin/env bash
# The program's batch modes, run as a user would (under a display, with a private home):
# logo export, device list and self-test in either order, missing arguments.
set -u
program=$(readlink -f "$1")
source "$(dirname "$0")/script-support.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work" || exit 1

run() { with_display "$program" "$@" >"$work/out.txt" 2>&1; }

# --export-logo: five images at their sizes, the icon with alpha.
run --export-logo "$work/logo dir"
rc=$?
[ "$rc" -eq 0 ] || fail "--export-logo exit code $rc"
for entry in "icon.png 512x512" "logo.png 1200x280" "store-1x1-1080.png 1080x1080" \
             "store-2x3-720x1080.png 720x1080" "store-icon-300.png 300x300"; do
    set -- $entry
    size=$(identify -format '%wx%h' "$work/logo dir/$1" 2>/dev/null)
    [ "$size" = "$2" ] || fail "$1 is '$size', expected $2"
done
alpha=$(identify -format '%A' "$work/logo dir/icon.png")
case "$alpha" in Blend|True|true) ;; *) fail "icon.png has no alpha channel ($alpha)";; esac
corner=$(convert "$work/logo dir/icon.png" -format '%[fx:int(255*p{0,0}.a)]' info:)
[ "$corner" = "0" ] || fail "icon.png corner is not transparent ($corner)"
# The store images are RGB without alpha; their rows run from FF191B20 at the top to FF090B0F.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'; }
near() { # near "#RRGGBB" "#RRGGBB": every channel within 1
    local a=$1 b=$2 i
    for i in 1 3 5; do
        local d=$(( 16#${a:$i:2} - 16#${b:$i:2} ))
        [ "${d#-}" -le 1 ] || return 1
    done
}
for entry in "store-1x1-1080.png 1080" "store-2x3-720x1080.png 1080" "store-icon-300.png 300"; do
    set -- $entry
    image="$work/logo dir/$1"
    channels=$(identify -format '%[channels]' "$image")
    [ "$channels" = "srgb" ] || fail "$1 has channels '$channels', expected srgb without alpha"
    top=$(pixel "$image" 3 0); bottom=$(pixel "$image" 3 $(( $2 - 1 )))
    near "$top" "#191B20" || fail "$1 top row is $top"
    near "$bottom" "#090B0F" || fail "$1 bottom row is $bottom"
done
# A second export replaces every file.
touch -d '2001-01-01' "$work/logo dir"/*.png
run --export-logo "$work/logo dir"
[ -z "$(find "$work/logo dir" -name '*.png' ! -newermt '2002-01-01')" ] || fail "a second export left an old image"

# One image that cannot be written (a folder holds its name): the others are still written,
# the exit code is 1 and stderr names that file.
mkdir -p "$work/blocked/store-icon-300.png/busy"
with_display "$program" --export-logo "$work/blocked" >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" -eq 1 ] || fail "--export-logo with an unwritable image ended with $rc"
grep -q "não foi possível gravar $work/blocked/store-icon-300.png" "$work/err.txt" || fail "stderr does not name the unwritable image: $(cat "$work/err.txt")"
for name in icon.png logo.png store-1x1-1080.png store-2x3-720x1080.png; do
    [ -s "$work/blocked/$name" ] || fail "$name was not written beside the unwritable image"
done

# The export opens no audio device (no PCM, no sound server connection) when strace can tell.
# A traced program counts as one under a debugger, where a framework assertion of a debug build
# (JUCE 8.0.12 has one for a machine without an ALSA sequencer) sends SIGTRAP to its whole
# process group: the traced run ignores SIGTRAP and has a session of its own, so an assertion
# ends neither it nor the test runner.
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
    (trap '' TRAP; exec setsid --wait bash "$display_helper" strace -f -qq -e trace=openat,connect -o "$work/trace.txt" "$program" --export-logo "$work/traced") >/dev/null 2>&1
    grep -E 'snd/pcm|snd/control|jack|pulse|pipewire' "$work/trace.txt" | grep -v '\.so' | head -3 | grep -q . && fail "--export-logo touched an audio device"
    [ -f "$work/traced/icon.png" ] || fail "traced export wrote no icon"
fi

# --list-devices and --selftest together: only the device list is written, in either order.
for order in "--list-devices dev.txt --selftest rep.txt" "--selftest rep.txt --list-devices dev.txt"; do
    rm -f dev.txt rep.txt
    run $order
    rc=$?
    [ "$rc" -eq 0 ] || fail "'$order' exit code $rc"
    [ -f dev.txt ] || fail "'$order' wrote no device list"
    [ -e rep.txt ] && fail "'$order' also ran the self-test"
    head -c 3 dev.txt | grep -q '^== ' || fail "device list does not start with '== '"
    lines=$(wc -l < dev.txt)
    crlf=$(grep -c $'\r$' dev.txt)
    [ "$lines" -gt 0 ] && [ "$lines" -eq "$crlf" ] || fail "device list lines are not all CR LF ($crlf of $lines)"
done

# Without a JACK server, what the JACK library says about it goes to the log, not the terminal.
JACK_DEFAULT_SERVER=sem-servidor-$$ with_display "$program" --list-devices "$work/dev-nojack.txt" >"$work/out.txt" 2>&1
grep -q "Cannot connect to server" "$work/out.txt" && fail "JACK's complaints reached the terminal"
grep -q "JACK: .*server" "${XDG_CACHE_HOME:-$HOME/.cache}/TRILHORA/trilhora.log" 2>/dev/null || fail "JACK's complaints are not in the log"

# A missing file argument is an error, not a success.
for option in --list-devices --selftest; do
    run "$option"
    rc=$?
    [ "$rc" -ne 0 ] || fail "$option without a file ended with 0"
    grep -q "informe o arquivo" "$work/out.txt" || fail "$option without a file gave no message"
done

# A device list that cannot be written is reported as a failure.
run --list-devices "$work/sem pasta/dev.txt"
rc=$?
[ "$rc" -ne 0 ] || fail "an unwritable device list ended with 0"

# The self-test report: a path with blanks, CR LF lines, and no success it cannot prove.
run --selftest "relatório com brancos.txt"
rc=$?
[ -f "relatório com brancos.txt" ] || fail "no self-test report"
tail -n 1 "relatório com brancos.txt" | grep -q $'^RESULTADO: \(OK\|FALHOU\)\r$' || fail "report does not end with RESULTADO"
if grep -q '^FAIL ' "relatório com brancos.txt"; then
    [ "$rc" -eq 1 ] || fail "failed self-test ended with $rc"
    grep -q 'RESULTADO: OK' "relatório com brancos.txt" && fail "report claims OK with failures"
else
    [ "$rc" -eq 0 ] || fail "passed self-test ended with $rc"
fi

# Two runs at once each have a folder of their own (in a temporary folder of this script's, so
# other suites' runs do not count): the same checks pass in both, none of the run's folders is
# left, and neither the settings nor the library of the home are touched.
mkdir -p "$work/tmp"
find "$HOME" -type f \( -name '*.settings' -o -name 'library.json' \) -exec md5sum {} + 2>/dev/null | sort >"$work/home-before.txt"
TMPDIR=$work/tmp with_display "$program" --selftest "$work/um.txt" >/dev/null 2>&1 &
first=$!
TMPDIR=$work/tmp with_display "$program" --selftest "$work/dois.txt" >/dev/null 2>&1
wait "$first"
for report in um dois; do
    grep -c '^OK   ' "$work/$report.txt" >"$work/$report.ok" 2>/dev/null
    grep '^FAIL ' "$work/$report.txt" | head -3 | grep -q . \
        && fail "a self-test run beside another failed: $(grep '^FAIL ' "$work/$report.txt" | head -3)"
done
cmp -s "$work/um.ok" "$work/dois.ok" || fail "two self-test runs at once passed different checks"
ls -d "$work/tmp"/trilhora-selftest* 2>/dev/null | grep -q . && fail "a self-test folder was left behind"
find "$HOME" -type f \( -name '*.settings' -o -name 'library.json' \) -exec md5sum {} + 2>/dev/null | sort | cmp -s - "$work/home-before.txt" \
    || fail "the self-test changed the settings or the library of the home"

# A report that cannot be written (/proc takes no files, even from root): exit 1 whatever the
# checks said, and stderr names the file.
with_display "$program" --selftest "/proc/relatorio.txt" >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" -eq 1 ] || fail "an unwritable self-test report ended with $rc"
grep -q "não foi possível gravar o relatório /proc/relatorio.txt" "$work/err.txt" || fail "stderr does not name the unwritable report"

# An image folder that cannot be made is a failure with a message, not an empty success (the
# screenshot run has a suite of its own: snapshots.sh).
run --export-logo /proc/x
rc=$?
[ "$rc" -eq 1 ] || fail "--export-logo into /proc/x ended with $rc"
grep -q "não foi possível gravar" "$work/out.txt" || fail "--export-logo into /proc/x gave no message"

[ "$failures" -eq 0 ] && echo "batch modes: all checks passed"
exit "$failures"
