#!/usr/bin/env bash
# Runs a command with a temporary folder that holds only SIZE bytes: a tmpfs of that size,
# mounted in a private mount namespace made for the command alone, is its TMPDIR. So a test
# shows what a program does when its temporary folder fills up, without filling the machine's.
#
#   run-with-small-tmpdir.sh SIZE COMMAND [ARGUMENT...]
#
# SIZE is tmpfs's size option (1m, 512k). The command sees TMPDIR (the small folder, empty
# and its own) and TRA_SMALL_TMPDIR_SIZE; the script exits with the command's status. When no
# mount namespace can be made or no tmpfs mounted there (no unshare, no rights), it prints a line
# starting with "run-with-small-tmpdir: SKIPPED:" and exits 77, which CTest reports as skipped
# (cmake/NetnsTests.cmake).
set -u

size=${1:-}
[ $# -ge 2 ] || { echo "usage: run-with-small-tmpdir.sh SIZE command [argument...]" >&2; exit 2; }
shift

skip() {
    echo "run-with-small-tmpdir: SKIPPED: $*"
    exit 77
}

if [ -z "${TRA_SMALL_TMPDIR_INSIDE:-}" ]; then
    command -v unshare >/dev/null 2>&1 || skip "unshare is not installed (util-linux)"

    # Root makes a mount namespace directly; anybody else tries a user namespace of their own.
    if [ "$(id -u)" -eq 0 ]; then
        how=(unshare --mount --propagation private)
    else
        how=(unshare --map-root-user --mount --propagation private)
    fi

    "${how[@]}" true 2>/dev/null || skip "'${how[*]}' is not permitted here"
    mountpoint=$(mktemp -d) || exit 1
    TRA_SMALL_TMPDIR_INSIDE=$mountpoint "${how[@]}" bash "$0" "$size" "$@"
    status=$?
    rmdir "$mountpoint" 2>/dev/null
    exit "$status"
fi

# Inside the new namespace: the mount is seen here only, and goes with the namespace.
mountpoint=$TRA_SMALL_TMPDIR_INSIDE
unset TRA_SMALL_TMPDIR_INSIDE
mount -t tmpfs -o "size=$size,mode=0700" tmpfs "$mountpoint" 2>/dev/null || skip "no tmpfs of $size can be mounted here"
export TMPDIR=$mountpoint TRA_SMALL_TMPDIR_SIZE=$size
"$@"
