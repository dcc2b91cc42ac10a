#!/usr/bin/env bash
# The program's whole self-test run inside a private network namespace (made by
# tests/support/run-in-netns.sh, which passes TRA_NETNS_MODE and TRA_NETNS_IP):
#   lan          a LAN address: the phone remote's lines, the fixed host name answered with that
#                address, the quick stop, and every lyrics, version and chart line, in run order
#   loopback     no LAN address: the fixed-name lines are left out, both stop lines still pass
#   ports-bound  18765..18775 already taken: the server's start fails, the run goes on to its
#                end without hanging and reports "RESULTADO: FALHOU" with exit code 1
# Usage: selftest-network-run.sh <Trilhora program> lan|loopback|ports-bound
set -u
program=$(readlink -f "$1")
case_name=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../app/shell/script-support.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$work" || exit 1

info_pattern='^INFO o Linux (tambem abre o controle pelo nome fixo|nao resolveu o nome fixo neste teste \(o iPhone usa o proprio Bonjour\))$'

run_selftest() {
    # A hang is a failure of its own: the run gets two minutes.
    timeout 120 bash "$display_helper" "$program" --selftest "$work/report.txt" >"$work/out.txt" 2>&1
    rc=$?
    [ "$rc" -ne 124 ] || fail "the self-test did not end within 120 s"
    [ -f "$work/report.txt" ] || { fail "no report"; return; }
    tr -d '\r' <"$work/report.txt" >"$work/report.lf"
}

# The lines of the phone and chart groups, from the first phone line to the last chart line.
group_block() {
    sed -n '/^\(OK  \|FAIL\) celular: servidor local inicia$/,/^\(OK  \|FAIL\) cifras (tela): colado com Intro:, nbsp e notas minusculas -> transpoe tudo$/p' "$work/report.lf"
}

expect_block() {
    if ! diff -u "$1" "$2" >"$work/diff.txt"; then
        fail "the phone, host name, lyrics, version and chart lines differ from the expected ones:"
        cat "$work/diff.txt"
    fi
}

expect_other_checks_pass() {
    grep '^FAIL ' "$work/report.lf" | head -5 >"$work/fails.txt"
    [ -s "$work/fails.txt" ] && fail "checks failed: $(cat "$work/fails.txt")"
    if grep -q '^FAIL ' "$work/report.lf"; then
        [ "$rc" -eq 1 ] || fail "a failed run ended with $rc"
        tail -n 1 "$work/report.lf" | grep -qx 'RESULTADO: FALHOU' || fail "a failed run does not end with RESULTADO: FALHOU"
    else
        [ "$rc" -eq 0 ] || fail "a passed run ended with $rc"
        tail -n 1 "$work/report.lf" | grep -qx 'RESULTADO: OK' || fail "a passed run does not end with RESULTADO: OK"
    fi
    ls -d "$TMPDIR"/trilhora-selftest* 2>/dev/null | grep -q . && fail "the run left its folder behind"
}

case "$case_name" in
    lan)
        [ -n "${TRA_NETNS_IP:-}" ] || { echo "this case needs the runner's full mode"; exit 2; }
        # The update check's address is a loopback one here: the download page rule holds with it.
        export TRILHORA_API_URL="http://127.0.0.1:9"
        run_selftest
        group_block >"$work/actual.txt"
        at=$(grep -n '^@INFO@$' "$here/expected-phone-lines.txt" | cut -d: -f1)
        info=$(sed -n "${at}p" "$work/actual.txt")
        grep -Eq "$info_pattern" <<<"$info" || fail "no INFO line about the system's resolver where expected: '$info'"
        sed -i "${at}s/.*/@INFO@/" "$work/actual.txt"
        sed "s/@ADDRESS@/$TRA_NETNS_IP/" "$here/expected-phone-lines.txt" | cat - "$here/expected-chart-lines.txt" >"$work/expected.txt"
        expect_block "$work/expected.txt" "$work/actual.txt"
        [ "$(grep -Ec '^INFO ' "$work/report.lf")" -eq 1 ] || fail "not exactly one INFO line"
        expect_other_checks_pass
        ;;
    loopback)
        [ -z "${TRA_NETNS_IP:-}" ] || { echo "this case needs the runner's loopback mode"; exit 2; }
        run_selftest
        group_block >"$work/actual.txt"
        grep -v -e '^OK   nome fixo: ' -e 'trilhora-selftest.local -> ' -e '^@INFO@$' "$here/expected-phone-lines.txt" \
            | cat - "$here/expected-chart-lines.txt" >"$work/expected.txt"
        expect_block "$work/expected.txt" "$work/actual.txt"
        grep -q 'nome fixo:' "$work/report.lf" && fail "a fixed-name line without a LAN address"
        grep -q 'trilhora-selftest.local ->' "$work/report.lf" && fail "a fixed-name answer line without a LAN address"
        grep -q '^INFO ' "$work/report.lf" && fail "an INFO line without a LAN address"
        expect_other_checks_pass
        ;;
    ports-bound)
        # Every port the server may take is held (on every interface, as the server binds).
        python3 -c '
import socket, sys, time
held = []
for port in range(18765, 18776):
    s = socket.socket()
    s.bind(("0.0.0.0", port))
    s.listen(1)
    held.append(s)
open(sys.argv[1], "w").write("ready")
time.sleep(300)' "$work/held" &
        pids+=($!)
        for _ in $(seq 50); do [ -s "$work/held" ] && break; sleep 0.1; done
        [ -s "$work/held" ] || { fail "the ports could not be taken"; exit "$failures"; }
        run_selftest
        [ "$rc" -eq 1 ] || fail "the run with the ports taken ended with $rc"
        grep -qx 'FAIL celular: servidor local inicia' "$work/report.lf" || fail "the failed start is not reported"
        tail -n 1 "$work/report.lf" | grep -qx 'RESULTADO: FALHOU' || fail "the report does not end with RESULTADO: FALHOU"
        # The run went on past the phone checks, and the chart checks did not suffer from them.
        sed -n '/^\(OK  \|FAIL\) letra: separa/,$p' "$work/report.lf" | grep '^FAIL ' | head -3 >"$work/fails.txt"
        [ -s "$work/fails.txt" ] && fail "later checks failed after the server's failed start: $(cat "$work/fails.txt")"
        grep -qx "$(tail -n 1 "$here/expected-chart-lines.txt")" "$work/report.lf" || fail "the run did not reach the last chart check"
        ;;
    *)
        echo "unknown case '$case_name'"
        exit 2
        ;;
esac

[ "$failures" -eq 0 ] && echo "self-test in a private network ($case_name): all checks passed"
exit "$failures"
