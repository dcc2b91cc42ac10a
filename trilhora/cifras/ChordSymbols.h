/*
    Chord symbols in chart notation: a root (A..G, optionally "#" or "b"), a suffix from the
    chart alphabet ("m", "M", digits, "b", "#", "/", "-", "+", parentheses, "°", "⁵") and an
    optional bass ("/" and a root); at most 7 characters in all.

    Pure functions; every length and index counts characters (code points), never bytes.
    Includes: juce_core only. Threads: message thread (no state besides one constant list).
*/
#pragma once

#include <juce_core/juce_core.h>

namespace tra
{

/** The longest chord that a chord row or a stored chord line holds, in characters. */
static constexpr int maxChordLength = 7;

/** The root at the start of the text ("F#" of "F#m7"), or an empty text. */
juce::String chordRoot (const juce::String& text);

/** 0..11 for a root (C = 0, "#" +1, "b" -1, wrapping), -1 when the text does not start with A..G. */
int pitchClassOf (const juce::String& root);

/** Splits a chord into root, suffix and bass; false (all three cleared) when there is no root.
    A "/" is a bass separator only when the text after the last "/" is exactly one root. */
bool splitChord (const juce::String& text, juce::String& root, juce::String& suffix, juce::String& bass);

/** A key or chord is minor when, after its root, it starts with "m" but not with "maj". */
bool isMinorKey (const juce::String& text);

/** Whether a character may follow the root while a chord is typed. */
bool isChordCharacter (juce::juce_wchar character);

/** Cleans the text of a chord row while it is typed: one output character per input character,
    plus a space in front of a root letter that starts a new chord inside a chord. When a caret
    is given it is moved to follow the inserted spaces. */
juce::String filterChordText (const juce::String& text, int* caret = nullptr);

/** Whether the text is exactly one well-formed chord of at most 7 characters. */
bool isChordToken (const juce::String& text);

/** A chord written as on chord web sites in chart notation ("Cmaj7" -> "C7M", "Bdim" -> "B°",
    "C#m7(b5)" -> "C#m7⁵-"), or an empty text when it is no chord. When the chord had to lose a
    part to fit 7 characters, shortenedFrom (when given) receives the input as it was given. */
juce::String normaliseChord (const juce::String& text, juce::String* shortenedFrom = nullptr);

/** Upper-cases a..g at the start of the token and right after each "/". */
juce::String capitaliseChordLetters (const juce::String& token);

/** Reads a capital "M" right after the root as minor ("CM7" -> "Cm7"), except "Maj". */
juce::String readCapitalMAsMinor (const juce::String& token);

/** "x2", "2x", "(2x)", "X3": a repeat mark, not a chord. */
bool isRepeatMarker (const juce::String& token);

/** "-", "/", "%", "||:", ":||" or a bracketed annotation such as "(repete)". */
bool isBarOrAnnotationSign (const juce::String& token);

/** A key name (root, accidental, "m") read out of any text ("c#M" -> "C#m", "EB" -> "Eb"). */
juce::String keyNameOfChord (const juce::String& text);

/** The 140 common chords offered as suggestions after the key's own chords. */
const juce::StringArray& commonChordSpellings();

} // namespace tra
