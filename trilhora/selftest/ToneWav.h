// The synthetic audio of the batch modes: a stereo sine tone at a steady level, or with a slow,
// uneven swell that makes overviews look like music. Plain function, any thread.
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** Writes seconds x 44100 frames (truncated) of a sine of frequencyHz, both channels equal,
    as a 16-bit 44100 Hz stereo WAV; level 0.5, or with modulated an envelope between 0.25 and
    0.75. Replaces an existing file; the folder must exist. True when the whole file was written. */
bool writeToneWav (const juce::File& file, double seconds, double frequencyHz, bool modulated);

} // namespace tra
