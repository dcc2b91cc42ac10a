#include "TestSupport.h"
#include "common/input/SavedFiles.h"

#include <gtest/gtest.h>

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
