/*
 * Parses, cleans and rewrites single chords as sequences of code points, then offers the same
 * operations on juce::String through wrappers that convert on the way in and out. Root detection
 * is the base on which splitting, minor keys and normalising build. The typing filter doubles as
 * the grammar: a token is well formed when the filter leaves it unchanged, and normalising ends
 * with that test. A change to the filter therefore also changes which chords are recognised and
 * which normalised chords come out.
 */
#include "trilhora/cifras/ChordSymbols.h"
#include "trilhora/cifras/ChordTextCore.h"

namespace tra::chordtext
{

static constexpr char32_t degreeSign = 0x00B0;      // diminished
static constexpr char32_t ordinalSign = 0x00BA;     // often typed for the degree sign
static constexpr char32_t superscriptFive = 0x2075; // "⁵-": flat fifth

// Stricter than isChordCharacter: the letters of "sus", "add" and the like are absent, because
// normaliseChord removes those words whole before it tests what remains.
static bool isSuffixCharacter (char32_t c) noexcept
{
    if (isDigit (c) || c == degreeSign || c == superscriptFive)
        return true;

    return TextView (U"mMb#/-+()").find (c) != TextView::npos;
}

Text chordRoot (const Text& t)
{
    if (t.empty() || ! isRootLetter (t[0]))
        return {};

    if (t.size() >= 2 && (t[1] == U'#' || t[1] == U'b'))
        return t.substr (0, 2);

    return t.substr (0, 1);
}

int pitchClassOf (const Text& root) noexcept
{
    if (root.empty() || ! isRootLetter (root[0]))
        return -1;

    static constexpr int letterClasses[] = { 9, 11, 0, 2, 4, 5, 7 }; // A B C D E F G
    int p = letterClasses[root[0] - U'A'];

    if (root.size() >= 2)
    {
        if (root[1] == U'#')
            ++p;
        else if (root[1] == U'b')
            --p;
    }

    // "Cb" gives 0 - 1 = -1, and % keeps the sign in C++, so 12 is added before the second % to
    // reach 11. "B#" gives 12 and wraps to 0.
    return ((p % 12) + 12) % 12;
}

// The three results must be other objects than t, because t is read again after root has been
// written.
bool splitChord (const Text& t, Text& root, Text& suffix, Text& bass)
{
    root = chordRoot (t);
    suffix.clear();
    bass.clear();

    if (root.empty())
        return false;

    Text rest = t.substr (root.size());
    const auto slash = rest.rfind (U'/');

    if (slash != Text::npos)
    {
        const Text after = rest.substr (slash + 1);

        // The text after the last slash must be a root and nothing more: "D/F#" gets the bass F#,
        // while the "9" of "C6/9" stays in the suffix. The empty test is needed because the root
        // of an empty text is empty too, so "C/" would otherwise lose its slash.
        if (! after.empty() && after == chordRoot (after))
        {
            bass = after;
            rest = rest.substr (0, slash);
        }
    }

    suffix = rest;
    return true;
}

bool isMinorKey (const Text& text)
{
    const Text t = trim (text);
    const Text root = chordRoot (t);

    if (root.empty())
        return false;

    const Text after = t.substr (root.size());
    // Case matters: "Am7" is minor, "AM7" and "Amaj7" are not.
    return startsWith (after, U"m") && ! startsWith (after, U"maj");
}

bool isChordCharacter (char32_t c) noexcept
{
    if (isDigit (c) || c == degreeSign || c == superscriptFive)
        return true;

    // There is no "g" in this set, so the filter breaks up a typed "aug"; normaliseChord writes
    // that word as "+".
    return TextView (U"mMb#/-+()suadij").find (c) != TextView::npos;
}

// Walks the text once, tracking whether a chord is open, its length and the preceding character.
// Characters that do not fit become spaces instead of being removed, which keeps the following
// chords on their columns.
Text filterChordText (const Text& text, int* caret)
{
    Text out;
    out.reserve (text.size() + 4);

    bool inChord = false;
    int chordLength = 0;
    char32_t previous = 0;
    int spacesBeforeCaret = 0;

    auto startChord = [&] (char32_t letter)
    {
        out.push_back (letter);
        inChord = true;
        chordLength = 1;
    };

    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];

        if (c == ordinalSign)
            c = degreeSign;

