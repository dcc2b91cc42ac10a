# tra_add_netns_test (name MODE full|loopback|loopback-or-here COMMAND command [argument...]
#                     [LABELS label...] [LOCK resource] [TIMEOUT seconds])
#
# A test whose command runs in a private network namespace of its own, made by
# tests/support/run-in-netns.sh (MODE: see there). Where no namespace can be made the runner
# says "run-in-netns: SKIPPED: <reason>" and exits 77, and CTest reports the test as skipped,
# never as passed (loopback-or-here runs the command on the machine's network instead). The command's own status decides otherwise.
# A command that also needs a small disk of its own (tests/support/run-on-small-disk.sh) is
# skipped the same way where that one cannot be made.
set (TRA_NETNS_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../tests/support/run-in-netns.sh)
get_filename_component (TRA_NETNS_RUNNER ${TRA_NETNS_RUNNER} ABSOLUTE)

function (tra_add_netns_test name)
    cmake_parse_arguments (ARG "" "MODE;LOCK;TIMEOUT" "COMMAND;LABELS" ${ARGN})

    if (NOT ARG_MODE MATCHES "^(full|loopback|loopback-or-here)$")
        message (FATAL_ERROR "tra_add_netns_test (${name}): MODE must be full, loopback or loopback-or-here")
    endif()

    tra_add_runner_test (${name} ${TRA_NETNS_RUNNER} "run-in-netns: SKIPPED:;run-on-small-disk: SKIPPED:" "${ARG_LABELS}"
                         "${ARG_LOCK}" "${ARG_TIMEOUT}" ${ARG_MODE} ${ARG_COMMAND})
endfunction()
