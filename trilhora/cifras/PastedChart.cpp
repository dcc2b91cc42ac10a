/*
 * Turns pasted chart text into a PastedChart and rewrites chart text into the program's notation.
 * ChartParser reads line by line and holds a chord line back in pending until the next line shows
 * whether it stands over a lyric or on its own; flush settles the held line and finish stores the
 * current part, so flush has to run first. The rewrite works without the parser: it classifies
 * each line with chartLineKind and changes it in place. Both depend on character columns, which
 * tie a chord to the lyric below it.
 */
#include "trilhora/cifras/PastedChart.h"
#include "trilhora/cifras/ChordLines.h"
#include "trilhora/cifras/ChordTextCore.h"
#include "trilhora/model/Helpers.h"

#include <set>

namespace tra
{

using namespace chordtext;

namespace
{
struct WorkPart
{
    Text name;
    std::vector<PastedLine> lines;
    Text chords;

    bool hasContent() const { return ! lines.empty() || ! chords.empty(); }
};

// Good for a single parse, because the result is moved out of the member at the end;
// parsePastedChart creates a new parser per call.
class ChartParser
{
public:
    PastedChart parse (const juce::String& input)
    {
        // Pairs are replaced before lone carriage returns. The other way round each pair would
        // become two line ends, and the extra blank line would close the current part.
        Text text = replaceAll (toText (input), U"\r\n", U"\n");
        text = cleanPastedText (replaceChar (text, U'\r', U'\n'));
        const auto lines = splitLines (text);

        size_t start = 0;

        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (startsWith (lower (trim (lines[i])), U"tom:"))
            {
                chart.key = toString (readKey (lines[i]));
                // Everything down to the "Tom:" line is skipped, so titles above it don't become
                // lyrics. Without such a line parsing starts at the top.
                start = i + 1;
                break;
            }
        }

        for (size_t i = start; i < lines.size(); ++i)
            parseLine (lines[i]);

        flush();
        finish();

        // Also reached when a "Tom:" line was found but held no readable key.
        if (chart.key.isEmpty())
            guessKey();

        return std::move (chart);
    }

private:
    PastedChart chart;
    std::set<Text> shortenedSeen; // the tokens already noted in chart.shortenedChords
    WorkPart current;
    Text pending;

    // The line must begin with "tom:" once trimmed, as substr (4) cuts that off. A key after "tom
    // de " wins over the first one: "Tom: G (tom de E)" gives E. What remains is the root plus "m"
    // for minor.
    static Text readKey (const Text& line)
    {
        const Text rest = trim (trim (line).substr (4));
        Text key = normaliseChord (rest.substr (0, rest.find (U' ')), nullptr);

        const auto shapes = lower (rest).find (U"tom de ");

        if (shapes != Text::npos)
        {
            Text other = rest.substr (shapes + 7);
            other = trim (other.substr (0, other.find (U')')));
            other = normaliseChord (other.substr (0, other.find (U' ')), nullptr);

            if (! other.empty())
                key = other;
        }

        if (key.empty())
            return {};

        return chordRoot (key) + (isMinorKey (key) ? U"m" : U"");
    }

    Text normaliseChordLine (const Text& line, bool keepColumns)
    {
        auto mapped = mapChords (
            line, [this] (const Text& token) -> Text
            {
                                         // An empty result makes mapChords leave the token out.
                                         if (isRepeatMarker (token))
                                             return {};

                                         bool shortened = false;
                                         auto chord = normaliseChord (token, &shortened);

                                         // The set is keyed by the token as written, so a chord
                                         // repeated through the song is noted once.
                                         if (shortened && ! chord.empty() && shortenedSeen.insert (token).second)
                                             chart.shortenedChords.add (toString (token + U" \u2192 " + chord));

                                         return chord; },
            keepColumns);

        return trimEnd (mapped);
    }

