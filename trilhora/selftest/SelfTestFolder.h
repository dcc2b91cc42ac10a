// The self-test's temporary folder: a fresh private one for every run (the fixed shared name
// of earlier versions could be replaced by a link, or emptied under another run).
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** A new folder "trilhora-selftest-XXXXXX" in the system's temporary folder, readable by its
    owner only (mode 0700); a non-existent File when it cannot be made. */
juce::File createSelfTestFolder();

/** The same with another name: "<prefix>-XXXXXX", mode 0700, in the system's temporary folder. */
juce::File createPrivateTempFolder (const juce::String& prefix);

/** Deletes the folder with what is in it, following no link inside it (a link goes, not what
    it points at). */
bool removeSelfTestFolder (const juce::File& folder);

} // namespace tra
