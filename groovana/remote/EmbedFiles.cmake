# Writes a C++ source holding files as byte arrays: cmake -DOUT=<file.cpp> -DNAMESPACE=<ns>
# -DENTRIES="symbol=path;symbol=path" -P EmbedFiles.cmake. Each symbol becomes
# `const unsigned char symbol[]` and `const size_t symbolSize` in the namespace.
set (text "// Made by EmbedFiles.cmake from the files named below; do not edit.\n#include <cstddef>\n\nnamespace ${NAMESPACE}\n{\n")

foreach (entry IN LISTS ENTRIES)
    string (REPLACE "=" ";" parts "${entry}")
    list (GET parts 0 symbol)
    list (GET parts 1 path)
    file (READ "${path}" hex HEX)
    string (LENGTH "${hex}" hexLength)
    math (EXPR size "${hexLength} / 2")
    string (REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string (REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n    " bytes "${bytes}")
    get_filename_component (fileName "${path}" NAME)
    string (APPEND text "\n// ${fileName}\nextern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}Size;\n"
                        "const unsigned char ${symbol}[] = {\n    ${bytes}0x00 };\n"
                        "const std::size_t ${symbol}Size = ${size};\n")
endforeach()

string (APPEND text "\n} // namespace ${NAMESPACE}\n")
file (WRITE "${OUT}.tmp" "${text}")
file (COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file (REMOVE "${OUT}.tmp")
