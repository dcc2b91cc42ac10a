# tra_add_small_disk_test (name SIZE size COMMAND command [argument...]
#                          [LABELS label...] [LOCK resource] [TIMEOUT seconds])
#
# A test whose command runs with a small disk of its own: a tmpfs of SIZE in a private mount
# namespace, made by tests/support/run-on-small-disk.sh, its folder in TRA_SMALL_DISK. Where none
# can be made the runner says "run-on-small-disk: SKIPPED: <reason>" and exits 77, and CTest
# reports the test as skipped, never as passed. The command's own status decides otherwise.
set (TRA_SMALL_DISK_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../tests/support/run-on-small-disk.sh)
get_filename_component (TRA_SMALL_DISK_RUNNER ${TRA_SMALL_DISK_RUNNER} ABSOLUTE)

function (tra_add_small_disk_test name)
    cmake_parse_arguments (ARG "" "SIZE;LOCK;TIMEOUT" "COMMAND;LABELS" ${ARGN})

    if (NOT ARG_SIZE)
        message (FATAL_ERROR "tra_add_small_disk_test (${name}): SIZE is needed (as tmpfs takes it: 512k, 4m)")
    endif()

    tra_add_runner_test (${name} ${TRA_SMALL_DISK_RUNNER} "run-on-small-disk: SKIPPED:" "${ARG_LABELS}" "${ARG_LOCK}" "${ARG_TIMEOUT}"
                         ${ARG_SIZE} ${ARG_COMMAND})
endfunction()
