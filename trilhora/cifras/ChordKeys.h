/*
    Keys, harmonic fields, chord suggestions and transposition of chords, chord lines, whole
    chart texts and the chord rows of a song's markers.

    Two chord transposers: transposeChordSymbol for chords in chart notation (marker rows, pasted
    charts; it prefers results of at most 7 characters) and transposeChord for free chart text
    (it keeps every suffix exactly as written).

    Pure functions except transposeMarkers, which rewrites the markers it is given.
    Includes: juce_core and the song records. Threads: message thread.
*/
#pragma once

#include "trilhora/model/Song.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tra
{

/** Maps one chord-line token to its replacement; an empty result drops the token. */
using ChordMapper = std::function<juce::String (const juce::String&)>;

/** Note name of a pitch class (any integer, reduced into 0..11) from the sharp or flat names. */
juce::String noteName (int pitchClass, bool useFlats);

/** Keys written with flats: a root ending in "b", F Bb Eb Ab Db Gb major, D G C F Bb Eb minor. */
bool keyUsesFlats (const juce::String& key);

/** The seven chords of the key's harmonic field ("E" -> E F#m G#m A B C#m D#°), empty without root. */
juce::StringArray harmonicField (const juce::String& key);

/** "I" "ii" "iii" "IV" "V" "vi" "vii°", or the minor labels "i" "ii°" "III" "iv" "v" "VI" "VII". */
juce::StringArray degreeLabels (bool minor);

/** Suggestions starting with the prefix: the key's field, the chords already used and, when the
    prefix is not empty, the common chords; no duplicates, at most maxCount. */
juce::StringArray suggestChords (const juce::String& prefix, const juce::String& key, const juce::StringArray& usedChords, int maxCount);

/** The key moved by semitones and written from the key-name tables ("E" - 1 -> "Eb"). */
juce::String transposeKey (const juce::String& key, int semitones);

/** Semitones from one key to the other, always within -5..+6; 0 when either has no root. */
int keyInterval (const juce::String& fromKey, const juce::String& toKey);

/** Transposes a chord in chart notation, preferring a result of at most 7 characters. */
juce::String transposeChordSymbol (const juce::String& chord, int semitones, bool useFlats);

/** Transposes one token of free chart text, keeping its suffix as written; repeat marks,
    annotations and words come back unchanged. */
juce::String transposeChord (const juce::String& token, int semitones, bool useFlats);

/** Rebuilds a chord line token by token through f; "|" stays a token of its own. With
    keepColumns every token keeps its column unless the one before it grew into it; without,
    the spacing between tokens is copied. */
juce::String mapChords (const juce::String& line, const ChordMapper& f, bool keepColumns);

/** transposeChordSymbol as a mapper; results longer than 7 characters go into longChords (once each). */
ChordMapper symbolTransposer (int semitones, bool useFlats, juce::StringArray* longChords = nullptr);

/** transposeChord as a mapper. */
ChordMapper chartTransposer (int semitones, bool useFlats);

/** mapChords with the symbol transposer. */
juce::String transposeChartWith (const juce::String& text, int semitones, bool useFlats, juce::StringArray* longChords, bool keepColumns);

/** Transposes a whole chart text: chord lines, the chords of section lines and the keys named
    on the "Tom:" line; lyrics, tablature and other headers stay. Lines are joined with "\n". */
juce::String transposeChart (const juce::String& text, int semitones, bool useFlats);

/** Transposes the chord rows (columns kept) and part chords of every marker. */
void transposeMarkers (std::vector<Marker>& markers, int semitones, bool useFlats, juce::StringArray* longChords = nullptr);

/** mapChords under the name the paste dialog uses. */
inline juce::String mapChordLine (const juce::String& line, const ChordMapper& f, bool keepColumns)
{
    return mapChords (line, f, keepColumns);
}

} // namespace tra