        if (c == U'\t' || c == U'\n' || c == U'\r' || c == U' ')
        {
            out.push_back (U' ');
            inChord = false;
        }
        else if (c == U'|')
        {
            out.push_back (U'|');
            inChord = false;
        }
        else if (inChord)
        {
            // A letter right after a slash is the bass, so it is upper-cased and opens no new
            // chord: "C/g" becomes "C/G", while "CG" becomes "C G". Elsewhere in a chord a small
            // letter keeps its case, so the "b" of "Bb" stays a flat.
            const bool afterSlash = previous == U'/';

            if (afterSlash && isLowerRootLetter (c))
                c = upperChar (c);

            if (isRootLetter (c) && ! afterSlash)
            {
                out.push_back (U' ');

                // The caret still counts input characters here and is corrected after the loop. In
                // "CG" a caret at 2 moves to 3, and one at 1 stays in front of the new space.
                if (caret != nullptr && (int) i < *caret)
                    ++spacesBeforeCaret;

                startChord (c);
            }
            else if (chordLength >= 7)
            {
                // The eighth character is replaced by a space and closes the chord, so "C#m7(b5)"
                // loses its last bracket. This 7 and those below equal maxChordLength and have to
                // change with it.
                out.push_back (U' ');
                inChord = false;
            }
            else if (isChordCharacter (c) || (isRootLetter (c) && afterSlash))
            {
                out.push_back (c);
                ++chordLength;
            }
            else
            {
                out.push_back (U' ');
                inChord = false;
            }
        }
        else
        {
            if (isLowerRootLetter (c))
                c = upperChar (c);

            if (isRootLetter (c))
                startChord (c);
            else
                out.push_back (U' ');
        }

        previous = c;
    }

    if (caret != nullptr)
        *caret = juce::jlimit (0, (int) out.size(), *caret + spacesBeforeCaret);

    return out;
}

bool isChordToken (const Text& t)
{
    if (t.empty() || (int) t.size() > 7 || contains (t, U' ') || contains (t, U'|'))
        return false;

    // The filter upper-cases, replaces or sets apart whatever breaks the rules, so a difference
    // means a malformed token: "c7" turns into "C7", "CG" into "C G".
    return filterChordText (t, nullptr) == t;
}

/** Drops every "(" with what follows up to the next ")", and an unclosed "(" with the rest. */
static Text cutBracketedParts (const Text& rest)
{
    Text out;
    size_t i = 0;

    // i is the start of the text still to be copied. For "7(9)M" the loop copies "7" and moves i
    // behind the bracket, and the last append adds "M".
    for (auto open = rest.find (U'('); open != Text::npos; open = rest.find (U'(', i))
    {
        out.append (rest, i, open - i);
        const auto close = rest.find (U')', open);

        if (close == Text::npos)
            return out;

        i = close + 1;
    }

    out.append (rest, i, Text::npos);
    return out;
}

Text normaliseChord (const Text& input, bool* shortened)
{
    Text t = replaceChar (input, ordinalSign, degreeSign);

    // Unmatched brackets at either end go, all at once.
    if (! contains (t, U')'))
        t.erase (0, std::min (t.find_first_not_of (U'('), t.size()));

    // When the text is nothing but ")", the search yields npos, and npos + 1 wraps to 0, so
    // everything is erased.
    if (! contains (t, U'('))
        t.erase (std::min (t.find_last_not_of (U')') + 1, t.size()));

    Text root, rest, bass;

    if (t.empty() || ! splitChord (t, root, rest, bass))
        return {};

    Text check = rest;

    // Only the copy loses these words; rest keeps them for the rewriting below.
    for (TextView word : { U"sus", U"add", U"dim", U"maj", U"aug" })
        check = replaceAll (check, word, U"");

    for (auto c : check)
        if (! isSuffixCharacter (c))
            return {};

    // "maj7" has to be replaced before "maj", or "Cmaj7" would become "C7M7".
    rest = replaceAll (rest, U"maj7", U"7M");
    rest = replaceAll (rest, U"maj", U"7M");
    rest = replaceAll (rest, U"dim", U"\u00b0");
    rest = replaceAll (rest, U"aug", U"+");

    const Text bassPart = bass.empty() ? Text() : U"/" + bass;
    const Text flatFive = Text (1, superscriptFive) + U"-";
    Text candidate = root + rest + bassPart;

    if ((int) candidate.size() > 7)
    {
        // The two-character flat fifth drops nothing from the chord, so this step does not count
        // as shortening: "C#m7(b5)" goes from 8 characters to 6.
        Text compact = replaceAll (rest, U"(b5)", flatFive);
        compact = replaceAll (compact, U"(5-)", flatFive);
        candidate = root + compact + bassPart;

        if ((int) candidate.size() > 7)
        {
            // The cut starts from rest because the compact flat fifth has no brackets left to cut.
            // "C#m7(b5)/G#" still takes 9 characters when compacted and ends as "C#m7/G#", which
            // just fits. If the cut is not enough, the bass goes next, then the suffix; a root has
            // at most 2 characters.
            const Text cut = cutBracketedParts (rest);
            candidate = root + cut + bassPart;

            if ((int) candidate.size() > 7)
                candidate = root + cut;

            if ((int) candidate.size() > 7)
                candidate = root;

            if (shortened != nullptr)
                *shortened = true;
        }
    }

    return isChordToken (candidate) ? candidate : Text();
}

Text capitaliseChordLetters (Text token)
{
    // Other small letters are left alone, so "bb/f" gives "Bb/F" with its flat intact.
    for (size_t i = 0; i < token.size(); ++i)
        if ((i == 0 || token[i - 1] == U'/') && isLowerRootLetter (token[i]))
            token[i] = upperChar (token[i]);

    return token;
}

