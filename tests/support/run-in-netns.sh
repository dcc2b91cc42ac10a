#!/usr/bin/env bash
# Runs a command in a private network namespace made for it alone, so that a test can bind
# fixed ports, answer multicast DNS and see a known LAN address without meeting the machine's
# own network (nor another test's).
#
#   run-in-netns.sh MODE COMMAND [ARGUMENT...]
#
# MODE:
#   full      loopback up; a veth pair (veth0, veth1), both ends up, veth0 with the address
#             $TRA_NETNS_ADDRESS (default 10.77.0.1/24); a route for 224.0.0.0/4 over veth0
#   loopback  loopback up, nothing else: a computer without a LAN address
#   loopback-or-here
#             loopback where a namespace can be made; elsewhere the command runs on the
#             machine's own network instead of being skipped (TRA_NETNS_MODE=here). For whole
#             runs that merely meet the network on their way and must not be lost where
#             namespaces are not allowed.
#
# The command sees TRA_NETNS_MODE (the mode) and TRA_NETNS_IP (the LAN address, empty in
# loopback mode). The script exits with the command's status. When no namespace can be made
# (no unshare, no rights, no iproute2, no veth support) it prints a line starting with
# "run-in-netns: SKIPPED:" and exits 77; CTest turns either into a skipped test
# (cmake/NetnsTests.cmake: tra_add_netns_test).
set -u

mode=${1:-}
[ $# -ge 2 ] || { echo "usage: run-in-netns.sh full|loopback|loopback-or-here command [argument...]" >&2; exit 2; }
shift
case "$mode" in
    full|loopback|loopback-or-here) ;;
    *) echo "run-in-netns: unknown mode '$mode' (full, loopback or loopback-or-here)" >&2; exit 2 ;;
esac
command=("$@")
inside=no

skip() {
    if [ "$mode" = loopback-or-here ] && [ "$inside" = no ]; then
        echo "run-in-netns: no private network ($*): running on this machine's network" >&2
        export TRA_NETNS_MODE=here TRA_NETNS_IP=""
        exec "${command[@]}"
    fi
    echo "run-in-netns: SKIPPED: $*"
    exit 77
}

if [ "${TRA_NETNS_INSIDE:-}" != "$mode" ]; then
    command -v unshare >/dev/null 2>&1 || skip "unshare is not installed (util-linux)"
    command -v ip >/dev/null 2>&1 || skip "ip is not installed (iproute2)"

    # Root makes a network namespace directly; anybody else tries a user namespace of their own.
    if [ "$(id -u)" -eq 0 ]; then
        how=(unshare --net)
    else
        how=(unshare --map-root-user --net)
    fi

    "${how[@]}" true 2>/dev/null || skip "'${how[*]}' is not permitted here"
    TRA_NETNS_INSIDE=$mode exec "${how[@]}" bash "$0" "$mode" "$@"
fi

# Inside the new namespace.
unset TRA_NETNS_INSIDE
inside=yes
ip link set lo up 2>/dev/null || skip "the loopback interface cannot be brought up"
export TRA_NETNS_MODE=$mode TRA_NETNS_IP=""

if [ "$mode" = full ]; then
    address=${TRA_NETNS_ADDRESS:-10.77.0.1/24}
    ip link add veth0 type veth peer name veth1 2>/dev/null || skip "no veth link can be made (kernel module veth)"
    ip addr add "$address" dev veth0 || skip "the address $address cannot be set"
    ip link set veth0 up && ip link set veth1 up || skip "the veth pair cannot be brought up"
    ip route add 224.0.0.0/4 dev veth0 || skip "no route for multicast"
    TRA_NETNS_IP=${address%/*}
fi

"$@"
