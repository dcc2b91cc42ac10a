#!/usr/bin/env bash
# cmake --install as a user does it: into ~/.local of a private home, then into a prefix outside
# the home folder (under DESTDIR). Checks the menu entries, the icons, the VST3 folder, that a
# fresh Groovana start installs the factory presets, and that the installed Trilhora hosts the
# installed Groovana through its installed plug-in checker.
set -u
build=$(readlink -f "$1")
source "$(dirname "$0")/../trilhora/app/shell/script-support.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
unset XDG_DOCUMENTS_DIR
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

cmake --install "$build" --prefix "$HOME/.local" >"$work/install.txt" 2>&1 || fail "cmake --install into ~/.local failed: $(tail -3 "$work/install.txt")"

for program in trilhora groovana; do
    entry=$HOME/.local/share/applications/$program.desktop
    [ -f "$entry" ] || { fail "no $program.desktop"; continue; }
    desktop-file-validate "$entry" >"$work/validate.txt" 2>&1 || fail "$program.desktop: $(cat "$work/validate.txt")"
    exec=$(sed -n 's/^Exec="\(.*\)"$/\1/p' "$entry")
    [ -x "$exec" ] || fail "$program.desktop runs '$exec', which is not there"
    for size in 48 64 128 256 512; do
        icon=$HOME/.local/share/icons/hicolor/${size}x${size}/apps/$program.png
        [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "$program icon at $size px missing or of the wrong size"
    done
done

[ -f "$HOME/.vst3/Groovana.vst3/Contents/x86_64-linux/Groovana.so" ] || fail "Groovana.vst3 is not in ~/.vst3"
presets=$(ls "$HOME/.vst3/Groovana.vst3/Contents/x86_64-linux/Presets/"*.groovana 2>/dev/null | wc -l)
[ "$presets" -ge 5 ] || fail "the bundle carries $presets factory presets"

# A fresh start of the installed standalone program copies the factory presets for the user.
setsid bash "$(dirname "$0")/../support/with-display.sh" timeout "$hang_limit" "$HOME/.local/bin/Groovana" >"$work/groovana.txt" 2>&1 &
runner=$!
presets_copied() { [ "$(ls "$HOME/Documents/Groovana/Presets/"*.groovana 2>/dev/null | wc -l)" -ge 5 ] || ! running "$runner"; }
wait_for presets_copied
kill -TERM -- "-$runner" 2>/dev/null; wait "$runner" 2>/dev/null
for kit in 1 2 3 4 5; do
    [ -f "$HOME/Documents/Groovana/Presets/Groovana $kit.groovana" ] || fail "the first start did not install the preset 'Groovana $kit'"
done

# The installed Trilhora finds its installed checker and hosts the installed Groovana: the
# self-test's drum machine lines all pass.
checker=$HOME/.local/lib/trilhora/trilhora-plugin-check
[ -x "$checker" ] || fail "the plug-in checker is not in ~/.local/lib/trilhora"
said=$("$checker" "$HOME/.vst3/Groovana.vst3" 2>/dev/null)
rc=$?
[ "$rc" -eq 0 ] && [ "$said" = "ok Groovana" ] || fail "the installed checker on the installed Groovana: exit $rc, '$said'"
(cd "$work" && bash "$(dirname "$0")/../support/with-display.sh" timeout 300 "$HOME/.local/bin/Trilhora" --selftest "$work/selftest.txt" >"$work/selftest-out.txt" 2>&1)
rc=$?
[ -f "$work/selftest.txt" ] || fail "the installed Trilhora wrote no self-test report (exit $rc): $(tail -3 "$work/selftest-out.txt")"
drums=$(grep -c '^OK   groovana: ' "$work/selftest.txt" 2>/dev/null)
grep -q '^OK   groovana: abre o plugin dentro do TRILHORA ('"$HOME"'/.vst3/Groovana.vst3)' "$work/selftest.txt" \
    || fail "the installed Trilhora did not open the installed Groovana: $(grep 'groovana: abre' "$work/selftest.txt")"
grep '^FAIL groovana: ' "$work/selftest.txt" && fail "drum machine lines failed in the installed program"
[ "${drums:-0}" -ge 10 ] || fail "$drums drum machine lines passed in the installed program"

# A prefix outside the home folder takes the bundle into <prefix>/lib/vst3.
DESTDIR=$work/stage cmake --install "$build" --prefix /opt/trilhora >"$work/install2.txt" 2>&1 || fail "cmake --install into /opt/trilhora failed"
[ -d "$work/stage/opt/trilhora/lib/vst3/Groovana.vst3" ] || fail "Groovana.vst3 not in <prefix>/lib/vst3"
[ -x "$work/stage/opt/trilhora/lib/trilhora/trilhora-plugin-check" ] || fail "the plug-in checker is not in <prefix>/lib/trilhora"
grep -q '^Exec="/opt/trilhora/bin/Trilhora"$' "$work/stage/opt/trilhora/share/applications/trilhora.desktop" || fail "the staged menu entry does not point into the prefix"

[ "$failures" -eq 0 ] && echo "install: all checks passed"
exit "$failures"