    // Files the held chord line as part chords, because no lyric followed it. If the current part
    // already has lyric lines, it is finished and the chords open a new part without a name; part
    // chords therefore always precede the lines of their part.
    void flush()
    {
        if (pending.empty())
            return;

        const Text chords = trim (normaliseChordLine (pending, false));
        pending.clear();

        if (chords.empty())
            return;

        if (! current.lines.empty())
            finish();

        current.chords = current.chords.empty() ? chords : current.chords + U"   " + chords;
    }

    void finish()
    {
        // A part that has only a name is dropped. The reset below also clears the name, so it
        // can't leak into the next part.
        if (current.hasContent())
            chart.parts.push_back ({ toString (current.name), std::move (current.lines), toString (current.chords) });

        current = {};
    }

    // The order of the tests decides what a line is. Capo, tuning and tablature lines return
    // without flush, so a chord line held above them still waits for the next lyric.
    void parseLine (const Text& line)
    {
        const Text e = trimEnd (line);
        const Text t = trim (e);
        const Text low = lower (t);

        if (t.empty())
        {
            flush();

            // The test protects a fresh heading: with "[Refrão]" followed by a blank line, finish
            // would throw the name away before its first lyric arrives.
            if (current.hasContent())
                finish();

            return;
        }

        if (startsWith (low, U"capotraste") || startsWith (low, U"capo "))
        {
            chart.capo = toString (t);
            return;
        }

        if (startsWith (low, U"afina\u00e7\u00e3o") || startsWith (low, U"afinacao") || isTabLine (e))
            return;

        if (startsWith (t, U"[") && contains (t, U']'))
        {
            flush();
            finish();

            const auto open = t.find (U'[');
            const auto close = t.find (U']', open);
            current.name = trim (t.substr (open + 1, close - open - 1));

            // Chords may follow the bracket on the same line; other text there is not kept. Plain
            // assignment is enough, as finish has just emptied current.
            const Text after = e.substr (e.find (U']') + 1);

            if (isChordLine (after))
                current.chords = trim (normaliseChordLine (after, false));

            return;
        }

        const bool chordLine = isChordLine (e);
        const int p = sectionLabelPrefix (e);

        // A line that also reads as chords is not taken as a label. The character at p is left out
        // of both halves: with p = 5, "Intro: G D" splits into "Intro" and " G D".
        if (p >= 0 && ! chordLine)
        {
            flush();
            finish();
            current.name = trim (e.substr (0, (size_t) p));
            current.chords = trim (normaliseChordLine (e.substr ((size_t) p + 1), false));
            return;
        }

        if (chordLine)
        {
            // Of two chord lines in a row the first goes to the part chords here; without flush it
            // would be overwritten. The new one keeps its leading spaces, since they carry the
            // columns.
            flush();
            pending = e;
            return;
        }

        addLyric (e);
    }

    void addLyric (const Text& e)
    {
        const int indent = leadingSpaces (e);
        PastedLine line;
        line.lyric = toString (trim (e));

        if (! pending.empty())
        {
            Text chords = normaliseChordLine (pending, true);

            // The lyric lost its indent, so the chords move left by as much, without passing
            // column 0 or touching each other. With indent 4, G, D and Em at 0, 4 and 10 land at
            // 0, 2 and 6.
            if (indent > 0)
            {
                Text moved;

                for (const auto& c : splitChordColumns (chords))
                {
                    const int target = moved.empty() ? std::max (c.column - indent, 0)
                                                     : std::max (c.column - indent, (int) moved.size() + 1);
                    moved.append ((size_t) std::max (0, target - (int) moved.size()), U' ');
                    moved += c.text;
                }

                chords = moved;
            }

            line.chords = toString (trimEnd (chords));
            pending.clear();
        }

        current.lines.push_back (std::move (line));
    }

