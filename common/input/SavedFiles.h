// What a save leaves behind and what it must do before a temporary file takes a file's place.
// Saves write ".<name>_temp<hex><ext>" beside the file (juce::TemporaryFile, hidden) and rename
// it over the file; a crash between the two leaves the temporary file, which nothing reads.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** Pushes the file's written bytes to the disk (fsync), so that a rename over the old file
    never leaves an empty or partial file after a power cut. */
void syncFileToDisk (const juce::File& file);

/** Replaces the file with the bytes as a save does (a hidden temporary file beside it, pushed to
    the disk, then renamed over the file), the temporary readable and writable by its owner only
    from the moment it is made (mode 0600 where the system has modes): nobody else can open it
    at any point, and the file keeps that mode. False, with the file as it was, on any failure. */
bool replaceFileOwnerOnly (const juce::File& file, const juce::MemoryBlock& bytes);

/** True when the name is one that juce::TemporaryFile gives, hidden, to a save of a file with
    that extension: "." + base + "_temp" + hex digits (+ " (n)") + extension. With a base given,
    only temporaries of the file of that base name count. */
bool isSaveTemporaryName (const juce::String& fileName, const juce::String& extension, const juce::String& base = {});

/** Deletes the save temporaries (of the base name, or of any file with the extension) in the
    folder that were last written more than minimumAgeMs ago: a younger one may be another
    program's save under way. Returns how many went. */
int removeStaleSaveTemporaries (const juce::File& folder, const juce::String& extension, const juce::String& base = {}, juce::int64 minimumAgeMs = 60000);

/** Copies a file that could not be read beside itself, as "<name>.corrupt-<YYYYMMDD-HHMMSS>"
    (with "-2", "-3"... when that name is taken), so that no later save can destroy what the user
    had in it. Returns the copy, or juce::File() when it could not be made. */
juce::File keepCopyAside (const juce::File& file);

} // namespace common
