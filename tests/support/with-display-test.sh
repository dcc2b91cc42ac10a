#!/usr/bin/env bash
# The display helper: sixteen commands started at the same moment each get a display of their
# own and reach it; the screen options, the command's exit status, and the server stopped
# afterwards.
set -u
helper=$(dirname "$0")/with-display.sh
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each holds its display until all sixteen have theirs, so all sixteen are up at once (a minute
# at most: that only catches a runner that never came). Every other one runs in a private network
# namespace where one can be made, as the namespace tests do: there the abstract sockets of the
# displays started elsewhere are not seen.
hold='xdpyinfo >/dev/null 2>&1 || exit 3; echo "$DISPLAY" >"$1/display-$2"
      for _ in $(seq 600); do [ "$(ls "$1" | grep -c "^display-")" -ge 16 ] && break; sleep 0.1; done
      xdpyinfo >/dev/null 2>&1 || exit 4'
runners=()
for i in $(seq 1 16); do
    netns=()
    [ $((i % 2)) -eq 0 ] && netns=(bash "$(dirname "$0")/run-in-netns.sh" loopback-or-here)
    "${netns[@]}" bash "$helper" bash -c "$hold" _ "$work" "$i" >"$work/out-$i.txt" 2>&1 &
    runners+=($!)
done
for i in $(seq 1 16); do
    wait "${runners[$((i - 1))]}"
    rc=$?
    [ "$rc" -eq 0 ] || fail "runner $i ended with $rc: $(cat "$work/out-$i.txt")"
done
distinct=$(cat "$work"/display-* 2>/dev/null | sort -u | wc -l)
[ "$distinct" -eq 16 ] || fail "sixteen runners got $distinct distinct displays: $(cat "$work"/display-* 2>/dev/null | tr '\n' ' ')"

# The screen options reach the server; the status is the command's.
size=$(bash "$helper" -s "-screen 0 1024x700x24" bash -c 'xdpyinfo | sed -n "s/^ *dimensions: *\([0-9x]*\) .*/\1/p"')
[ "$size" = "1024x700" ] || fail "the screen options gave '$size'"
size=$(bash "$helper" bash -c 'xdpyinfo | sed -n "s/^ *dimensions: *\([0-9x]*\) .*/\1/p"')
[ "$size" = "1920x1080" ] || fail "the default screen is '$size'"
bash "$helper" bash -c 'exit 7'
rc=$?
[ "$rc" -eq 7 ] || fail "the command's status 7 came back as $rc"

# Once the command has ended its server (the helper's child beside the command) is gone.
server=$(bash "$helper" bash -c 'pgrep -P "$PPID" -x Xvfb')
[ -n "$server" ] || fail "no Xvfb found beside the command"
sleep 0.2
[ -n "$server" ] && kill -0 "$server" 2>/dev/null && fail "the display server $server still runs after its command ended"

[ "$failures" -eq 0 ] && echo "display helper: all checks passed"
exit "$failures"
