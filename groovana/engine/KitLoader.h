#pragma once

// Builds the Kit of a selection from the audio folder: kit.json layers, else the first file of
// each piece folder, then the percussion and effect pads. Runs on the kit thread.
// Includes: juce_core, juce_audio_formats (through SampleLayer). Threads: any but audio.

#include "groovana/engine/AudioFolder.h"
#include "groovana/engine/Kit.h"

namespace groovana
{

/** The group's 12 pads (1 percussion, 2 effects) take the folder's first 12 files in order;
    each gets the file's display name (or "Vazio") and its layer when it loads. */
void loadFolderIntoPieces (Kit& kit, int group, const juce::File& folder);

/** The complete kit of a selection. error gets the last problem (bad kit.json, unreadable file of
    kit.json); the kit is returned even when pieces are empty. */
Kit::Ptr loadKitForSelection (const KitSelection& selection, juce::String& error);

/** Label of a percussion or effect pad with no sound. */
juce::String emptyPadLabel();

} // namespace groovana
