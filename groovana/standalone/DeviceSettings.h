#pragma once

// The standalone program's per-user settings file "dispositivo.settings" (XML), beside the drum
// machine's "configuracao.json" and "maquina.json" in the configuration folder. The framework's
// standalone holder keeps the audio device setup in it ("audioSetup", "shouldMuteInput"); at the
// first start the device setup saved by the drum machine in "configuracao.json" is copied in once.
// Includes: juce_data_structures. Threads: message thread.

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace groovana
{

/** The options of "dispositivo.settings" (per user, saved 3 s after a change, XML). */
juce::PropertiesFile::Options deviceSettingsOptions();

/** configFolder()/dispositivo.settings */
juce::File deviceSettingsFile();

/** Opens the settings file; when it has no "audioSetup" yet, copies the device setup of
    "configuracao.json" into it (a missing or unusable one copies nothing). True when the settings
    now hold "audioSetup". */
bool createSettingsFile (std::unique_ptr<juce::PropertiesFile>& settings);

} // namespace groovana
