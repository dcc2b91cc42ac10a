// The trash layer on a fresh account: the trash folders do not exist yet.
#include "TestSupport.h"
#include "common/platform/Trash.h"

#include <gtest/gtest.h>

TEST (PlatformTrash, MovesFilesAndFoldersWithTheirTrashInfo)
{
    const auto trash = juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})).getChildFile ("Trash");
    ASSERT_FALSE (trash.exists()) << "each test process starts with a fresh home folder";

    // Inside the home folder, so the trash used is the home trash whatever the file systems.
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto loop = home.getChildFile ("Loops/Rock/Meu Loop.ritmo");
    loop.getParentDirectory().createDirectory();
    ASSERT_TRUE (loop.replaceWithText ("{}"));
    const auto folder = home.getChildFile ("Loops/Samba");
    folder.getChildFile ("a.ritmo").create();

    ASSERT_TRUE (common::moveToTrash (loop));
    EXPECT_FALSE (loop.exists());
    EXPECT_TRUE (trash.getChildFile ("files/Meu Loop.ritmo").existsAsFile());
    const auto info = trash.getChildFile ("info/Meu Loop.ritmo.trashinfo");
    ASSERT_TRUE (info.existsAsFile());
    EXPECT_TRUE (info.loadFileAsString().contains ("[Trash Info]"));
    EXPECT_TRUE (info.loadFileAsString().contains ("Path="));

    ASSERT_TRUE (common::moveToTrash (folder));
    EXPECT_TRUE (trash.getChildFile ("files/Samba/a.ritmo").existsAsFile());

    EXPECT_FALSE (common::moveToTrash (home.getChildFile ("missing.ritmo")));
}
