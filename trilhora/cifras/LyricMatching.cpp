/*
 * Carries the chords of a pasted chart onto a song's markers. findPastedPart proposes one choice
 * per marker, and fillMarkersFromPastedChart reads those choices by marker index. A marker with
 * lyrics has its lines scored by similarity and gets the chords of the best line through
 * moveChords; one without lyrics takes over a whole part. Chord rows and lyric lines are paired by
 * index, and a chord's column is a character position in the lyric below it, so row order and
 * leading spaces must survive each step.
 */
#include "trilhora/cifras/LyricMatching.h"
#include "trilhora/cifras/ChordKeys.h"
#include "trilhora/cifras/ChordLines.h"
#include "trilhora/cifras/ChordTextCore.h"
#include "trilhora/model/Helpers.h"

namespace tra
{

using namespace chordtext;

namespace
{
// Keeps two rows of the distance table instead of all of it: previous[j] is the cost of turning
// the first i - 1 characters of a into the first j of b. CASA against CAMA gives 1.
int editDistance (const Text& a, const Text& b)
{
    std::vector<int> previous (b.size() + 1), row (b.size() + 1);

    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = (int) j;

    for (size_t i = 1; i <= a.size(); ++i)
    {
        row[0] = (int) i;

        for (size_t j = 1; j <= b.size(); ++j)
        {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            row[j] = std::min ({ previous[j] + 1, row[j - 1] + 1, substitution });
        }

        // The finished row is now in previous, so the result is read from there. That also holds
        // for an empty a, where the loop never runs and b.size() comes back.
        std::swap (previous, row);
    }

    return previous[b.size()];
}

float similarity (const Text& a, const Text& b)
{
    const Text x = normaliseForMatch (a);
    const Text y = normaliseForMatch (b);

    if (x.empty() || y.empty())
        return 0.0f;

    if (x == y)
        return 1.0f;

    const int longer = (int) std::max (x.size(), y.size());
    const int difference = std::abs ((int) x.size() - (int) y.size());

    // The distance is at least the difference in length, so such a pair could only score below one
    // half; the table is spared. Lengths 9 and 4 differ by 5, more than 9 / 2 = 4, and give 0.
    if (difference > longer / 2)
        return 0.0f;

    // Five edits with a longer line of 20 characters give 0.75, which just reaches
    // lyricMatchThreshold.
    return 1.0f - (float) editDistance (x, y) / (float) longer;
}

/** numerator / denominator to the nearest integer, halves to the even neighbour. */
int divideRoundingHalfEven (int numerator, int denominator)
{
    // Needs numerator >= 0 and denominator > 0. 3 / 2 is a tie with the odd quotient 1 and becomes
    // 2; 5 / 2 is a tie with the even quotient 2 and stays 2.
    const int quotient = numerator / denominator;
    const int twiceRemainder = 2 * (numerator % denominator);

    if (twiceRemainder > denominator || (twiceRemainder == denominator && (quotient % 2) != 0))
        return quotient + 1;

    return quotient;
}

Text upperPortuguese (const Text& t)
{
    return toText (toUpperPortuguese (toString (t)));
}

// Finds the old word each chord belongs to, takes the new word at the same relative place and
// keeps the chord's offset within it. The lyrics are compared in capitals, so a change of case
// alone returns the chords untouched, bar signs included.
Text moveChords (const Text& chords, const Text& oldLyric, const Text& newLyric)
{
    const Text before = upperPortuguese (trimEnd (oldLyric));
    const Text after = upperPortuguese (trimEnd (newLyric));

    if (before == after || isBlank (chords))
        return chords;

    const auto oldWords = splitWords (before);
    const auto newWords = splitWords (after);

    if (oldWords.empty() || newWords.empty())
        return chords;

    const int nO = (int) oldWords.size();
    const int nN = (int) newWords.size();
    Text out;

    // Bar signs turn into spaces, so they are not carried over, yet the chords keep their columns.
    for (const auto& chord : splitChordColumns (replaceChar (chords, U'|', U' ')))
    {
        const int c = chord.column;
        int w = 0;

        // The last word starting at or before the chord wins; a chord left of the first word falls
        // to word 0.
        for (int i = 0; i < nO; ++i)
            if (oldWords[(size_t) i].start <= c)
                w = i;

        const auto& oldWord = oldWords[(size_t) w];
        const int lengthOld = oldWord.end - oldWord.start;
        const int h = c - oldWord.start;

        // Scaling keeps the first word first and the last word last. Index 3 of five words, laid
        // over three, gives 3 * 2 / 4 = 1.5 and rounds to 2. The max prevents a division by zero
        // when the old line has one word.
        if (nO != nN)
            w = divideRoundingHalfEven (w * (nN - 1), std::max (nO - 1, 1));

        const auto& newWord = newWords[(size_t) std::min (w, nN - 1)];
        const int lengthNew = newWord.end - newWord.start;
        // A chord beyond its word keeps its distance from the word's end: old word 5 to 9, chord
        // at 11 and a new word of 6 characters give 6 + 2 = 8. Otherwise the offset is held
        // between 0 and the new length.
        const int offset = lengthOld < h ? lengthNew + (c - oldWord.end)
                                         : std::min (lengthNew, std::max (h, 0));

        int target = newWord.start + offset;

        // Chords that shorter wording would push together move right, with at least one space
        // between them; otherwise two symbols would merge into one token.
        if (! out.empty())
            target = std::max (target, (int) out.size() + 1);

        out = padTo (out, (size_t) target) + chord.text;
    }

    return out;
}

std::vector<Text> splitRows (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    return splitLines (toText (text));
}

Text joinTrimmedRows (std::vector<Text> rows)
{
    for (auto& row : rows)
        row = trimEnd (row);

    // Only rows at the end are dropped. A blank row in between has to stay, because row j belongs
    // to lyric line j.
    while (! rows.empty() && rows.back().empty())
        rows.pop_back();

    return joinLines (rows);
}
} // namespace

float lineSimilarity (const juce::String& a, const juce::String& b)
{
    return similarity (toText (a), toText (b));
}

int levenshteinDistance (const juce::String& a, const juce::String& b)
{
    return editDistance (toText (a), toText (b));
}

juce::String moveChordsToNewLyrics (const juce::String& chords, const juce::String& oldLyric, const juce::String& newLyric)
{
    return toString (moveChords (toText (chords), toText (oldLyric), toText (newLyric)));
}

void transposePastedChart (PastedChart& chart, int semitones, bool useFlats)
{
    const auto transposer = symbolTransposer (semitones, useFlats);

    for (auto& part : chart.parts)
    {
        // Columns are kept and only the right side is trimmed, since leading spaces place the
        // first chord over its word. Part chords stand over no lyric, so they only keep their
        // gaps.
        for (auto& line : part.lines)
            line.chords = mapChords (line.chords, transposer, true).trimEnd();

        part.chords = mapChords (part.chords, transposer, false).trim();
    }

    if (chart.key.isNotEmpty())
        chart.key = transposeKey (chart.key, semitones);
}

std::vector<int> findPastedPart (const std::vector<Marker>& markers, const PastedChart& chart)
{
    const int numParts = (int) chart.parts.size();
    std::vector<int> choices (markers.size(), PasteChoiceNone);
    std::vector<bool> used ((size_t) numParts, false);
    std::vector<juce::String> partKeys;
    int last = -1;
    bool anyLyrics = false;

    for (const auto& part : chart.parts)
        partKeys.push_back (sectionKey (part.name));

    for (const auto& marker : markers)
        anyLyrics = anyLyrics || marker.lyrics.trim().isNotEmpty();

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& marker = markers[i];

        if (marker.lyrics.trim().isNotEmpty())
        {
            choices[i] = PasteChoiceByLyrics;
            continue;
        }

        const auto key = sectionKey (marker.text);
        int found = -1;

        // Takes the first part with the marker's section key that accept allows, and does nothing
        // once a part is found. The three calls below therefore go from strict to loose: unused
        // and after the last choice, unused anywhere, then a repeat. Markers V, R, V, R on parts
        // V, R, V get 0, 1, 2 and 1.
        auto search = [&] (auto accept)
        {
            for (int e = 0; found < 0 && e < numParts; ++e)
                if (key.isNotEmpty() && partKeys[(size_t) e] == key && accept (e))
                    found = e;
        };

        search ([&] (int e)
                { return ! used[(size_t) e] && e > last; });
        search ([&] (int e)
                { return ! used[(size_t) e]; });
        search ([] (int)
                { return true; });

        // Without lyrics in any marker, order is the remaining clue: an unmatched marker takes the
        // next unused part after the last one chosen.
        if (found < 0 && ! anyLyrics)
            for (int e = last + 1; found < 0 && e < numParts; ++e)
                if (! used[(size_t) e])
                    found = e;

        if (found >= 0)
        {
            choices[i] = found;
            used[(size_t) found] = true;
            last = found;
        }
    }

