#pragma once

// Loop records of the drum machine: a loop ("ritmo") with its 13 parts (eight grooves, four fills
// and the ending), each a list of timed hits on the 36 pads, and the small record operations the
// loop files, the loop session, the editor and the export share.
// Includes: juce_core and our piece table only. Threads: message thread (or an export's thread);
// the audio thread never sees a Rhythm, it plays a RhythmData snapshot built from one.

#include "groovana/engine/DrumPieces.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace groovana
{

/** One hit of a part. */
struct RhythmHit
{
    double t = 0.0; // beats from the start of the part, 0 <= t < part length
    int pad = 0;    // index into the piece table
    int v = 100;    // MIDI velocity 1..127
};

/** One of the 13 parts of a loop. */
struct RhythmPart
{
    static constexpr int minBars = 1;
    static constexpr int maxBars = 16;

    int compassos = 1;            // length in bars
    std::vector<RhythmHit> notas; // kept in ascending order of t (stable)
    int nota = -1;                // external instrument: the note standing for this part, -1 none
};

/** Number of parts of a loop and the index ranges of their kinds. */
struct LoopParts
{
    static constexpr int count = 13;
    static constexpr int numGrooves = 8; // 0..7, "A".."H"
    static constexpr int firstFill = 8;  // 8..11, "V1".."V4"
    static constexpr int numFills = 4;
    static constexpr int ending = 12; // "Final"

    static constexpr bool isGroove (int part) noexcept { return part >= 0 && part < numGrooves; }
    static constexpr bool isFill (int part) noexcept { return part >= firstFill && part < firstFill + numFills; }
};

/** One loop: the content of a ".ritmo" file or of a MIDI-loop folder. Plain value. */
struct Rhythm
{
    static constexpr double minTempo = 30.0;
    static constexpr double maxTempo = 300.0;
    static constexpr int minCompasso = 2;
    static constexpr int maxCompasso = 7;

    static constexpr int tocaAll = 0;        // "tudo"
    static constexpr int tocaKit = 1;        // "bateria"
    static constexpr int tocaPercussion = 2; // "percussao"

    Rhythm();

    juce::String name;
    double tempo = 100.0;
    int compasso = 4;
    bool metronomo = false;
    float metronomoDb = -6.0f;
    std::array<RhythmPart, LoopParts::count> padroes;
    std::array<float, numPieces> volumesPads {};
    int toca = tocaAll;
    juce::String category;
    bool externo = false;
    int canal = 1;
    int forca = 100;
    bool viradaEspera = true; // true "compasso": a fill waits for the bar; false "tempo"
    bool isMidiFolder = false;
    juce::String folderPath;
    std::array<juce::String, LoopParts::count> partTitles;
    int unmappedNotes = 0;

    /** The part as the loop plays it: hits filtered by `toca`, stable-sorted by time.
        An index outside 0..12 gives a default part. */
    RhythmPart copyPart (int index) const;

    /** The distinct pads any hit of any part uses (unfiltered), ascending. */
    std::vector<int> usedPads() const;
};

/** "Levada " + number or letter for grooves, "Virada N" for fills, "Final" otherwise. */
juce::String partDisplayName (int part, bool numbered);

/** The parts a drum loop offers: A, B, C, D, V1, V2, V3 and Final. */
bool isDrumLoopPart (int part) noexcept;

/** Stable sort of the part's hits by time, ascending. */
void sortHits (RhythmPart& part);

/** Step of a beat grid in beats: 1 eighths, 2 sixteenths, 3 eighth triplets, 4 sixteenth
    triplets; any other choice 0 (no grid). */
double gridStepBeats (int choice) noexcept;

} // namespace groovana
