#!/usr/bin/env bash
# Runs a command beside a busy computer: one busy loop per core (or -n N of them) at normal
# priority, as other programs would keep the machine, stopped when the command ends.
#   bash tests/support/busy-load.sh bash scripts/test.sh
#   bash tests/support/busy-load.sh -n 30 ctest -R EngineJack
# The exit status is the command's.
set -u
loops=$(nproc)
if [ "${1:-}" = "-n" ]; then
    loops=$2
    shift 2
fi
[ $# -gt 0 ] || { echo "usage: busy-load.sh [-n loops] command [arguments...]" >&2; exit 2; }

pids=()
stop_loops() {
    [ ${#pids[@]} -gt 0 ] && kill "${pids[@]}" 2>/dev/null
    wait "${pids[@]}" 2>/dev/null
    pids=()
}
trap stop_loops EXIT
trap 'stop_loops; exit 130' INT TERM

for _ in $(seq 1 "$loops"); do
    bash -c 'while :; do :; done' &
    pids+=($!)
done
echo "== $loops busy loops running beside: $*" >&2

"$@"
status=$?
stop_loops
exit $status