    return choices;
}

std::vector<PasteMarkerResult> fillMarkersFromPastedChart (std::vector<Marker>& markers, const PastedChart& chart, const std::vector<int>& choices)
{
    struct Line
    {
        int part;
        Text lyric;
        Text chords;
    };

    std::vector<Line> all;

    for (size_t p = 0; p < chart.parts.size(); ++p)
        for (const auto& line : chart.parts[p].lines)
            all.push_back ({ (int) p, toText (line.lyric), toText (line.chords) });

    std::vector<PasteMarkerResult> results (markers.size());
    const int numParts = (int) chart.parts.size();
    int cursor = 0;

    for (size_t i = 0; i < markers.size(); ++i)
    {
        // A choices list shorter than the markers is allowed; the remaining markers receive
        // nothing.
        const int choice = i < choices.size() ? choices[i] : PasteChoiceNone;
        auto& marker = markers[i];
        auto& result = results[i];

        if (choice == PasteChoiceNone)
            continue;

        if (marker.lyrics.trim().isNotEmpty())
        {
            // These point into all, which must not grow from here on.
            std::vector<const Line*> candidates;

            for (const auto& line : all)
                if (choice == PasteChoiceByLyrics || line.part == choice)
                    candidates.push_back (&line);

            if (candidates.empty())
                continue;

            const auto lyrics = splitLines (trimEnd (toText (marker.lyrics)));
            auto rows = splitRows (marker.chords);

            if (rows.size() < lyrics.size())
                rows.resize (lyrics.size());

            const int count = (int) candidates.size();
            // Markers matched by lyrics share cursor, so each continues in the chart where the
            // previous one stopped. A marker tied to one part starts at that part's first line and
            // leaves cursor alone.
            int t = choice == PasteChoiceByLyrics ? cursor : 0;

            for (size_t j = 0; j < lyrics.size(); ++j)
            {
                if (isBlank (lyrics[j]))
                    continue;

                ++result.lyricLines;

                int best = -1;
                float bestScore = 0.0f;

                auto searchRange = [&] (int from, int to)
                {
                    best = -1;
                    bestScore = 0.0f;

                    for (int k = std::max (from, 0); k < std::min (to, count); ++k)
                    {
                        const float score = similarity (candidates[(size_t) k]->lyric, lyrics[j]);

                        // The margin lets the earlier of two equally good lines win, so a repeated
                        // lyric is taken in chart order.
                        if (best < 0 || score > bestScore + 0.001f)
                        {
                            best = k;
                            bestScore = score;
                        }
                    }
                };

                // The next eight lines are tried first, so a repeated chorus finds its nearby
                // copy. The whole candidate list is searched only when none of them reaches the
                // threshold.
                searchRange (t, t + 8);

                if (best < 0 || bestScore < lyricMatchThreshold)
                    searchRange (0, count);

                if (best >= 0 && bestScore >= lyricMatchThreshold)
                {
                    const auto* line = candidates[(size_t) best];
                    // Only a matched row is overwritten; the other rows keep the chords the marker
                    // already had.
                    rows[j] = trimEnd (moveChords (line->chords, line->lyric, lyrics[j]));
                    ++result.matchedLines;
                    t = best + 1;
                }
            }

            marker.chords = toString (joinTrimmedRows (rows));

            if (choice == PasteChoiceByLyrics)
                cursor = t;
        }
        else if (choice >= 0 && choice < numParts)
        {
            const auto& part = chart.parts[(size_t) choice];

            if (! part.lines.empty())
            {
                juce::StringArray lyricLines;
                std::vector<Text> chordRows;

                for (const auto& line : part.lines)
                {
                    lyricLines.add (toUpperPortuguese (line.lyric));
                    chordRows.push_back (toText (line.chords));
                }

                marker.lyrics = lyricLines.joinIntoString ("\n");
                marker.chords = toString (joinTrimmedRows (chordRows));
                result.partLines = (int) part.lines.size();
            }

            // A part without chords of its own leaves the marker's existing part chords in place.
            if (part.chords.isNotEmpty())
            {
                marker.partChords = part.chords;
                result.partChordsSet = true;
            }
        }
    }

    return results;
}

juce::String describePastedPart (const PastedPart& part)
{
    juce::String text;

    if (part.name.isNotEmpty())
        text << "[" << part.name << "]  ";

    if (! part.lines.empty())
    {
        auto lyric = part.lines.front().lyric.trim();

        // Lyrics of up to 38 characters are shown whole; one of 39 or more becomes 36 characters
        // and an ellipsis.
        if (lyric.length() >= 39)
            lyric = lyric.substring (0, 36) + juce::String::fromUTF8 (u8"\u2026");

        const int count = (int) part.lines.size();
        text << lyric << "  (" << count << (count == 1 ? " linha)" : " linhas)");
    }
    else if (part.chords.isNotEmpty())
    {
        text << "notas: " << part.chords;
    }

    return text.isEmpty() ? juce::String ("(vazia)") : text;
}

} // namespace tra
