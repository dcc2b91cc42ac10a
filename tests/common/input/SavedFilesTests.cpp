#include "TestSupport.h"
#include "common/input/OwnerOnlySettings.h"
#include "common/input/SavedFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST (SavedFiles, NamesOfSaveTemporaries)
{
    // Names as juce::TemporaryFile makes them for "library.json" and "Meu ritmo.groovana".
    struct Case
    {
        const char* name;
        const char* extension;
        const char* base;
        bool temporary;
    };
    const Case cases[] = {
        { ".library_temp1f2e3d4c.json", ".json", "library", true },
        { ".library_temp1f2e3d4c (2).json", ".json", "library", true },
        { ".library_temp1f2e3d4c.json", ".json", "", true },
        { ".Meu ritmo_tempABCDEF01.groovana", ".groovana", "", true },
        { ".maquina_temp9.json", ".json", "library", false }, // another file's
        { "library_temp1f2e3d4c.json", ".json", "", false },  // not hidden
        { ".library_temp.json", ".json", "", false },         // no digits
        { ".library_tempxyz.json", ".json", "", false },
        { ".library_temp12 (a).json", ".json", "", false },
        { ".library_temp12.json.bak", ".json", "", false },
        { "._temp12.json", ".json", "", false }, // no base name
        { ".library.json", ".json", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (common::isSaveTemporaryName (c.name, c.extension, c.base), c.temporary) << c.name;
}

TEST (SavedFiles, StaleTemporariesGoAndEverythingElseStays)
{
    tra::test::TempFolder temp;
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    const auto make = [&] (const char* name, bool stale)
    {
        const auto file = temp / name;
        file.replaceWithText ("x");

        if (stale)
            file.setLastModificationTime (old);

        return file;
    };

    const auto crashed = make (".library_temp00c0ffee.json", true);
    const auto crashedAgain = make (".library_temp00c0ffee (1).json", true);
    const auto underWay = make (".library_temp12345678.json", false);
    const auto library = make ("library.json", true);
    const auto other = make (".notes_temp1234.json", true);

    EXPECT_EQ (common::removeStaleSaveTemporaries (temp.folder, ".json", "library"), 2);
    EXPECT_FALSE (crashed.exists());
    EXPECT_FALSE (crashedAgain.exists());
    EXPECT_TRUE (underWay.exists());
    EXPECT_TRUE (library.exists());
    EXPECT_TRUE (other.exists());

    EXPECT_EQ (common::removeStaleSaveTemporaries (temp.folder, ".json"), 1);
    EXPECT_FALSE (other.exists());
    EXPECT_EQ (common::removeStaleSaveTemporaries (temp / "missing", ".json"), 0);
}

namespace
{
juce::uint32 modeOf (const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::uint32) (info.st_mode & 0777) : 0u;
}
} // namespace

TEST (SavedFiles, SettingsSavesStayTheOwnersAlone)
{
    // The access codes' file under the usual umask, over an older file anyone may read: the
    // immediate save and the delayed one both leave a file of mode 0600 that the framework
    // reads back as it was written, an XML value (the device setup) among the values.
    tra::test::TempFolder temp;
    const auto previousMask = ::umask (022);
    juce::PropertiesFile::Options options;
    options.applicationName = "TRILHORA";
    options.filenameSuffix = ".settings";
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    const auto file = temp / "TRILHORA.settings";
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES/>\n");
    ASSERT_EQ (modeOf (file), 0644u);

    {
        juce::PropertiesFile settings (file, common::withoutOwnDelayedSave (options));
        settings.setValue ("remoteKey", "segredo-do-palco");
        settings.setValue ("audioDevice", juce::parseXML ("<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"s&#225;ida\"/>").get());
        EXPECT_TRUE (common::saveSettingsOwnerOnly (settings));
        EXPECT_FALSE (settings.needsToBeSaved());
        EXPECT_EQ (modeOf (file), 0600u);

        common::OwnerOnlySettingsSaver saver (settings, 50);
        settings.setValue ("uiScale", 75);
        EXPECT_TRUE (tra::test::pumpUntil ([&]
                                           { return ! settings.needsToBeSaved(); }));
        EXPECT_EQ (modeOf (file), 0600u);
        EXPECT_TRUE (file.loadFileAsString().contains ("uiScale"));

        settings.setValue ("clickVolume", 0.5); // pending when the saver goes: saved then
    }

    EXPECT_EQ (modeOf (file), 0600u);
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFiles), 1); // no temporary left

    juce::PropertiesFile reread (file, options);
    EXPECT_EQ (reread.getValue ("remoteKey"), "segredo-do-palco");
    EXPECT_EQ (reread.getIntValue ("uiScale"), 75);
    EXPECT_EQ (reread.getDoubleValue ("clickVolume"), 0.5);
    const auto device = reread.getXmlValue ("audioDevice");
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("audioOutputDeviceName"), juce::String::fromUTF8 (u8"sáida"));
    EXPECT_EQ (reread.getFile().loadFileAsString(), [&]
               {
        juce::PropertiesFile framework (temp / "framework.settings", options);
        for (const auto& key : reread.getAllProperties().getAllKeys())
            framework.setValue (key, reread.getValue (key));
        framework.save();
        return framework.getFile().loadFileAsString(); }())
        << "the framework's own form";

    ::umask (previousMask);
}
