/*
    Chord lines and chart lines: cleaning of pasted text, line classification, section keys and
    the column-keeping edits of chord rows. A chord at column c stands over the syllable that
    starts at column c of the lyric line below it.

    Pure functions; columns and lengths count characters (code points), never bytes.
    Includes: juce_core and the song records. Threads: message thread.
*/
#pragma once

#include "trilhora/model/Song.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tra
{

/** One token of a chord line and the column of its first character. */
struct ChordColumn
{
    int column = 0;
    juce::String text;
};

/** Start and end column (end exclusive) of a run of characters; empty when start == end. */
struct WordSpan
{
    int start = 0;
    int end = 0;

    bool isEmpty() const noexcept { return end <= start; }
};

/** Kinds of chart lines, in the order the classification tests them. The values colour lines. */
enum class ChartLineKind
{
    Blank = 0,
    ChordLine = 1,
    LabelledChords = 2,
    Tablature = 3,
    Header = 4,
    Text = 5
};

/** Tabs become four spaces, carriage returns and zero-width characters go, typographic and
    no-break spaces become plain spaces. */
juce::String cleanPastedText (const juce::String& text);

/** At least one chord and nothing but chords, bar signs, annotations and repeat marks. */
bool isChordLine (const juce::String& line);

/** Guitar tablature ("E|--5--|", "---", "Bb|"). */
bool isTabLine (const juce::String& line);

/** Index of the ":" that ends a label in front of a chord line ("Intro: E  B" -> 5), or -1. */
int sectionLabelPrefix (const juce::String& line);

/** Canonical section key ("Refrão 2" -> "refrao", "Primeira Parte" -> "verso"), empty for none. */
juce::String sectionKey (const juce::String& name);

/** Lower case, accents folded, letters and digits only, single spaces. */
juce::String normaliseForMatch (const juce::String& text);

/** Replaces the accented lower-case letters by their plain letters. */
juce::String foldAccents (const juce::String& text);

ChartLineKind chartLineKind (const juce::String& line);

/** Column where the chords of a section or label line begin; 0 for other lines. */
int chordStartColumn (const juce::String& line);

/** Every run of characters other than the space, with its column. */
std::vector<ChordColumn> splitChordColumns (const juce::String& line);

/** Spans of the runs of characters other than the space. */
std::vector<WordSpan> splitWords (const juce::String& text);

/** The token (run of characters other than space and "|") touched by the caret, preferring the
    one before it; an empty span when there is none. */
WordSpan tokenSpanAt (const juce::String& row, int caret);

/** After an edit of a chord row, moves the chords right of the caret back to their columns. A
    note letter typed right in front of a chord replaces that chord's first letter, so that the
    chord stays on its column. */
juce::String keepChordColumns (const juce::String& oldRow, const juce::String& newRow, int caret);

/** Places a chord at a column of a row, replacing the token there and pushing what follows
    only when it must. newCaret (when given) receives the column just after the chord. */
juce::String setChordAtColumn (const juce::String& row, int column, const juce::String& chord, int* newCaret = nullptr);

/** The distinct chords of the markers' chord lines and part chords, in order of first use. */
juce::StringArray collectUsedChords (const std::vector<Marker>& markers);

/** Other names of the same operations, as the chart screens and the self-test call them. */
inline juce::String cleanChartText (const juce::String& text)
{
    return cleanPastedText (text);
}
inline juce::StringArray usedChordsOfMarkers (const std::vector<Marker>& markers)
{
    return collectUsedChords (markers);
}

} // namespace tra
