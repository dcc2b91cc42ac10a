/*
    The file a stored path names, whether two stored paths name the same file on disk, and
    whether a file lies inside a folder, however the paths are written: the home folder as "~",
    doubled or trailing separators, "." and "..", symbolic links.

    The library keeps the path text as the user's files gave it, so two songs (or two sub-tracks)
    may name one file with different texts: compare through these, never by text. Every reader of
    a stored path opens it through storedPathFile, and the comparisons start from it, so what they
    decide is about the file the readers open. Any thread; they only ask the file system.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** The file a stored path names, as the framework's file type reads the text: an absolute path
    or one starting with "~" (the home folder, or "~name" another user's), "." and ".." taken off
    the text, doubled and trailing separators gone. Any other text (relative or empty) names no
    file: the result is juce::File(). */
juce::File storedPathFile (const juce::String& path);

/** The stored path in its one real form: the file of storedPathFile with its links followed. A
    path that does not exist is resolved as far as its existing part allows; one that names no
    file gives an empty text. */
juce::String resolvedPath (const juce::String& path);

/** True when both paths name one file: the same text, the same file on disk when both exist,
    else the same resolved path. Empty paths, and paths that name no file, name nothing. */
bool isSameFile (const juce::String& a, const juce::String& b);

/** True when the file's resolved path lies inside the folder's resolved path, at any depth. */
bool isInsideFolder (const juce::String& path, const juce::File& folder);

} // namespace tra
