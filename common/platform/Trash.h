// Moving files and folders to the desktop's trash, shared by both programs. Backed by GIO on
// Linux (the desktop's own trash rules, .trashinfo included, on a fresh account too) and by
// JUCE elsewhere. Message thread or worker threads.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** Moves the file or folder to the trash; false (and nothing moved) when that is not possible. */
bool moveToTrash (const juce::File& file);

} // namespace common
