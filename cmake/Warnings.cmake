# Warning flags for our own targets only; JUCE's sources never see -Werror.
add_library (tra_warnings INTERFACE)
target_link_libraries (tra_warnings INTERFACE juce::juce_recommended_warning_flags)
# The same set under JUCE 7 and 8: JUCE 8's recommended flags add -Wfloat-equal and
# -Wmissing-field-initializers, so both are on here too.
target_compile_options (tra_warnings INTERFACE -Wall -Wextra -Wfloat-equal -Wmissing-field-initializers)

if (TRA_WERROR)
    target_compile_options (tra_warnings INTERFACE -Werror)
endif()

# tra_add_library (name SOURCES... [LINKS ...]): one static library for one code folder.
function (tra_add_library name)
    cmake_parse_arguments (ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library (${name} STATIC ${ARG_SOURCES})
    target_include_directories (${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries (${name} PUBLIC juce_shared ${ARG_LINKS} PRIVATE tra_warnings)
endfunction()
