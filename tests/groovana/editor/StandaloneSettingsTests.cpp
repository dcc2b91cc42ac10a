// The standalone program's "dispositivo.settings": beside the drum machine's other settings, and
// the device setup of "configuracao.json" copied in once.
#include "groovana/plugin/PluginTestSupport.h"

#include "groovana/engine/MachineSettings.h"
#include "groovana/engine/PresetState.h"
#include "groovana/standalone/DeviceSettings.h"

#include <gtest/gtest.h>

using namespace groovana;

namespace
{
/** A last session as the drum machine keeps it, with the device setup it names. */
void writeLastSessionDevice (const juce::String& deviceXml)
{
    // A default preset is written first to get a complete, valid file; then only its "audioDevice"
    // property is replaced.
    PresetState state;
    lastSessionFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (writePresetFile (state, lastSessionFile()));

    auto document = juce::JSON::parse (lastSessionFile());
    ASSERT_NE (document.getDynamicObject(), nullptr);
    // The dynamic object is shared with the document, not a copy, so this change is part of the
    // text written next.
    document.getDynamicObject()->setProperty ("audioDevice", deviceXml);
    ASSERT_TRUE (lastSessionFile().replaceWithText (juce::JSON::toString (document)));

    // Reading the file back proves that the text arrives unchanged, even when it is not XML.
    PresetState read;
    ASSERT_TRUE (readPresetFile (lastSessionFile(), read));
    ASSERT_EQ (read.audioDevice, deviceXml);
}

juce::String storedSetup (juce::PropertiesFile& settings)
{
    auto xml = settings.getXmlValue ("audioSetup");
    return xml != nullptr ? xml->getStringAttribute ("audioOutputDeviceName") : juce::String ("<none>");
}
} // namespace

TEST (GroovanaStandaloneSettings, LiesBesideTheLastSessionAndCopiesItsDeviceOnce)
{
    // Must come before any path is asked for, since the settings are expected inside this home.
    test::TempHome home;
    EXPECT_EQ (deviceSettingsFile(), lastSessionFile().getSiblingFile ("dispositivo.settings"));
    EXPECT_EQ (deviceSettingsFile().getParentDirectory(), home.groovanaConfig());

    writeLastSessionDevice (R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Placa A"/>)");
    {
        std::unique_ptr<juce::PropertiesFile> settings;
        EXPECT_TRUE (createSettingsFile (settings));
        EXPECT_EQ (storedSetup (*settings), "Placa A");
        // The setup has to be on disk before the second start below can find it.
        EXPECT_TRUE (settings->saveIfNeeded());
    }

    auto xml = juce::parseXML (deviceSettingsFile());
    ASSERT_NE (xml, nullptr) << "stored as XML";

    // Later starts keep their own setup, whatever the last session says.
    writeLastSessionDevice (R"(<DEVICESETUP deviceType="ALSA" audioOutputDeviceName="Placa B"/>)");
    std::unique_ptr<juce::PropertiesFile> again;
    // True again although nothing is copied this time: the stored "Placa A" stays and "Placa B" is
    // ignored.
    EXPECT_TRUE (createSettingsFile (again));
    EXPECT_EQ (storedSetup (*again), "Placa A");
}

TEST (GroovanaStandaloneSettings, NothingUsableToCopyLeavesNoSetup)
{
    // An empty setup, a text that is not XML, and null for a last session file that is itself not
    // valid JSON.
    const char* const devices[] = { "", "isto não é XML <", nullptr };

    for (const auto* device : devices)
    {
        // A new home for each pass, so no settings file is carried over from the one before.
        test::TempHome home;
        if (device != nullptr)
            writeLastSessionDevice (juce::String::fromUTF8 (device));
        else
        {
            lastSessionFile().getParentDirectory().createDirectory();
            lastSessionFile().replaceWithText ("{ quebrado");
        }

        std::unique_ptr<juce::PropertiesFile> settings;
        // Even when the result is false the settings object is expected to exist, as the next line
        // looks into it.
        EXPECT_FALSE (createSettingsFile (settings)) << (device != nullptr ? device : "broken file");
        EXPECT_FALSE (settings->containsKey ("audioSetup"));
    }
}
