// Drum and instrument parts on disk: Standard MIDI Files (format 1, 960 ticks per quarter note)
// written and read as lists of drums::Event in beats, and the names of successive versions.
// Plain functions, no shared state; call them off the audio thread (they do file I/O).
// Includes: juce_audio_basics, juce_core.
#pragma once

#include "trilhora/audio/DrumEvents.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tra
{

static constexpr int midiTicksPerQuarter = 960;

/** The first free "<base>-midi-v<N>.mid" in the folder (N from 1 to 9999; base "GROOVANA"
    when the name is empty), else a free "<base>-midi.mid" name. */
juce::File nextMidiVersionFile (const juce::File& folder, const juce::String& baseName);

/** Writes the events as a one-track format-1 file with tempo and time signature at tick 0.
    The target is replaced only after a complete write; false (target untouched) on failure. */
bool writeMidiFile (const std::vector<drums::Event>& events, double bpm, int beatsPerBar, int beatUnit, const juce::File& file);

/** The channel-voice events of every track in beats, sorted. On failure the result says why
    in a message for the user; events is then empty. Bytes after the declared chunks (padding,
    further chunks of a RIFF MIDI file) are ignored; a short or missing chunk is a failure. */
juce::Result readMidiPart (const juce::File& file, std::vector<drums::Event>& events);

/** readMidiPart without the reason: empty on any failure. */
std::vector<drums::Event> readMidiFile (const juce::File& file);

} // namespace tra
