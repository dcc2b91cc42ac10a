/*
    Whether two stored paths name the same file on disk, and whether a file lies inside a folder,
    however the paths are written: doubled separators, "." and "..", symbolic links.

    The library keeps the path text as the user's files gave it, so two songs (or two sub-tracks)
    may name one file with different texts: compare through these, never by text. Any thread;
    they only ask the file system.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** The path in its one real form: links followed, "..", "." and doubled separators gone. A path
    that does not exist is normalised as far as its existing part allows. */
juce::String resolvedPath (const juce::String& path);

/** True when both paths name one file: the same file on disk when both exist, else the same
    resolved path. Empty paths name nothing. */
bool isSameFile (const juce::String& a, const juce::String& b);

/** True when the file's resolved path lies inside the folder's resolved path, at any depth. */
bool isInsideFolder (const juce::String& path, const juce::File& folder);

} // namespace tra
