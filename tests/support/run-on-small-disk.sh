#!/usr/bin/env bash
# Runs a command with a small disk of its own: a tmpfs of SIZE mounted in a private mount
# namespace made for the command alone, so that a test meets a really full disk (every write
# past it fails with "No space left on device", at whatever point it comes) without filling the
# machine's disk or meeting another test's.
#
#   run-on-small-disk.sh SIZE COMMAND [ARGUMENT...]
#
# SIZE is tmpfs's size option (512k, 4m). The command sees TRA_SMALL_DISK, the folder where the
# small disk is mounted; it exits with the command's status. When no namespace or tmpfs can be
# made (no unshare, no rights) it prints a line starting with "run-on-small-disk: SKIPPED:" and
# exits 77; CTest turns either into a skipped test (cmake/SmallDiskTests.cmake).
set -u

[ $# -ge 2 ] || { echo "usage: run-on-small-disk.sh SIZE command [argument...]" >&2; exit 2; }
size=$1
shift

skip() {
    echo "run-on-small-disk: SKIPPED: $*"
    exit 77
}

if [ "${TRA_SMALL_DISK_INSIDE:-}" != yes ]; then
    command -v unshare >/dev/null 2>&1 || skip "unshare is not installed (util-linux)"

    # Root makes a mount namespace directly; anybody else tries a user namespace of their own.
    if [ "$(id -u)" -eq 0 ]; then
        how=(unshare --mount --propagation private)
    else
        how=(unshare --map-root-user --mount --propagation private)
    fi

    "${how[@]}" true 2>/dev/null || skip "'${how[*]}' is not permitted here"
    TRA_SMALL_DISK_INSIDE=yes exec "${how[@]}" bash "$0" "$size" "$@"
fi

# Inside the new namespace: the mount is seen here only, and goes with the namespace.
unset TRA_SMALL_DISK_INSIDE
folder=$(mktemp -d "${TMPDIR:-/tmp}/tra-small-disk.XXXXXX") || skip "no temporary folder"

if ! mount -t tmpfs -o "size=$size,mode=0700" tra-small-disk "$folder" 2>/dev/null; then
    rmdir "$folder"
    skip "no tmpfs of $size can be mounted here"
fi

export TRA_SMALL_DISK=$folder
"$@"
status=$?
umount "$folder" 2>/dev/null
rmdir "$folder" 2>/dev/null
exit "$status"
