# Test executables: GoogleTest with a main that starts JUCE's message manager.
add_library (tra_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/TestMain.cpp)
target_link_libraries (tra_test_main PUBLIC juce_shared GTest::gtest GTest::gmock PRIVATE tra_warnings)
target_include_directories (tra_test_main PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)

# The properties every test of ours has: where it writes what it shows, its labels, its lock.
function (tra_common_test_properties out labels lock)
    set (props ENVIRONMENT "TRA_TEST_OUTPUT_DIR=${CMAKE_BINARY_DIR}/test-artifacts")
    if (labels)
        list (APPEND props LABELS "${labels}")
    endif()
    if (lock)
        list (APPEND props RESOURCE_LOCK "${lock}")
    endif()
    set (${out} "${props}" PARENT_SCOPE)
endfunction()

# tra_add_test (name SOURCES... LINKS... [LABELS ...] [LOCK resource] [OWN_DISPLAY] [ALONE]
#               [NETNS mode NETNS_TEST test-name] [SMALL_DISK size SMALL_DISK_TEST test-name]):
# one test executable whose cases CTest runs one by one (in parallel where allowed).
# OWN_DISPLAY: each case runs on an X display of its own (tests/support/with-display.sh), for
# cases that need the desktop's keyboard focus, which a window of another test running at the same
# time on a shared display can take away.
# ALONE: each case runs while no other test does, for cases that time the program under a load
# they make themselves, which the rest of the suite running beside them would multiply.
function (tra_add_test name)
    cmake_parse_arguments (ARG "OWN_DISPLAY;ALONE" "LOCK;NETNS;NETNS_TEST;SMALL_DISK;SMALL_DISK_TEST" "SOURCES;LINKS;LABELS" ${ARGN})

    # While a suite is being written its list may name files that are not there yet: outside
    # CI that suite waits (with a warning) instead of breaking everybody's configure.
    foreach (source IN LISTS ARG_SOURCES)
        if (NOT IS_ABSOLUTE "${source}")
            set (source "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
        endif()
        if (NOT EXISTS "${source}")
            if ("$ENV{CI}" STREQUAL "true")
                message (FATAL_ERROR "${name}: missing source ${source}")
            endif()
            message (WARNING "${name} skipped: ${source} does not exist yet")
            return()
        endif()
    endforeach()

    add_executable (${name} ${ARG_SOURCES})
    target_link_libraries (${name} PRIVATE tra_test_main ${ARG_LINKS} tra_warnings)
    target_compile_definitions (${name} PRIVATE TRA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

    # NETNS mode: the whole executable is one CTest test (NETNS_TEST names it), run through the
    # network namespace runner (cmake/NetnsTests.cmake) instead of one test per case.
    if (ARG_NETNS)
        tra_add_netns_test (${ARG_NETNS_TEST} MODE ${ARG_NETNS} COMMAND $<TARGET_FILE:${name}>
                            LABELS ${ARG_LABELS} LOCK ${ARG_LOCK})
        return()
    endif()

    # SMALL_DISK mode: the whole executable is one CTest test (SMALL_DISK_TEST names it), run
    # with a tmpfs of that size of its own (cmake/SmallDiskTests.cmake), on a display of its own
    # with OWN_DISPLAY.
    if (ARG_SMALL_DISK)
        set (command $<TARGET_FILE:${name}>)
        if (ARG_OWN_DISPLAY)
            set (command bash ${CMAKE_SOURCE_DIR}/tests/support/with-display.sh ${command})
        endif()
        tra_add_small_disk_test (${ARG_SMALL_DISK_TEST} SIZE ${ARG_SMALL_DISK} COMMAND ${command}
                                 LABELS ${ARG_LABELS} LOCK ${ARG_LOCK} TIMEOUT 600)
        return()
    endif()

    if (ARG_OWN_DISPLAY)
        set_property (TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR bash ${CMAKE_SOURCE_DIR}/tests/support/with-display.sh)
    endif()

    tra_common_test_properties (props "${ARG_LABELS}" "${ARG_LOCK}")
    if (ARG_ALONE)
        list (APPEND props RUN_SERIAL TRUE)
    endif()
    gtest_discover_tests (${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# tra_add_runner_test (name runner markers labels lock timeout [runner argument...]): a test whose
# command goes through a runner script that skips it where it cannot set up what the command
# needs: a line starting with one of the markers (a list) and exit code 77 make CTest report the
# test skipped. The network namespace and small-disk tests are made with it.
function (tra_add_runner_test name runner marker labels lock timeout)
    add_test (NAME ${name} COMMAND bash ${runner} ${ARGN})

    # The labels and the markers go on their own: a list of several cannot travel inside the list
    # of properties.
    tra_common_test_properties (props "" "${lock}")
    list (APPEND props SKIP_RETURN_CODE 77)
    if (timeout)
        list (APPEND props TIMEOUT "${timeout}")
    endif()
    set_tests_properties (${name} PROPERTIES ${props})
    set_tests_properties (${name} PROPERTIES SKIP_REGULAR_EXPRESSION "${marker}")
    if (labels)
        set_tests_properties (${name} PROPERTIES LABELS "${labels}")
    endif()
endfunction()

# Tests that run in a private network namespace (skipped where none can be made).
include (${CMAKE_CURRENT_LIST_DIR}/NetnsTests.cmake)

# Tests that run with a small disk of their own (skipped where none can be made).
include (${CMAKE_CURRENT_LIST_DIR}/SmallDiskTests.cmake)