Text readCapitalMAsMinor (Text token)
{
    const auto root = chordRoot (token);

    // The "M" must directly follow the root, so "C7M" keeps its major seventh.
    if (! root.empty() && token.size() > root.size() && token[root.size()] == U'M' && token.compare (root.size(), 3, U"Maj") != 0)
        token[root.size()] = U'm';

    return token;
}

bool isRepeatMarker (const Text& token)
{
    Text s;

    for (auto c : token)
        if (c != U'(' && c != U')')
            s.push_back (lowerChar (c));

    Text count;

    if (startsWith (s, U"x"))
        count = s.substr (1);
    else if (endsWith (s, U"x"))
        count = s.substr (0, s.size() - 1);
    else
        return false;

    // A lone "x" has no count and is no repeat mark.
    if (count.empty())
        return false;

    for (auto c : count)
        if (! isDigit (c))
            return false;

    return true;
}

bool isBarOrAnnotationSign (const Text& token)
{
    if (token == U"-" || token == U"/" || token == U"%" || token == U"||:" || token == U":||")
        return true;

    // Any token in brackets passes, "(2x)" included, so this test alone does not tell a repeat
    // mark from an annotation.
    return startsWith (token, U"(") && endsWith (token, U")");
}

} // namespace tra::chordtext

//==============================================================================
namespace tra
{

using namespace chordtext;

juce::String chordRoot (const juce::String& text)
{
    return toString (chordtext::chordRoot (toText (text)));
}
int pitchClassOf (const juce::String& root)
{
    return chordtext::pitchClassOf (toText (root));
}
bool isMinorKey (const juce::String& text)
{
    return chordtext::isMinorKey (toText (text));
}
bool isChordCharacter (juce::juce_wchar character)
{
    return chordtext::isChordCharacter ((char32_t) character);
}
bool isChordToken (const juce::String& text)
{
    return chordtext::isChordToken (toText (text));
}
bool isRepeatMarker (const juce::String& token)
{
    return chordtext::isRepeatMarker (toText (token));
}
bool isBarOrAnnotationSign (const juce::String& token)
{
    return chordtext::isBarOrAnnotationSign (toText (token));
}

bool splitChord (const juce::String& text, juce::String& root, juce::String& suffix, juce::String& bass)
{
    Text r, s, b;
    const bool ok = chordtext::splitChord (toText (text), r, s, b);
    root = toString (r);
    suffix = toString (s);
    bass = toString (b);
    return ok;
}

juce::String filterChordText (const juce::String& text, int* caret)
{
    return toString (chordtext::filterChordText (toText (text), caret));
}

juce::String normaliseChord (const juce::String& text, juce::String* shortenedFrom)
{
    bool shortened = false;
    const auto result = chordtext::normaliseChord (toText (text), &shortened);

    // The caller's string is written only after a cut and otherwise keeps its old content, so it
    // must be cleared beforehand if it is to serve as a sign of shortening.
    if (shortened && shortenedFrom != nullptr)
        *shortenedFrom = text;

    return toString (result);
}

juce::String capitaliseChordLetters (const juce::String& token)
{
    return toString (chordtext::capitaliseChordLetters (toText (token)));
}

juce::String readCapitalMAsMinor (const juce::String& token)
{
    return toString (chordtext::readCapitalMAsMinor (toText (token)));
}

juce::String keyNameOfChord (const juce::String& text)
{
    Text result;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (char32_t) p.getAndAdvance();

        // Everything in front of the first root letter is skipped.
        if (result.empty())
        {
            if (isRootLetter (c) || isLowerRootLetter (c))
                result.push_back (upperChar (c));

            continue;
        }

        if (result.back() == U'm')
            continue;

        // An accidental counts only while the root stands alone, so a second one is ignored. Once
        // an "m" has been added, the test above drops the rest of the text.
        if (result.size() == 1 && (c == U'#' || c == U'b' || c == U'B'))
            result.push_back (c == U'#' ? U'#' : U'b');
        else if (c == U'm' || c == U'M')
            result.push_back (U'm');
    }

    return toString (result);
}

const juce::StringArray& commonChordSpellings()
{
    static const juce::StringArray list = []
    {
        const char* const suffixes[] = { "", "m", "7", "7M", "m7", "sus4", "add9", "\xc2\xb0" };
        const char* const roots[] = { "C", "C#", "Db", "D", "D#", "Eb", "E", "F", "F#", "Gb", "G", "G#", "Ab", "A", "A#", "Bb", "B" };
        juce::StringArray chords;

        // With the suffixes in the outer loop, the list opens with the 17 plain roots, then the 17
        // minor chords, and so on. 8 suffixes times 17 roots give 136 chords, and the 4 below make
        // 140.
        for (auto* suffix : suffixes)
            for (auto* root : roots)
                chords.add (juce::String (root) + juce::String::fromUTF8 (suffix));

        chords.add ("Cm7(b5)");
        chords.add ("Dm7(b5)");
        chords.add ("Em7(b5)");
        // With "(b5)" this chord would take 8 characters, one too many for a chord row, hence the
        // compact flat fifth.
        chords.add (juce::String::fromUTF8 (u8"F#m7\u2075-"));
        return chords;
    }();

    return list;
}

} // namespace tra
