/*
 * Decides what kind of line a chart line is and edits chord rows by column. Columns are character
 * positions in cleaned text where only the plain space separates, so cleaning comes before
 * splitChordColumns cuts a line into tokens. chartLineKind runs the single tests in a fixed order,
 * and chordStartColumn tells where the chords of a labelled line begin. The chordtext functions
 * hold this logic, with juce::String overloads that convert and forward; the row editors after
 * them keep later chords in place when one is typed, deleted or replaced.
 */
#include "trilhora/cifras/ChordLines.h"
#include "trilhora/cifras/ChordTextCore.h"

namespace tra::chordtext
{

// A tab becomes four spaces wherever it stands, while carriage returns and zero-width characters
// vanish, so columns can differ from the raw text. Cleaning twice changes nothing, so functions
// here may clean text that is already clean.
Text cleanPastedText (const Text& t)
{
    Text out;
    out.reserve (t.size());

    for (auto c : t)
    {
        if (c == U'\t')
            out.append (4, U' ');
        else if (c == 0x0D || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF)
            continue;
        else if (c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000)
            out.push_back (U' ');
        else
            out.push_back (c);
    }

    return out;
}

bool isChordLine (const Text& line)
{
    // The repeat bars go before the "|" separators, or they would leave a bare ":" behind.
    Text t = cleanPastedText (line);
    t = replaceAll (replaceAll (t, U"||:", U"   "), U":||", U"   ");
    t = replaceChar (t, U'|', U' ');
    int chords = 0;

    for (const auto& column : splitChordColumns (t))
    {
        const Text& token = column.text;

        // Repeat marks and bar signs neither count nor disqualify, but a single other word ends
        // the test with false. At least one chord is needed, so a line of bars alone is not a
        // chord line.
        if (isRepeatMarker (token))
            continue;

        if (! normaliseChord (token, nullptr).empty())
            ++chords;
        else if (! isBarOrAnnotationSign (token))
            return false;
    }

    return chords > 0;
}

bool isTabLine (const Text& line)
{
    const Text t = trim (line);

    if (contains (t, U"---") || contains (t, U"|-") || contains (t, U"-|"))
        return true;

    // Failing that, a string name followed by a bar marks tablature, such as E| or Bb|. The size
    // check makes sure that t[2] exists.
    if (t.size() < 3 || TextView (U"EADGBeadgb").find (t[0]) == TextView::npos)
        return false;

    return t[1] == U'|' || (t[2] == U'|' && (t[1] == U'#' || t[1] == U'b'));
}

// Returns the column of the first colon when a short label stands before it and a chord line
// follows: "Intro: C G" gives 5. Lyrics after the colon give -1, and so does the label Tom.
int sectionLabelPrefix (const Text& line)
{
    const auto colon = line.find (U':');

    if (colon == Text::npos || colon < 1 || colon > 28)
        return -1;

    const Text label = trim (line.substr (0, colon));

    if (label.empty() || lower (label) == U"tom")
        return -1;

    for (auto c : label)
        if (! (isLetterOrDigit (c) || c == U' ' || c == U'-'))
            return -1; // also rules out "[", "]" and "|"

    return isChordLine (line.substr (colon + 1)) ? (int) colon : -1;
}

Text foldAccents (Text t)
{
    // Both strings must keep the same length and order, since an index found in one is used in the
    // other. Only small letters are listed, so accented capitals pass unchanged.
    static const Text accented = U"\u00e0\u00e1\u00e2\u00e3\u00e4\u00e8\u00e9\u00ea\u00eb\u00ec\u00ed\u00ee\u00ef"
                                 U"\u00f2\u00f3\u00f4\u00f5\u00f6\u00f9\u00fa\u00fb\u00fc\u00e7\u00f1";
    static const Text plain = U"aaaaaeeeeiiiiooooouuuucn";

    for (auto& c : t)
    {
        const auto i = accented.find (c);

        if (i != Text::npos)
            c = plain[i];
    }

    return t;
}

Text normaliseForMatch (const Text& text)
{
    const Text folded = foldAccents (lower (text));
    Text out;
    out.reserve (folded.size());
    bool dropped = false;

    for (auto c : folded)
    {
        if (isLetterOrDigit (c))
        {
            // The space waits for the next letter or digit, so a run of other characters becomes
            // one space and none stands at either end: "Pré-Refrão 2!" gives "pre refrao 2".
            if (dropped && ! out.empty())
                out.push_back (U' ');

            dropped = false;
            out.push_back (c);
        }
        else
        {
            dropped = true;
        }
    }

    return out;
}

Text sectionKey (const Text& name)
{
    const Text n = normaliseForMatch (name);

    if (n.empty())
        return {};

    // Matches parts of words, and the first test to succeed wins: "parte final" gives final
    // because that test comes before parte. For the same reason the pre test has to precede the
    // chorus test.
    auto has = [&n] (const char32_t* word)
    { return contains (n, word); };

    if (has (U"intro"))
        return U"intro";

    if (has (U"pre") && (has (U"refr") || has (U"coro")))
        return U"pre";

    if (has (U"refr") || has (U"coro") || has (U"chorus"))
        return U"refrao";

    if (has (U"solo"))
        return U"solo";

    if (has (U"final") || has (U"fim") || has (U"outro"))
        return U"final";

    if (has (U"ponte") || has (U"bridge"))
        return U"ponte";

    if (has (U"verso") || has (U"estrofe") || has (U"parte"))
        return U"verso";

    if (has (U"riff") || has (U"base") || has (U"instrumental"))
        return U"instrumental";

    // Other names lose their digits so that numbered repeats share a key: "Tema 2" gives tema. A
    // name of digits alone gives an empty key.
    Text withoutDigits;

    for (auto c : n)
        if (! isDigit (c))
            withoutDigits.push_back (c);

    return trim (withoutDigits);
}

static bool isSectionHeader (const Text& trimmed)
{
    return startsWith (trimmed, U"[") && contains (trimmed, U']');
}

int chartLineKind (const Text& line)
{
    const Text c = cleanPastedText (line);
    const Text t = trim (c);

    if (t.empty())
        return (int) ChartLineKind::Blank;

    // A bracketed header gets this kind whether or not chords follow, so callers have to test the
    // rest of the line, as transposeChart does.
    if (isSectionHeader (t))
        return (int) ChartLineKind::LabelledChords;

    const Text low = lower (t);

    if (startsWith (low, U"tom:") || startsWith (low, U"capotraste") || startsWith (low, U"afina\u00e7\u00e3o") || startsWith (low, U"afinacao"))
        return (int) ChartLineKind::Header;

    // Tested before chords, because with bars read as spaces a line like E|A| would pass as a
    // chord line.
    if (isTabLine (c))
        return (int) ChartLineKind::Tablature;

    if (isChordLine (c))
        return (int) ChartLineKind::ChordLine;

    if (sectionLabelPrefix (c) >= 0)
        return (int) ChartLineKind::LabelledChords;

    return (int) ChartLineKind::Text;
}

int chordStartColumn (const Text& line)
{
    const Text c = cleanPastedText (line);
    const Text t = trimStart (c);

    // The indent is added back: in "  [Intro] C" the bracket is at 6 of the trimmed text, so the
    // result is 6 + 1 + 2 = 9. With nothing after the label the result equals the length of the
    // cleaned line.
    if (isSectionHeader (t))
        return (int) (t.find (U']') + 1 + (c.size() - t.size()));

    const int p = sectionLabelPrefix (c);
    return p >= 0 ? p + 1 : 0;
}

// Splits at plain spaces only, so bars stay inside tokens unless the caller has replaced them. "C
// G7" gives C at 0 and G7 at 3.
std::vector<Column> splitChordColumns (const Text& line)
{
    std::vector<Column> columns;
    size_t i = 0;

    while (i < line.size())
    {
        if (line[i] == U' ')
        {
            ++i;
            continue;
        }

        auto end = line.find (U' ', i);

        if (end == Text::npos)
            end = line.size();

        columns.push_back ({ (int) i, line.substr (i, end - i) });
        i = end;
    }

    return columns;
}

std::vector<Span> splitWords (const Text& t)
{
    std::vector<Span> spans;

    for (const auto& column : splitChordColumns (t))
        spans.push_back ({ column.column, column.column + (int) column.text.size() });

    return spans;
}

} // namespace tra::chordtext

