#!/usr/bin/env bash
# "Trilhora --selftest" as a user runs it, in a private home and temporary folder: with the fresh
# Groovana.vst3 and another maker's test instrument every check passes, including the ten drum
# machine and seven instrument lines, and nothing is written under ~/.config or ~/Documents; with
# an instrument bundle that is missing the run fails (its refusal line too: only the "not
# Groovana" refusal passes it).
# Usage: plugin-selftest.sh <Trilhora> <Groovana.vst3> <instrument.vst3>
set -u
program=$(readlink -f "$1")
groovana=$(realpath -m "$2")
instrument=$(realpath -m "$3")
source "$(dirname "$0")/../app/shell/script-support.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset GROOVANA_API_URL
cd "$work" || exit 1
ulimit -c unlimited 2>/dev/null # a run that aborts shows its stacks (stacks_of_core)

selftest() {
    TRILHORA_GROOVANA_VST3=$groovana TRILHORA_TEST_INSTRUMENT=$1 \
        with_display "$program" --selftest "$2" >"$work/out.txt" 2>&1
}

selftest "$instrument" full.txt
rc=$?
[ "$rc" -eq 0 ] || fail "run with both plug-ins ended with $rc: $(grep '^FAIL ' full.txt | head -3)"
[ "$rc" -eq 0 ] || { tail -n 20 "$work/out.txt"; stacks_of_core; }
tail -n 1 full.txt | grep -q $'^RESULTADO: OK\r$' || fail "run with both plug-ins does not end with RESULTADO: OK"
drums=$(grep -c '^OK   groovana: \(abre\|saida\|reconhecido\|recebe as notas\|guarda\|grava a nota\|toca a bateria\|gera o audio\|depois de gerar\|fecha\)' full.txt)
[ "$drums" -eq 10 ] || fail "$drums of the ten drum machine lines passed"
snare=$(sed -n 's/^OK   groovana: grava a nota tocada com a musica andando (caixa em \([0-9.]*\) s)\r$/\1/p' full.txt)
awk -v t="${snare:-0}" 'BEGIN { exit !(t > 0.5 && t < 0.6) }' || fail "snare recorded at '$snare' s"
first=$(grep -n 'instrumento VST3: sem escolher' full.txt | cut -d: -f1)
sed -n "${first:-1},\$p" full.txt | grep -c '^OK   instrumento VST3: ' | grep -qx 7 || fail "the instrument group has not seven passed lines"
grep -q '^OK   instrumento VST3: sem escolher, so o Groovana abre (Este plugin não é o Groovana. O TRILHORA só abre o Groovana.)'$'\r$' full.txt \
    || fail "the drum-machine-only refusal is not the first instrument line"
grep -q 'o instrumento nao tocou som' full.txt && fail "the test instrument rendered silence"
for line in "piano roll: 88 teclas (A0 a C8) com o nome das notas" "editor da bateria: desfazer"; do
    grep -qF "OK   $line" full.txt || fail "missing '$line'"
done
ls -A "$TMPDIR" | grep -q . && fail "the run left files in the temporary folder: $(ls -A "$TMPDIR")"
# No setting of the user: the hosted drum machine's first start (its settings, phone code, factory
# presets, audio folder and read-me) happened in the run's own folder.
written=$(find "$HOME/.config" "$HOME/Documents" -type f 2>/dev/null | sed "s|^$HOME/|~/|")
[ -z "$written" ] || fail "the run wrote into the user's folders: $(echo $written)"
find "$HOME" -name Groovana | grep -q . && fail "the run made the drum machine's folders: $(find "$HOME" -name Groovana)"

selftest "$work/nao-existe/Nada.vst3" missing.txt
rc=$?
[ "$rc" -eq 1 ] || fail "run with a missing instrument ended with $rc"
tail -n 1 missing.txt | grep -q $'^RESULTADO: FALHOU\r$' || fail "run with a missing instrument does not end with RESULTADO: FALHOU"
[ "$(grep -c '^FAIL ' missing.txt)" -eq 2 ] || fail "not exactly two failed lines: $(grep '^FAIL ' missing.txt)"
grep -q '^FAIL instrumento VST3: sem escolher, so o Groovana abre (' missing.txt || fail "a missing bundle passed as refused for not being Groovana"
grep -q '^FAIL instrumento VST3: abre Nada.vst3 (' missing.txt || fail "the opening of the missing instrument did not fail"
tail -n 2 missing.txt | head -n 1 | grep -q '^FAIL instrumento VST3: abre ' || fail "lines of the group follow the failed opening"

[ "$failures" -eq 0 ] && echo "plug-in self-test: all checks passed"
exit "$failures"
