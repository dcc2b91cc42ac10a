#!/usr/bin/env bash
# The small-disk runner: a tmpfs of the size asked for that only the command sees, a write past it
# refused for lack of space, the command's status passed through, nothing left behind, and
# "SKIPPED" with 77 where no namespace can be made.
set -u
runner=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Without namespaces here the runner's own skip is this test's skip.
out=$(bash "$runner" 64k true 2>&1)
rc=$?
if [ "$rc" -eq 77 ]; then
    echo "$out"
    exit 77
fi
[ "$rc" -eq 0 ] || fail "'true' ended with $rc: $out"

# The disk: a tmpfs of 256 KiB at TRA_SMALL_DISK, full after 256 KiB, seen inside only.
out=$(bash "$runner" 256k bash -c 'echo "disk=$TRA_SMALL_DISK"; stat -f -c "type=%T blocks=%b size=%S" "$TRA_SMALL_DISK"
                                  err=$(head -c 300000 /dev/zero 2>&1 >"$TRA_SMALL_DISK/x") || echo "refused: $err"
                                  echo "kept=$(stat -c %s "$TRA_SMALL_DISK/x")"' 2>&1)
rc=$?
[ "$rc" -eq 0 ] || fail "the disk check ended with $rc: $out"
disk=$(sed -n 's/^disk=//p' <<<"$out")
[ -n "$disk" ] || fail "no TRA_SMALL_DISK: $out"
grep -q "type=tmpfs" <<<"$out" || fail "not a tmpfs: $out"
grep -q "refused: .*No space left on device" <<<"$out" || fail "a write past the disk was not refused for space: $out"
grep -q "^kept=262144$" <<<"$out" || fail "the disk did not hold exactly 256 KiB: $out"
[ -e "$disk" ] && fail "the disk's folder $disk is left behind"

# The command's status comes back as it was; its arguments arrive unchanged.
bash "$runner" 64k bash -c 'exit 3'
rc=$?
[ "$rc" -eq 3 ] || fail "status 3 came back as $rc"
out=$(bash "$runner" 64k printf '[%s]' "a b" "" "c*" 2>&1)
[ "$out" = "[a b][][c*]" ] || fail "arguments arrived as $out"

# An unshare that is refused: the skip marker and 77, the command never runs.
mkdir -p "$work/bin"
for tool in bash id env mktemp; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
printf '#!%s\necho "unshare: unshare failed: Operation not permitted" >&2\nexit 1\n' "$(command -v bash)" >"$work/bin/unshare"
chmod +x "$work/bin/unshare"
out=$(PATH="$work/bin" "$(command -v bash)" "$runner" 64k bash -c "echo ran" 2>&1)
rc=$?
[ "$rc" -eq 77 ] || fail "with unshare refused the runner ended with $rc"
grep -q "^run-on-small-disk: SKIPPED: " <<<"$out" || fail "with unshare refused no skip marker: $out"
grep -q "^ran$" <<<"$out" && fail "with unshare refused the command ran without a small disk"

[ "$failures" -eq 0 ] && echo "small-disk runner: all checks passed"
exit "$failures"
