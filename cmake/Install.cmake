# cmake --install: Trilhora with its plug-in checker (lib/trilhora), the standalone Groovana with its factory presets beside it, the
# Groovana.vst3 bundle in the VST3 folder of the prefix (~/.vst3 for a prefix inside the home
# folder, <prefix>/lib/vst3 otherwise), the two .desktop files and the hicolor icons the build drew.
if (NOT TARGET Trilhora OR NOT TARGET Groovana_Standalone OR NOT TARGET Groovana_VST3)
    return()
endif()

include (GNUInstallDirs)

install (TARGETS Trilhora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The child that tries a VST3 bundle before Trilhora loads it (PluginCheck.h looks for it there).
install (TARGETS trilhora-plugin-check RUNTIME DESTINATION lib/trilhora)
install (PROGRAMS $<TARGET_FILE:Groovana_Standalone> DESTINATION lib/groovana)
install (DIRECTORY $<TARGET_FILE_DIR:Groovana_Standalone>/Presets DESTINATION lib/groovana)
install (DIRECTORY ${CMAKE_BINARY_DIR}/desktop/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The plug-in module sits in Groovana.vst3/Contents/<architecture>/.
install (CODE "get_filename_component (traGroovanaBundle \"$<TARGET_FILE_DIR:Groovana_VST3>/../..\" ABSOLUTE)
set (traDesktopTemplates \"${CMAKE_SOURCE_DIR}/packaging/linux\")
set (traBinDir \"${CMAKE_INSTALL_BINDIR}\")
set (traDataDir \"${CMAKE_INSTALL_DATADIR}\")")

install (CODE [=[
    set (prefix "${CMAKE_INSTALL_PREFIX}")
    get_filename_component (prefix "${prefix}" ABSOLUTE)
    set (home "$ENV{HOME}")

    if (home AND (prefix STREQUAL home OR prefix MATCHES "^${home}/"))
        set (vst3Folder "${home}/.vst3")
    else()
        set (vst3Folder "${prefix}/lib/vst3")
    endif()

    message (STATUS "Installing: Groovana.vst3 -> $ENV{DESTDIR}${vst3Folder}")
    file (REMOVE_RECURSE "$ENV{DESTDIR}${vst3Folder}/Groovana.vst3")
    # file (INSTALL) puts DESTDIR in front by itself.
    file (INSTALL DESTINATION "${vst3Folder}" TYPE DIRECTORY FILES "${traGroovanaBundle}" USE_SOURCE_PERMISSIONS)

    # The standalone program lives beside its presets; the command in bin points at it.
    file (MAKE_DIRECTORY "$ENV{DESTDIR}${prefix}/${traBinDir}")
    file (CREATE_LINK "../lib/groovana/Groovana" "$ENV{DESTDIR}${prefix}/${traBinDir}/Groovana" SYMBOLIC)

    set (TRILHORA_EXEC "${prefix}/${traBinDir}/Trilhora")
    set (GROOVANA_EXEC "${prefix}/lib/groovana/Groovana")
    foreach (program trilhora groovana)
        set (desktopFile "$ENV{DESTDIR}${prefix}/${traDataDir}/applications/${program}.desktop")
        message (STATUS "Installing: ${desktopFile}")
        configure_file ("${traDesktopTemplates}/${program}.desktop.in" "${desktopFile}" @ONLY)
    endforeach()
]=])