//==============================================================================
namespace tra
{

using namespace chordtext;

juce::String cleanPastedText (const juce::String& text)
{
    return toString (chordtext::cleanPastedText (toText (text)));
}
bool isChordLine (const juce::String& line)
{
    return chordtext::isChordLine (toText (line));
}
bool isTabLine (const juce::String& line)
{
    return chordtext::isTabLine (toText (line));
}
int sectionLabelPrefix (const juce::String& line)
{
    return chordtext::sectionLabelPrefix (toText (line));
}
juce::String sectionKey (const juce::String& name)
{
    return toString (chordtext::sectionKey (toText (name)));
}
juce::String normaliseForMatch (const juce::String& text)
{
    return toString (chordtext::normaliseForMatch (toText (text)));
}
juce::String foldAccents (const juce::String& text)
{
    return toString (chordtext::foldAccents (toText (text)));
}
ChartLineKind chartLineKind (const juce::String& line)
{
    return (ChartLineKind) chordtext::chartLineKind (toText (line));
}
int chordStartColumn (const juce::String& line)
{
    return chordtext::chordStartColumn (toText (line));
}

std::vector<ChordColumn> splitChordColumns (const juce::String& line)
{
    std::vector<ChordColumn> result;

    for (const auto& c : chordtext::splitChordColumns (toText (line)))
        result.push_back ({ c.column, toString (c.text) });

    return result;
}

std::vector<WordSpan> splitWords (const juce::String& text)
{
    std::vector<WordSpan> result;

    for (const auto& s : chordtext::splitWords (toText (text)))
        result.push_back ({ s.start, s.end });

    return result;
}

static bool isTokenCharacter (char32_t c) noexcept
{
    return c != U' ' && c != U'|';
}

static WordSpan tokenSpanAt (const Text& row, int caret)
{
    const int n = (int) row.size();
    caret = juce::jlimit (0, n, caret);

    int at = -1;

    // The character before the caret wins, so a caret right behind a chord still selects it. In "C
    // G7" caret 1 gives 0 to 1, and caret 2, which follows a space, gives 2 to 4.
    if (caret > 0 && isTokenCharacter (row[(size_t) caret - 1]))
        at = caret - 1;
    else if (caret < n && isTokenCharacter (row[(size_t) caret]))
        at = caret;

    if (at < 0)
        return {};

    int start = at;
    int end = at + 1;

    while (start > 0 && isTokenCharacter (row[(size_t) start - 1]))
        --start;

    while (end < n && isTokenCharacter (row[(size_t) end]))
        ++end;

    return { start, end };
}

WordSpan tokenSpanAt (const juce::String& row, int caret)
{
    return tokenSpanAt (toText (row), caret);
}

juce::String keepChordColumns (const juce::String& oldRow, const juce::String& newRow, int caret)
{
    const Text before = toText (oldRow);
    Text row = toText (newRow);
    const int length = (int) row.size();
    caret = juce::jlimit (0, length, caret);
    const int d = length - (int) before.size();

    // After a deletion the lost width is put back as spaces at the caret if anything follows: "Am
    // G" without its m becomes "A   G", with G still at column 4.
    if (d < 0 && ! isBlank (row.substr ((size_t) caret)))
    {
        row.insert ((size_t) caret, (size_t) -d, U' ');
        return toString (row);
    }

    // One note letter typed right in front of a chord lands on that chord's column: it takes the
    // place of the chord's first letter instead of pushing the chord off its syllable.
    if (d == 1 && caret >= 1 && caret < length && (isRootLetter (row[(size_t) caret - 1]) || isLowerRootLetter (row[(size_t) caret - 1])) && isTokenCharacter (row[(size_t) caret]) && (caret == 1 || row[(size_t) caret - 2] == U' ') && before.compare ((size_t) caret - 1, Text::npos, row, (size_t) caret, Text::npos) == 0)
    {
        // The test above also checks that the letter starts a token and that the rest of the row
        // is unchanged. "  Am" typed into "  GAm" becomes "  Gm".
        row.erase ((size_t) caret, 1);
        return toString (row);
    }

    if (d > 0)
    {
        int run = 0;

        while (caret + run < length && row[(size_t) (caret + run)] == U' ')
            ++run;

        // One space is left before a following chord. Typing m in "C   G" gives "Cm   G" with a
        // run of 3, so 2 could go and 1 does, which puts G back at column 4. With too few spaces
        // the chord moves right.
        const int removable = (caret + run < length) ? run - 1 : run;
        const int count = std::min (d, removable);

        if (count > 0)
            row.erase ((size_t) caret, (size_t) count);

        return toString (row);
    }

    return newRow;
}

juce::String setChordAtColumn (const juce::String& rowText, int column, const juce::String& chordText, int* newCaret)
{
    Text row = toText (rowText);
    const Text chord = toText (chordText);
    int col = std::max (0, column);

    // Padding makes a column past the end usable, since the substr calls below need it within the
    // row.
    row = padTo (row, (size_t) col);

    const bool onToken = col < (int) row.size() && isTokenCharacter (row[(size_t) col]);

    if (onToken)
    {
        // The column lies on a chord: the new one takes its place.
        const auto span = tokenSpanAt (row, col);
        // Blanked and not erased, so that later chords keep their columns; an empty chordText thus
        // clears the chord.
        std::fill (row.begin() + span.start, row.begin() + span.end, U' ');
        col = span.start;
    }
    else if (col > 0 && isTokenCharacter (row[(size_t) col - 1]))
    {
        // The syllable right after a chord: that chord stays, and the new one keeps one
        // space from it so the two do not read as one.
        ++col;
        row = padTo (row, (size_t) col);
    }

    const Text head = row.substr (0, (size_t) col);
    const Text tail = row.substr ((size_t) col);
    const int k = leadingSpaces (tail);
    const bool tailHasText = k < (int) tail.size();
    const int chordLength = (int) chord.size();
    Text result;

    // If the gap cannot hold the chord plus a space before further text, that text moves right.
    // Putting Dm7 over Am in "Am  G" needs 4 columns and has 4, so G stays at 4; Dm7/A needs 6 and
    // pushes G to 6.
    if (k < chordLength + (tailHasText ? 1 : 0))
        result = head + chord + (tailHasText ? U" " : U"") + tail.substr ((size_t) k);
    else
        result = head + chord + tail.substr ((size_t) chordLength);

    if (newCaret != nullptr)
        *newCaret = col + chordLength;

    return toString (result);
}

juce::StringArray collectUsedChords (const std::vector<Marker>& markers)
{
    juce::StringArray used;

    auto collect = [&used] (const Text& line)
    {
        for (const auto& c : chordtext::splitChordColumns (replaceChar (line, U'|', U' ')))
        {
            if (chordtext::isChordToken (c.text))
            {
                const auto chord = toString (c.text);

                // Compared by spelling, so C# and Db are listed apart; the list keeps the order of
                // first appearance.
                if (! used.contains (chord))
                    used.add (chord);
            }
        }
    };

    for (const auto& marker : markers)
    {
        for (const auto& line : splitLines (toText (marker.chords)))
            collect (line);

        collect (toText (marker.partChords));
    }

    return used;
}

} // namespace tra