    // Follows the order of the chart: a part's own chords come before its lines, and the first
    // token with a root decides. If there is none, the key stays empty and keyGuessed false.
    void guessKey()
    {
        auto firstChord = [] (const juce::String& chords) -> Text
        {
            // Bar signs are skipped: they are tokens of a chord line but never a key.
            for (const auto& c : splitChordColumns (replaceChar (toText (chords), U'|', U' ')))
                if (! chordRoot (c.text).empty())
                    return c.text;

            return {};
        };

        for (const auto& part : chart.parts)
        {
            Text chord = firstChord (part.chords);

            for (size_t i = 0; chord.empty() && i < part.lines.size(); ++i)
                chord = firstChord (part.lines[i].chords);

            if (! chord.empty())
            {
                chart.key = toString (chordRoot (chord) + (isMinorKey (chord) ? U"m" : U""));
                chart.keyGuessed = true;
                return;
            }
        }
    }
};

Text upperPortuguese (const Text& t)
{
    return toText (toUpperPortuguese (toString (t)));
}

Text capitalMAsMinor (const Text& token)
{
    return readCapitalMAsMinor (token);
}
Text capitalised (const Text& token)
{
    return capitaliseChordLetters (token);
}

Text rewriteLabelledLine (const Text& line)
{
    // The cast turns a negative column into a huge one, and min then makes the whole line the
    // label.
    const auto start = std::min ((size_t) chordStartColumn (line), line.size());
    const Text rest = line.substr (start);
    const Text chords = isChordLine (rest) ? mapChords (rest, capitalMAsMinor, false) : rest;
    return upperPortuguese (line.substr (0, start)) + chords;
}

// Tries the line with capital chord letters and accepts that reading only if the result is a chord
// line or a labelled one. Otherwise the original, not the copy, is put in capitals as lyric text.
Text rewriteTextLine (const Text& line)
{
    Text copy = mapChords (line, capitalised, true);
    const auto colon = line.find (U':');

    // Only what follows the colon is changed, so "intro: am f" keeps its label intact for the test
    // of labelled chords.
    if (colon != Text::npos && colon > 0)
        copy = line.substr (0, colon + 1) + mapChords (line.substr (colon + 1), capitalised, false);

    if (copy != line && ! isBlank (line) && isChordLine (copy))
        return mapChords (copy, capitalMAsMinor, true);

    if (copy != line && chartLineKind (copy) == (int) ChartLineKind::LabelledChords)
        return rewriteLabelledLine (copy);

    return upperPortuguese (line);
}
} // namespace

PastedChart parsePastedChart (const juce::String& text)
{
    return ChartParser().parse (text);
}

// Title and artist are set only when a "Tom:" line comes before the first chords. The key comes
// from a full parse, so it may be one guessed from a chord.
void keyFromChartText (const juce::String& text, juce::String& title, juce::String& artist, juce::String& key)
{
    title.clear();
    artist.clear();
    key.clear();

    std::vector<Text> collected;

    for (const auto& line : splitLines (toText (text)))
    {
        const Text t = trim (line);

        if (startsWith (lower (t), U"tom:"))
        {
            if (collected.size() > 0)
                title = toString (collected[0]);

            if (collected.size() > 1)
                artist = toString (collected[1]);

            break;
        }

        const auto kind = (ChartLineKind) chartLineKind (t);

        if (! t.empty() && kind == ChartLineKind::Text)
            collected.push_back (t);

        if (kind == ChartLineKind::ChordLine || kind == ChartLineKind::LabelledChords)
            break;
    }

    key = parsePastedChart (text).key;
}

juce::String normaliseChartText (const juce::String& text)
{
    // Line ends are unified first so that a lone carriage return still ends a line.
    Text all = replaceAll (toText (text), U"\r\n", U"\n");
    auto lines = splitLines (cleanPastedText (replaceChar (all, U'\r', U'\n')));

    for (auto& line : lines)
    {
        switch ((ChartLineKind) chartLineKind (line))
        {
            case ChartLineKind::ChordLine:
                // Columns are kept because the lyric below relies on them.
                line = mapChords (line, capitalMAsMinor, true);
                break;
            case ChartLineKind::LabelledChords:
                line = rewriteLabelledLine (line);
                break;
            case ChartLineKind::Text:
                line = rewriteTextLine (line);
                break;
            case ChartLineKind::Blank:
            case ChartLineKind::Tablature:
            case ChartLineKind::Header:
                break;
        }
    }

    return toString (joinLines (lines));
}

} // namespace tra
