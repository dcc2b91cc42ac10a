/*
    Internal working form of the chord-text engine.

    The engine works on UTF-32 strings so that every index, length and column is a character
    (code point) and indexing costs nothing; the public functions convert at their boundary.
    Case mapping and the letter test are done here from fixed tables instead of the C library,
    whose wide-character functions depend on the process locale (in the "C" locale towlower ('Ê')
    gives 'Ê' back).

    Includes: juce_core only. Threads: any (pure functions).
*/
#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tra::chordtext
{

using Text = std::u32string;
using TextView = std::u32string_view;
using TokenMapper = std::function<Text (const Text&)>;

//==============================================================================
// Conversions and character helpers

Text toText (const juce::String& s);
juce::String toString (const Text& t);

char32_t lowerChar (char32_t c) noexcept;
char32_t upperChar (char32_t c) noexcept;
bool isLetter (char32_t c) noexcept;
bool isLetterOrDigit (char32_t c) noexcept;
inline bool isDigit (char32_t c) noexcept
{
    return c >= U'0' && c <= U'9';
}
inline bool isWhite (char32_t c) noexcept
{
    return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v';
}
inline bool isRootLetter (char32_t c) noexcept
{
    return c >= U'A' && c <= U'G';
}
inline bool isLowerRootLetter (char32_t c) noexcept
{
    return c >= U'a' && c <= U'g';
}

Text lower (Text t);
Text trim (const Text& t);
Text trimStart (const Text& t);
Text trimEnd (const Text& t);
bool isBlank (const Text& t) noexcept;
bool startsWith (TextView t, TextView prefix) noexcept;
bool endsWith (TextView t, TextView suffix) noexcept;
bool contains (TextView t, TextView part) noexcept;
bool contains (TextView t, char32_t c) noexcept;
Text replaceAll (Text t, TextView from, TextView to);
Text replaceChar (Text t, char32_t from, char32_t to);
Text padTo (Text t, size_t length);
int leadingSpaces (const Text& t) noexcept;

/** Splits at "\n", "\r\n" or a lone "\r". */
std::vector<Text> splitLines (const Text& t);
Text joinLines (const std::vector<Text>& lines);

//==============================================================================
// Chord symbols

Text chordRoot (const Text& t);
int pitchClassOf (const Text& root) noexcept;
bool splitChord (const Text& t, Text& root, Text& suffix, Text& bass);
bool isMinorKey (const Text& t);
bool isChordCharacter (char32_t c) noexcept;
Text filterChordText (const Text& t, int* caret);
bool isChordToken (const Text& t);
/** shortened (when given) is set to true when the chord had to lose a part to fit. */
Text normaliseChord (const Text& t, bool* shortened);
Text capitaliseChordLetters (Text token);
Text readCapitalMAsMinor (Text token);
bool isRepeatMarker (const Text& token);
bool isBarOrAnnotationSign (const Text& token);

//==============================================================================
// Lines

struct Column
{
    int column = 0;
    Text text;
};

struct Span
{
    int start = 0;
    int end = 0;
};

Text cleanPastedText (const Text& t);
bool isChordLine (const Text& line);
bool isTabLine (const Text& line);
int sectionLabelPrefix (const Text& line);
Text foldAccents (Text t);
Text normaliseForMatch (const Text& t);
Text sectionKey (const Text& name);
int chartLineKind (const Text& line);
int chordStartColumn (const Text& line);
std::vector<Column> splitChordColumns (const Text& line);
std::vector<Span> splitWords (const Text& t);

//==============================================================================
// Keys and transposition

Text noteName (int pitchClass, bool useFlats);
bool keyUsesFlats (const Text& key);
Text transposeKey (const Text& key, int semitones);
Text transposeChordSymbol (const Text& chord, int semitones, bool useFlats);
Text transposeChord (const Text& token, int semitones, bool useFlats);

/** mapChords over the working form; f is called for every token except "|". */
template <typename Mapper>
Text mapChords (const Text& line, Mapper&& f, bool keepColumns)
{
    Text out;
    int lastEnd = 0;
    const int n = (int) line.size();
    int i = 0;

    auto place = [&] (const Text& piece, int c)
    {
        const int length = (int) out.size();
        const int gap = out.empty() ? (keepColumns ? 0 : c) : c - lastEnd;
        const int target = keepColumns ? std::max (c, length + (gap < 2 ? gap : 1))
                                       : length + gap;
        if (target > length)
            out.append ((size_t) (target - length), U' ');
        out += piece;
    };

    while (i < n)
    {
        if (line[(size_t) i] == U' ')
        {
            ++i;
            continue;
        }

        int end = i + 1;

        if (line[(size_t) i] == U'|')
        {
            place (Text (1, U'|'), i);
        }
        else
        {
            while (end < n && line[(size_t) end] != U' ' && line[(size_t) end] != U'|')
                ++end;

            const Text mapped = f (line.substr ((size_t) i, (size_t) (end - i)));

            if (! mapped.empty())
                place (mapped, i);
        }

        lastEnd = end;
        i = end;
    }

    return out;
}

} // namespace tra::chordtext
