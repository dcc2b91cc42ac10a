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

    if (::mkdtemp (pattern.data()) == nullptr)
        return {};

    return juce::File (juce::String::fromUTF8 (pattern.c_str()));
}

SelfTestUserFolders::SelfTestUserFolders (const juce::File& runFolder) :
    hadDrumMachineHome (std::getenv (drumMachineHomeVariable) != nullptr),
    previousDrumMachineHome (juce::SystemStats::getEnvironmentVariable (drumMachineHomeVariable, {})),
    previousVsFolder (currentVsFolderOverride)
{
    const auto home = runFolder.getChildFile ("groovana-home");
    home.createDirectory();
    ::setenv (drumMachineHomeVariable, home.getFullPathName().toRawUTF8(), 1);
    currentVsFolderOverride = runFolder.getChildFile ("Meus VS").getFullPathName();
}

SelfTestUserFolders::~SelfTestUserFolders()
{
    if (hadDrumMachineHome)
        ::setenv (drumMachineHomeVariable, previousDrumMachineHome.toRawUTF8(), 1);
    else
        ::unsetenv (drumMachineHomeVariable);

    currentVsFolderOverride = previousVsFolder;
}

bool removeSelfTestFolder (const juce::File& folder)
{
    if (! folder.isDirectory() || folder.isSymbolicLink())
        return false;

    return folder.deleteRecursively (false);
}

} // namespace tra
