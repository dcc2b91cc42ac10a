#!/usr/bin/env bash
# The test command's JACK start: a server that refuses to start is reported at once with its
# reason (the machine's limit of 8 servers named), one that never answers is stopped at the
# bound, and a real server is reachable once the start returns.
set -u
. "$(dirname "$0")/start-test-jack.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
real_path=$PATH
mkdir -p "$work/bin"

# jackd that gives up as it does when 8 servers run; jack_wait that never finds a server.
cat >"$work/bin/jackd" <<'FAKE'
#!/bin/sh
[ -n "${FAKE_JACKD_HANG:-}" ] && exec sleep 600
echo "Too many servers already active"
echo "Failed to open server"
exit 255
FAKE
printf '#!/bin/sh\necho "not running"\n' >"$work/bin/jack_wait"
chmod +x "$work/bin/jackd" "$work/bin/jack_wait"

PATH="$work/bin:$real_path"
start=$SECONDS
out=$(start_test_jack fake "$work/refused.log")
rc=$?
[ "$rc" -eq 1 ] || fail "a refused start returned $rc"
[ $((SECONDS - start)) -le 5 ] || fail "a refused start took $((SECONDS - start)) s to say so"
echo "$out" | grep -q "jackd: Too many servers already active" || fail "the reason is not shown: $out"
echo "$out" | grep -q "allows 8 servers" || fail "the limit is not named: $out"

out=$(FAKE_JACKD_HANG=1 TRA_JACK_START_LIMIT=2 start_test_jack fake "$work/hang.log")
rc=$?
[ "$rc" -eq 1 ] || fail "a server that never answers returned $rc"
echo "$out" | grep -q "did not answer within 2 s" || fail "the hang is not reported: $out"
pgrep -f "sleep 600" >/dev/null && fail "the hanging server was left running"

# The real server: reachable once the start returns, stopped by its process id.
PATH=$real_path
export JACK_NO_AUDIO_RESERVATION=1
name="start-test-$$"
if start_test_jack "$name" "$work/real.log" >"$work/real.out"; then
    [ "$(jack_wait -s "$name" -c 2>/dev/null)" = "running" ] || fail "the started server is not reachable"
    kill "$jack_pid"
    wait "$jack_pid" 2>/dev/null
elif grep -q "Too many servers" "$work/real.log"; then
    echo "the machine already runs 8 JACK servers: the real start is not tried"
else
    fail "the real server did not start: $(cat "$work/real.out")"
fi

[ "$failures" -eq 0 ] && echo "OK" || exit 1
