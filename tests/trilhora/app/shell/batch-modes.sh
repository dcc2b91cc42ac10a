#!/usr/bin/env bash
# The program's batch modes, run as a user would (under a display, with a private home):
# logo export, device list and self-test in either order, missing arguments, snapshots.
set -u
program=$(readlink -f "$1")
source "$(dirname "$0")/script-support.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work" || exit 1

run() { xvfb-run -a "$program" "$@" >"$work/out.txt" 2>&1; }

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

# The export opens no audio device (no PCM, no sound server connection) when strace can tell.
if command -v strace >/dev/null && strace -f -o /dev/null true 2>/dev/null; then
    xvfb-run -a strace -f -qq -e trace=openat,connect -o "$work/trace.txt" "$program" --export-logo "$work/traced" >/dev/null 2>&1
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
JACK_DEFAULT_SERVER=sem-servidor-$$ xvfb-run -a "$program" --list-devices "$work/dev-nojack.txt" >"$work/out.txt" 2>&1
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
TMPDIR=$work/tmp xvfb-run -a "$program" --selftest "$work/um.txt" >/dev/null 2>&1 &
first=$!
TMPDIR=$work/tmp xvfb-run -a "$program" --selftest "$work/dois.txt" >/dev/null 2>&1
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
xvfb-run -a "$program" --selftest "/proc/relatorio.txt" >"$work/out.txt" 2>"$work/err.txt"
rc=$?
[ "$rc" -eq 1 ] || fail "an unwritable self-test report ended with $rc"
grep -q "não foi possível gravar o relatório /proc/relatorio.txt" "$work/err.txt" || fail "stderr does not name the unwritable report"

# Images that cannot be written are a failure with a message, not an empty success.
for option in --export-logo --snapshots; do
    run "$option" /proc/x
    rc=$?
    [ "$rc" -eq 1 ] || fail "$option into /proc/x ended with $rc"
    grep -q "não foi possível gravar" "$work/out.txt" || fail "$option into /proc/x gave no message"
done

# --snapshots with --scale 0.1 (clamped to 0.5): screenshots at half size, own settings file.
run --snapshots shots --scale 0.1
rc=$?
[ "$rc" -eq 0 ] || fail "--snapshots exit code $rc"
size=$(identify -format '%wx%h' shots/tela-palco.png 2>/dev/null)
[ "$size" = "720x440" ] || fail "snapshot at scale 0.5 is '$size'"
[ -e "$XDG_CONFIG_HOME/TRILHORA/TRILHORA.settings" ] && fail "--snapshots touched the ordinary settings file"
[ -e "$HOME/TRILHORA" ] && fail "settings folder in the home root"
[ -e "$XDG_CONFIG_HOME/TRILHORA/library.json" ] && fail "--snapshots wrote the user's library"

[ "$failures" -eq 0 ] && echo "batch modes: all checks passed"
exit "$failures"
