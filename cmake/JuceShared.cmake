# The JUCE modules compile exactly once, into juce_shared. Everything of ours links it;
# its definitions and include folders travel with it, its objects do not get compiled again.
find_package (PkgConfig REQUIRED)
pkg_check_modules (TRA_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg zlib libpng libjpeg)
pkg_check_modules (TRA_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules (TRA_ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules (TRA_JACK REQUIRED IMPORTED_TARGET jack)

add_library (juce_shared STATIC)

target_link_libraries (juce_shared
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_cryptography
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        PkgConfig::TRA_CODECS
        PkgConfig::TRA_FREETYPE
        PkgConfig::TRA_ALSA
        PkgConfig::TRA_JACK)

target_compile_definitions (juce_shared
    PUBLIC
        JUCE_USE_CURL=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_MP3AUDIOFORMAT=1
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_PLUGINHOST_VST3=1
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
        JUCE_MODAL_LOOPS_PERMITTED=1
    INTERFACE
        $<TARGET_PROPERTY:juce_shared,COMPILE_DEFINITIONS>)

target_include_directories (juce_shared SYSTEM INTERFACE $<TARGET_PROPERTY:juce_shared,INCLUDE_DIRECTORIES>)

find_package (Threads REQUIRED)
target_link_libraries (juce_shared PUBLIC Threads::Threads ${CMAKE_DL_LIBS})

# JACK patchbays show the client's name: each program sets its own at start-up (common/platform/
# JackClientName.h). Only the audio-devices module sees the hook, so nothing else recompiles.
get_target_property (tra_audio_device_sources juce::juce_audio_devices INTERFACE_SOURCES)
list (FILTER tra_audio_device_sources INCLUDE REGEX "juce_audio_devices\\.cpp$")
message (STATUS "JACK client name hook on: ${tra_audio_device_sources}")
set_source_files_properties (${tra_audio_device_sources} PROPERTIES
    COMPILE_OPTIONS "-include;${CMAKE_SOURCE_DIR}/common/platform/JackClientName.h"
    COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=::common::jackClientName()")
target_sources (juce_shared PRIVATE ${CMAKE_SOURCE_DIR}/common/platform/JackClientName.cpp)
