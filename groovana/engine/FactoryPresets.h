#pragma once

// Ready-made presets shipped in a "Presets" folder beside the program module, copied once each
// into the user's presets folder; the names already handled are kept in
// "presets-de-fabrica.txt" in the configuration folder, so a deleted or edited copy is never
// restored or overwritten.
// Includes: juce_core only. Threads: the thread that creates the processor (message thread).

#include <juce_core/juce_core.h>

namespace groovana
{

/** "Presets" beside the running module (the plug-in's shared object or the program). */
juce::File factoryPresetsSource();

/** configFolder/presets-de-fabrica.txt */
juce::File installedFactoryPresetsList();

/** Copies the factory presets not yet handled into presetsFolder() and records them. */
void installFactoryPresets();

/** The same with explicit folders and list file. */
void installFactoryPresets (const juce::File& source, const juce::File& destination, const juce::File& installedList);

} // namespace groovana
