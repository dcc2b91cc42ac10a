#!/usr/bin/env bash
# The network namespace runner: what each mode sets up, the command's status passed through,
# a port space of its own, and "SKIPPED" with 77 where no namespace can be made.
set -u
runner=$1
. "$(dirname "$0")/wait-for.sh"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
holder=""
cleanup() { [ -n "$holder" ] && kill "$holder" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# Without namespaces here the runner's own skip is this test's skip.
out=$(bash "$runner" loopback true 2>&1)
rc=$?
if [ "$rc" -eq 77 ]; then
    echo "$out"
    exit 77
fi
[ "$rc" -eq 0 ] || fail "loopback mode with 'true' ended with $rc: $out"

# full: the LAN address on veth0, both ends up, the multicast route, loopback up.
out=$(bash "$runner" full bash -c 'echo "mode=$TRA_NETNS_MODE ip=$TRA_NETNS_IP"; ip -4 -o addr show; ip -o link show; ip route show' 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "full mode ended with $rc: $out"
grep -q "mode=full ip=10.77.0.1$" <<<"$out" || fail "full mode did not name its address: $out"
grep -Eq "veth0 +inet 10\.77\.0\.1/24" <<<"$out" || fail "no 10.77.0.1/24 on veth0: $out"
grep -Eq "^224\.0\.0\.0/4 dev veth0" <<<"$out" || fail "no multicast route over veth0: $out"
for link in veth0 veth1; do
    grep -E "^[0-9]+: $link@" <<<"$out" | grep -q "state UP" || fail "$link is not up: $out"
done
grep -Eq "lo +inet 127\.0\.0\.1/8" <<<"$out" || fail "no loopback address in full mode: $out"

# loopback: no address but 127.0.0.1, no multicast route, and loopback answers.
out=$(bash "$runner" loopback bash -c 'echo "mode=$TRA_NETNS_MODE ip=[$TRA_NETNS_IP]"; ip -4 -o addr show; ip route show;
                                      python3 -c "import socket; s = socket.socket(); s.bind((\"127.0.0.1\", 0)); s.listen(1); c = socket.create_connection(s.getsockname(), 2); print(\"loopback-connects\")"' 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "loopback mode ended with $rc: $out"
grep -q "mode=loopback ip=\[\]" <<<"$out" || fail "loopback mode named an address: $out"
[ "$(grep -c ' inet ' <<<"$out")" -eq 1 ] || fail "loopback mode has other addresses: $out"
grep -q "224.0.0.0" <<<"$out" && fail "loopback mode has a multicast route: $out"
grep -q "loopback-connects" <<<"$out" || fail "loopback does not accept connections: $out"

# The command's status comes back as it was; its arguments arrive unchanged.
bash "$runner" full bash -c 'exit 3'
rc=$?
[ "$rc" -eq 3 ] || fail "status 3 came back as $rc"
out=$(bash "$runner" loopback printf '[%s]' "a b" "" "c*" 2>&1)
[ "$out" = "[a b][][c*]" ] || fail "arguments arrived as $out"

# A port held outside is free inside: the namespace has a port space of its own.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(1)
open(sys.argv[1], "w").write(str(s.getsockname()[1])); time.sleep(60)' "$work/port" &
holder=$!
wait_for test -s "$work/port"
port=$(cat "$work/port" 2>/dev/null)
bash "$runner" full python3 -c 'import socket, sys; s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(1)' "$port" \
    || fail "port $port held outside was taken inside as well"

# No unshare, or one that is refused: the skip marker and 77, the command never runs.
mkdir -p "$work/bin-none" "$work/bin-refused"
for tool in bash id ip env; do
    ln -s "$(command -v "$tool")" "$work/bin-none/$tool"
    ln -s "$(command -v "$tool")" "$work/bin-refused/$tool"
done
printf '#!%s\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' "$(command -v bash)" >"$work/bin-refused/unshare"
chmod +x "$work/bin-refused/unshare"
for bin in none refused; do
    out=$(PATH="$work/bin-$bin" "$(command -v bash)" "$runner" full bash -c "echo ran" 2>&1)
    rc=$?
    [ "$rc" -eq 77 ] || fail "with unshare $bin the runner ended with $rc"
    grep -q "^run-in-netns: SKIPPED: " <<<"$out" || fail "with unshare $bin no skip marker: $out"
    grep -q "^ran$" <<<"$out" && fail "with unshare $bin the command ran outside a namespace"

    # loopback-or-here runs the command all the same, on this machine's network, and says so.
    out=$(PATH="$work/bin-$bin" "$(command -v bash)" "$runner" loopback-or-here bash -c 'echo "ran mode=$TRA_NETNS_MODE"; exit 4' 2>&1)
    rc=$?
    [ "$rc" -eq 4 ] || fail "loopback-or-here with unshare $bin ended with $rc: $out"
    grep -q "^ran mode=here$" <<<"$out" || fail "loopback-or-here with unshare $bin did not run the command here: $out"
    grep -q "SKIPPED" <<<"$out" && fail "loopback-or-here with unshare $bin printed the skip marker: $out"
done

# loopback-or-here where a namespace can be made: loopback only, like loopback.
out=$(bash "$runner" loopback-or-here bash -c 'echo "mode=$TRA_NETNS_MODE"; ip -4 -o addr show' 2>&1)
grep -q "^mode=loopback-or-here$" <<<"$out" || fail "loopback-or-here did not run in a namespace: $out"
[ "$(grep -c ' inet ' <<<"$out")" -eq 1 ] || fail "loopback-or-here has other addresses: $out"

[ "$failures" -eq 0 ] && echo "network namespace runner: all checks passed"
exit "$failures"
