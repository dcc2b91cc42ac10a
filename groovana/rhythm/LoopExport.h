// Exporting a loop's parts for use outside the drum machine: one WAV per part rendered offline
// with the kit in use (common peak kept at or below -0.3 dBFS), one Standard MIDI File per part
// and pad group, and the "ritmo.json" that makes the MIDI folder a MIDI-loop folder.
// Message thread; the private engine renders on the calling thread, the live one is only read.
#pragma once

#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/Kit.h"
#include "groovana/rhythm/Rhythm.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace groovana
{

struct ExportOptions
{
    bool wav = true;
    bool midi = true;
    double sampleRate = 48000.0;
    int bits = 24;
    std::vector<int> parts;
};

/** The export's error text, empty on success; writtenFiles gets every file written (WAV first,
    the MIDI folder's "ritmo.json" last). */
juce::String exportLoop (const ExportOptions& options,
                         const Rhythm& rhythm,
                         double bpm,
                         const DrumEngine& liveEngine,
                         Kit* kit,
                         const juce::File& destination,
                         juce::StringArray& writtenFiles);

/** "<loop> (<bpm> BPM)", a legal file name. */
juce::String exportFolderName (const Rhythm& rhythm, double bpm);

/** "<bpm> BPM" with the tempo rounded to a whole number (ties to even). */
juce::String bpmLabel (double bpm);

/** "Levada 1", or "Virada 2 - Samba" for a part titled Samba. */
juce::String exportFileName (const Rhythm& rhythm, int part);

/** The parts (0..12, ascending) that have hits as the loop plays them; none for an external loop. */
std::vector<int> partsWithHits (const Rhythm& rhythm);

/** Offline rendering (stereo) of one part: a groove's second pass, so ringing sounds wrap to its
    start; a fill or the ending with its tail. Empty for a part index outside 0..12. */
juce::AudioBuffer<float> renderPart (const Rhythm& rhythm, int part, double bpm, const DrumEngine& liveEngine, Kit* kit, double sampleRate);

/** One part's notes of one pad group (0 kit, 1 percussion, 2 effects) as a format-1 SMF at 960 PPQ
    on channel 10. False and no file when that group has no notes (hadNotes tells) or writing failed. */
bool writePartMidi (const Rhythm& rhythm, int part, int group, double bpm, const DrumEngine& liveEngine, const juce::String& trackName, const juce::File& file, bool& hadNotes);

/** WAV of the buffer's channels at the rate and bit depth, replacing the file. */
bool writeWav (const juce::AudioBuffer<float>& buffer, const juce::File& file, double sampleRate, int bits);

} // namespace groovana
