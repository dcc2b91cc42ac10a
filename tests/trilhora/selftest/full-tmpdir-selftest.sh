#!/usr/bin/env bash
# "Trilhora --selftest" with a temporary folder that fills up during the run (a small tmpfs of
# its own, tests/support/run-on-small-disk.sh, as the run's TMPDIR): the checks that needed the disk fail their
# lines, and the run goes on to its last check, writes its report ending in "RESULTADO: FALHOU",
# exits with 1 and leaves its temporary folder empty. Once with 1 MB (full within the recording
# checks), once with 3 MB (full later, among the chart, MIDI and plug-in checks), with the drum
# machine and another maker's instrument hosted, so their files are read back too.
# Usage: full-tmpdir-selftest.sh <Trilhora> <Groovana.vst3> <instrument.vst3>
set -u
program=$(readlink -f "$1")
groovana=$(realpath -m "$2")
instrument=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../app/shell/script-support.sh"
small_disk=$here/../../support/run-on-small-disk.sh
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset GROOVANA_API_URL
cd "$work" || exit 1

for size in 1m 3m; do
    report=$work/report-$size.txt
    # Inside the namespace: the run, then what it left in its temporary folder.
    TRILHORA_GROOVANA_VST3=$groovana TRILHORA_TEST_INSTRUMENT=$instrument \
        SIZE=$size timeout 180 bash "$small_disk" "$size" bash -c \
        'export TMPDIR=$TRA_SMALL_DISK; "$@" >"$0/out-$SIZE.txt" 2>&1; rc=$?; ls -A "$TMPDIR" >"$0/left-$SIZE.txt"; exit $rc' \
        "$work" bash "$display_helper" "$program" --selftest "$report" >"$work/runner.txt" 2>&1
    rc=$?
    if [ "$rc" -eq 77 ] && grep -q '^run-on-small-disk: SKIPPED:' "$work/runner.txt"; then
        cat "$work/runner.txt"
        exit 77
    fi
    [ "$rc" -ne 124 ] || fail "$size: the self-test did not end within 180 s"
    [ "$rc" -eq 1 ] || fail "$size: the run ended with $rc, not 1: $(tail -n 3 "$work/out-$size.txt" 2>/dev/null)"
    [ -f "$report" ] || { fail "$size: no report"; continue; }
    tr -d '\r' <"$report" >"$work/report.lf"
    tail -n 1 "$work/report.lf" | grep -qx 'RESULTADO: FALHOU' || fail "$size: the report does not end with RESULTADO: FALHOU"
    grep -q '^FAIL ' "$work/report.lf" || fail "$size: no check failed although the folder was full"
    # The last group ran: the run did not stop where the folder filled up.
    grep -q '^\(OK  \|FAIL\) instrumento VST3: fecha sem travar$' "$work/report.lf" || fail "$size: the run did not reach its last check"
    [ -s "$work/left-$size.txt" ] && fail "$size: the run left in its temporary folder: $(head -c 300 "$work/left-$size.txt")"
done

[ "$failures" -eq 0 ] && echo "self-test with a full temporary folder: report and exit code as expected"
exit "$failures"
