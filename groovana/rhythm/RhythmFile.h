#pragma once

// The ".ritmo" loop document: JSON object builder and writer, reader with clamps, file loader and
// the per-pad loop volumes shared with the settings of MIDI-loop folders ("ritmo.json").
// Includes: juce_core and our rhythm records. Threads: message thread (or any non-audio thread).

#include "groovana/rhythm/Rhythm.h"

namespace groovana
{

/** The document object of a loop (the name is not part of it: it is the file's name). */
juce::var rhythmToVar (const Rhythm& rhythm);

/** Writes the loop as multi-line JSON with CR LF line ends through a temporary file beside the
    target; false (and the old file untouched) when that fails. */
bool writeRhythmFile (const Rhythm& rhythm, const juce::File& file);

/** A loop from a parsed document: defaults for missing keys, numbers clamped, unknown pads and
    hits outside their part dropped. Name, category and MIDI-folder members stay default. */
Rhythm rhythmFromVar (const juce::var& document);

/** Reads a ".ritmo" file into rhythm (name = file name without extension); false, with rhythm
    untouched, when the file is missing or holds no JSON object. */
bool loadRhythmFile (const juce::File& file, Rhythm& rhythm);

/** The "volumesPads" object: pads whose level differs from 0 dB by more than 0.001, by id. */
juce::var volumesToVar (const std::array<float, numPieces>& volumes);

/** Per-pad loop volumes from "volumesPads", else from the older per-group "volumes", else 0. */
void readPadVolumes (const juce::var& document, std::array<float, numPieces>& volumes);

/** A level in dB read from a loop document (loop volumes, metronome): a missing or non-finite
    value gives fallback; louder than the pads' top (+12 dB) reads as +12 dB, checked before the
    float conversion, so no file can make a gain overflow (-60 dB and below stay silence). */
float loopLevelDb (const juce::var& value, float fallback);

/** The volume group of a pad in older documents: "Bumbo", "Caixa", "Chimbal", "Toms", "Pratos",
    or "Percussão" for every pad outside the drum kit. */
juce::String padGroupLabel (int pad);

/** "tudo", "bateria" or "percussao" for a `toca` value, and back (other text → 0). */
juce::String tocaToText (int toca);
int tocaFromText (const juce::String& text);

} // namespace groovana
