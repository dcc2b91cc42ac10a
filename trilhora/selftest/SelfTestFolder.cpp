#include "trilhora/selftest/SelfTestFolder.h"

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

bool removeSelfTestFolder (const juce::File& folder)
{
    if (! folder.isDirectory() || folder.isSymbolicLink())
        return false;

    return folder.deleteRecursively (false);
}

} // namespace tra
