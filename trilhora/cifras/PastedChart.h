/*
    Chord charts pasted from web pages: the parser that turns such text into key, capo, parts and
    lyric lines with their chords, the title/artist/key reader of the chart library, and the
    rewrite of a chart text into the program's chart notation.

    Pure functions without state between calls. Includes: juce_core. Threads: message thread.
*/
#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tra
{

/** One lyric line of a pasted chart and the chords that stood above it. */
struct PastedLine
{
    juce::String lyric;  // without leading and trailing spaces
    juce::String chords; // normalised; each chord's column is a character index into lyric
};

/** One part ("[Refrão]", "Intro:" or a part without header) of a pasted chart. */
struct PastedPart
{
    juce::String name;
    std::vector<PastedLine> lines;
    juce::String chords; // chords standing on no lyric line, runs joined by three spaces
};

struct PastedChart
{
    juce::String key;        // "A".."G", optional "#"/"b", "m" for minor; empty when none
    bool keyGuessed = false; // the key came from the first chord, not from a "Tom:" line
    juce::String capo;       // the last capo line, trimmed
    std::vector<PastedPart> parts;
    juce::StringArray shortenedChords; // "F#m7(11) → F#m7", once per chord
};

/** Parses pasted chart text. Never fails: text without chords gives an empty chart. */
PastedChart parsePastedChart (const juce::String& text);

/** Title and artist (the first two text lines above a "Tom:" line) and the key of a chart. */
void keyFromChartText (const juce::String& text, juce::String& title, juce::String& artist, juce::String& key);

/** Chords with capital note letters, lyrics and labels in capitals; lines joined with "\n". */
juce::String normaliseChartText (const juce::String& text);

} // namespace tra
