# ccache when present. JUCE's core uses __DATE__/__TIME__, and a fresh clone sits in another
# folder, so paths are hashed relative to the source tree.
find_program (TRA_CCACHE ccache)

if (TRA_CCACHE)
    set (launcher env
         CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
         CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}
         CCACHE_NOHASHDIR=true
         ${TRA_CCACHE})
    set (CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
