# tra_add_netns_test (name MODE full|loopback COMMAND command [argument...]
#                     [LABELS label...] [LOCK resource] [TIMEOUT seconds])
#
# A test whose command runs in a private network namespace of its own, made by
# tests/support/run-in-netns.sh (MODE: see there). Where no namespace can be made the runner
# says "run-in-netns: SKIPPED: <reason>" and exits 77, and CTest reports the test as skipped,
# never as passed. The command's own status decides otherwise.
set (TRA_NETNS_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../tests/support/run-in-netns.sh)
get_filename_component (TRA_NETNS_RUNNER ${TRA_NETNS_RUNNER} ABSOLUTE)

function (tra_add_netns_test name)
    cmake_parse_arguments (ARG "" "MODE;LOCK;TIMEOUT" "COMMAND;LABELS" ${ARGN})

    if (NOT ARG_MODE MATCHES "^(full|loopback)$")
        message (FATAL_ERROR "tra_add_netns_test (${name}): MODE must be full or loopback")
    endif()

    add_test (NAME ${name} COMMAND bash ${TRA_NETNS_RUNNER} ${ARG_MODE} ${ARG_COMMAND})

    set (props SKIP_RETURN_CODE 77
               SKIP_REGULAR_EXPRESSION "run-in-netns: SKIPPED:"
               ENVIRONMENT "TRA_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-artifacts")
    if (ARG_LABELS)
        list (APPEND props LABELS "${ARG_LABELS}")
    endif()
    if (ARG_LOCK)
        list (APPEND props RESOURCE_LOCK "${ARG_LOCK}")
    endif()
    if (ARG_TIMEOUT)
        list (APPEND props TIMEOUT "${ARG_TIMEOUT}")
    endif()
    set_tests_properties (${name} PROPERTIES ${props})
endfunction()
