/*
    Lyric matching between a song's markers and a pasted chord chart: similarity of lyric lines,
    carrying a chord line over to other wording of the same lyric, the default part for every
    marker, filling the markers' chords, and moving a pasted chart into another key.

    Pure functions except transposePastedChart and fillMarkersFromPastedChart, which rewrite what
    they are given. Includes: juce_core, the song records. Threads: message thread.
*/
#pragma once

#include "trilhora/cifras/PastedChart.h"
#include "trilhora/model/Song.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tra
{

/** Choice per marker: match its lyric lines against all pasted lines. */
static constexpr int PasteChoiceByLyrics = -2;
/** Choice per marker: the marker receives nothing. */
static constexpr int PasteChoiceNone = -1;

/** What filling one marker did; the paste dialog turns these counts into its report. */
struct PasteMarkerResult
{
    int matchedLines = 0;       // lyric lines that received a chord line
    int lyricLines = 0;         // non-blank lyric lines looked at
    int partLines = 0;          // lines copied from the chosen part into a marker without lyrics
    bool partChordsSet = false; // the part's own chords became the marker's part chords
};

/** Lines at least this alike are the same lyric line. */
static constexpr float lyricMatchThreshold = 0.75f;

/** 0..1: 1 - edit distance / longer length of the matching forms; 0 when either is empty or
    the lengths differ by more than half of the longer one. */
float lineSimilarity (const juce::String& a, const juce::String& b);

/** Insertions, deletions and substitutions, in characters. */
int levenshteinDistance (const juce::String& a, const juce::String& b);

/** The chord line written over oldLyric, laid over newLyric so that every chord stays on its word. */
juce::String moveChordsToNewLyrics (const juce::String& chords, const juce::String& oldLyric, const juce::String& newLyric);

/** Transposes every chord line, part chords and the key of a pasted chart. */
void transposePastedChart (PastedChart& chart, int semitones, bool useFlats);

/** The default choice for every marker: by lyrics when it has lyrics, else the part with its
    section name. */
std::vector<int> findPastedPart (const std::vector<Marker>& markers, const PastedChart& chart);

/** Puts the pasted chords into the markers as the choices say; one result per marker. */
std::vector<PasteMarkerResult> fillMarkersFromPastedChart (std::vector<Marker>& markers, const PastedChart& chart, const std::vector<int>& choices);

/** One-line summary of a part for the paste dialog ("[Refrão]  Na noite clara  (4 linhas)"). */
juce::String describePastedPart (const PastedPart& part);

/** The names the paste dialog uses for filling the markers and its per-marker report. */
using PasteMarkerStats = PasteMarkerResult;

inline std::vector<PasteMarkerStats> applyPastedChart (std::vector<Marker>& markers, const PastedChart& chart, const std::vector<int>& choices)
{
    return fillMarkersFromPastedChart (markers, chart, choices);
}

} // namespace tra
