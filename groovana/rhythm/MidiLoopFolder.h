#pragma once

// Loops made of a folder of Standard MIDI Files, one file per part, with an optional
// "ritmo.json" holding the settings the user changed. The MIDI files are only ever read.
// Includes: juce_core, juce_audio_basics (MidiFile) and our rhythm records.
// Threads: message thread (or any non-audio thread).

#include "groovana/rhythm/Rhythm.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace groovana
{

/** What one MIDI file of a loop folder holds, in beats. */
struct MidiLoopInfo
{
    struct Note
    {
        double t = 0.0;
        int note = 0;
        int velocity = 0;
    };

    std::vector<Note> notes; // every note-on above velocity 0, track by track
    double length = 0.0;     // latest event time
    double bpm = 0.0;        // first tempo event, to 0.01 bpm; 0 none
    int beatsPerBar = 0;     // first time signature, 1..12; 0 none
};

/** File kinds: which pads a file's notes go to. */
struct MidiFileKind
{
    static constexpr int kit = 0;
    static constexpr int percussion = 1;
    static constexpr int effects = 2;
};

/** Builds the loop of a MIDI folder; false (rhythm untouched) when the folder does not exist. */
bool importMidiLoopFolder (const juce::File& folder, const juce::String& category, const std::array<int, numPieces>& padNotes, Rhythm& rhythm);

/** Reads one Standard MIDI File counted in ticks per quarter note. */
bool readMidiLoopFile (const juce::File& file, MidiLoopInfo& info);

/** The part a file name (without extension) names, 0..12, or -1; title receives the rest. */
int partForFileName (const juce::String& name, juce::String& title);

/** The title without the words percussão, percussao, perc, efeitos, efeito and edge marks. */
juce::String cleanPartTitle (const juce::String& title);

/** The pad a note of a file of the given kind plays: the pad notes first, then (kit files) the
    General MIDI drum map; -1 when none takes it. */
int gmNoteToPad (int note, int kind, const std::array<int, numPieces>& padNotes);

/** The first whole number from 30 to 300 in a name, or 0. */
double bpmFromName (const juce::String& name);

/** The folder's "ritmo.json". */
juce::File midiLoopSettingsFile (const juce::File& folder);

/** Stores the loop's settings in the folder's "ritmo.json", keeping members it does not know. */
bool writeMidiLoopSettings (const Rhythm& rhythm);

} // namespace groovana
