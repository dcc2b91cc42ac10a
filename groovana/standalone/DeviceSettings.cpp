#include "groovana/standalone/DeviceSettings.h"

#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"

namespace groovana
{

namespace
{
const char* const audioSetupKey = "audioSetup";
}

juce::PropertiesFile::Options deviceSettingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "dispositivo";
    options.filenameSuffix = ".settings";
    options.folderName = "Groovana";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

juce::File deviceSettingsFile()
{
    return configFolder().getChildFile ("dispositivo.settings");
}

bool createSettingsFile (std::unique_ptr<juce::PropertiesFile>& settings)
{
    // The file's place is given explicitly: the framework's own default on this system would be a
    // folder of its own in the home folder, away from the drum machine's other settings.
    settings = std::make_unique<juce::PropertiesFile> (deviceSettingsFile(), deviceSettingsOptions());

    if (! settings->containsKey (audioSetupKey))
    {
        PresetState state;
        if (readPresetFile (lastSessionFile(), state) && state.audioDevice.isNotEmpty())
            if (auto xml = juce::parseXML (state.audioDevice))
                settings->setValue (audioSetupKey, xml.get());
    }

    return settings->containsKey (audioSetupKey);
}

} // namespace groovana
