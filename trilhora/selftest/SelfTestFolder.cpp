/*
 * Makes a private temporary folder, points the user-folder settings into it while guard objects
 * live, and deletes it on request. Each guard saves the old value when built and restores it when
 * destroyed, so overlapping guards must end in reverse order of creation.
 */
#include "trilhora/selftest/SelfTestFolder.h"

#include "trilhora/model/Library.h"

#include <cstdlib>
#include <string>

namespace tra
{

juce::File createSelfTestFolder()
{
    return createPrivateTempFolder ("trilhora-selftest");
}

juce::File createPrivateTempFolder (const juce::String& prefix)
{
    // mkdtemp makes a name nobody has and the folder with mode 0700, in one step.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    // mkdtemp writes the chosen name over the X's in pattern itself, hence the mutable string.
    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

// A variable set to nothing and an unset one both read as empty text, so hadHome tells the
// destructor which to restore.
DrumMachineHomeOverride::DrumMachineHomeOverride (const juce::File& home) :
    hadHome (std::getenv (variable) != nullptr),
    previousHome (juce::SystemStats::getEnvironmentVariable (variable, {}))
{
    home.createDirectory();
    ::setenv (variable, home.getFullPathName().toRawUTF8(), 1);
}

DrumMachineHomeOverride::~DrumMachineHomeOverride()
{
    if (hadHome)
        ::setenv (variable, previousHome.toRawUTF8(), 1);
    else
        ::unsetenv (variable);
}

SelfTestUserFolders::SelfTestUserFolders (const juce::File& runFolder) :
    drumMachineHome (runFolder.getChildFile ("groovana-home")),
    previousVsFolder (currentVsFolderOverride)
{
    currentVsFolderOverride = runFolder.getChildFile ("Meus VS").getFullPathName();
}

// The VS folder goes back first; drumMachineHome, a member, restores its variable after this body.
SelfTestUserFolders::~SelfTestUserFolders()
{
    currentVsFolderOverride = previousVsFolder;
}

bool removeSelfTestFolder (const juce::File& folder)
{
    // isDirectory follows links, so a link to a folder needs its own test to be refused.
    if (! folder.isDirectory() || folder.isSymbolicLink())
        return false;

    return folder.deleteRecursively (false);
}

} // namespace tra
