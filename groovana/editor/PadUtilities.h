#pragma once

// Small helpers of the pad editor's sample lists: how a sample file is named in a list, and the
// folders offered beside a pad's sample folder.
// Includes: juce_core. Threads: message thread (they read the file system).

#include <juce_core/juce_core.h>

namespace groovana
{

/** The file's path relative to the folder ("../" steps when it lies outside), without its last
    extension, with "/" between folders: "Caixa/forte 1" for folder/Caixa/forte 1.wav. */
juce::String sampleDisplayName (const juce::File& file, const juce::File& folder);

/** The folders directly inside the folder's parent, the folder itself included, in natural name
    order; the root (its own parent) gives itself alone; a folder that does not exist, nothing. */
juce::Array<juce::File> siblingFolders (const juce::File& folder);

} // namespace groovana
