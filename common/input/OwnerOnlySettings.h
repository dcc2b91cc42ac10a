/*
    Saves of a settings file that only its owner may read (Trilhora's holds the phone remote's
    access codes). The framework's properties file writes every save into a new file with the
    default mode (0644 under the usual umask), whatever mode the old file had; these write the
    same XML form through replaceFileOwnerOnly instead, so every rewrite stays mode 0600.

    A store set up with the framework's own delayed save off (withoutOwnDelayedSave) gets it from
    an OwnerOnlySettingsSaver; every other save of the file goes through saveSettingsOwnerOnly.

    Includes: juce_data_structures. Threads: message thread (each save takes the file's lock).
*/
#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace common
{

/** When the settings have unsaved changes, writes them as the framework writes a settings file
    kept as XML (juce::PropertiesFile::storeAsXML, without a process lock), readable by its owner
    only. True when nothing was pending or the file was written. */
bool saveSettingsOwnerOnly (juce::PropertiesFile& settings);

/** The same options with the framework's own delayed save off. */
juce::PropertiesFile::Options withoutOwnDelayedSave (juce::PropertiesFile::Options options);

/** The delayed save of a settings file whose own is off (made with withoutOwnDelayedSave):
    delayMs after its last change the file is saved by saveSettingsOwnerOnly; what is pending
    when this goes is saved then. */
class OwnerOnlySettingsSaver : private juce::ChangeListener, private juce::Timer
{
public:
    OwnerOnlySettingsSaver (juce::PropertiesFile& settings, int delayMs);
    ~OwnerOnlySettingsSaver() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::PropertiesFile& settings;
    const int delayMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnerOnlySettingsSaver)
};

} // namespace common
