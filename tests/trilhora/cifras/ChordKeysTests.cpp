// Keys, harmonic fields, suggestions, both transposers, mapChords and whole-chart transposition.
#include "CifraTestUtil.h"
#include "trilhora/cifras/ChordKeys.h"
#include "trilhora/cifras/ChordSymbols.h"

#include <gtest/gtest.h>

using tra::test::joined;
using tra::test::u;

// Checks the key and chord arithmetic, from single notes and keys up to whole charts and markers.
// Two ways of moving a chord are compared with tables: one shortens long results for chord
// symbols, the other keeps the spelling of a chart token. A mapper built on the first is then
// carried across whole lines, where either the columns or the gaps between chords are preserved.
// The tests share no state, so a failing row points at the function named in its test.
static juce::StringArray chords (const std::vector<const char*>& list)
{
    juce::StringArray result;

    for (auto* c : list)
        result.add (u (c));

    return result;
}

TEST (ChordKeys, NoteNamesAndFlatKeys)
{
    // Any integer is reduced modulo 12, negative ones too: -14 + 24 = 10, which is Bb with flats
    // and A# with sharps.
    EXPECT_EQ (tra::noteName (-1, false), "B");
    EXPECT_EQ (tra::noteName (13, true), "Db");
    EXPECT_EQ (tra::noteName (10, false), "A#");
    EXPECT_EQ (tra::noteName (-14, true), "Bb");

    // F, Gm, Dm and Cm have no flat in their names, so the answer depends on the key and not on
    // its spelling. Outer spaces are ignored, and text that is no key counts as not using flats.
    for (auto* key : { "F", "Gm", "Bb", "Dm", "Ebm", "Db", "Cm", " Gb " })
        EXPECT_TRUE (tra::keyUsesFlats (key)) << key;

    for (auto* key : { "E", "F#m", "C", "Am", "", "x", "Em", "G" })
        EXPECT_FALSE (tra::keyUsesFlats (key)) << key;
}

TEST (ChordKeys, HarmonicFieldAndLabels)
{
    // Minor keys follow the natural minor scale, so the fifth chord of Em is Bm, not B. Notes take
    // the spelling of the key: D#° in E, but Eb in Bb. Text that is no key gives an empty list.
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        { "E", { "E", "F#m", "G#m", "A", "B", "C#m", u8"D#°" } },
        { "Em", { "Em", u8"F#°", "G", "Am", "Bm", "C", "D" } },
        { "em", { "Em", u8"F#°", "G", "Am", "Bm", "C", "D" } },
        { "F", { "F", "Gm", "Am", "Bb", "C", "Dm", u8"E°" } },
        { "Bb", { "Bb", "Cm", "Dm", "Eb", "F", "Gm", u8"A°" } },
        { "C#m", { "C#m", u8"D#°", "E", "F#m", "G#m", "A", "B" } },
        { "x", {} },
        { "", {} },
    };

    for (const auto& [key, expected] : cases)
    {
        SCOPED_TRACE (key);
        EXPECT_EQ (tra::harmonicField (key), chords (expected));
    }

    // The labels run parallel to harmonicField: index 1 is ii for the F#m of E, and ii° for the
    // F#° of Em.
    EXPECT_EQ (tra::degreeLabels (false), chords ({ "I", "ii", "iii", "IV", "V", "vi", u8"vii°" }));
    EXPECT_EQ (tra::degreeLabels (true), chords ({ "i", u8"ii°", "III", "iv", "v", "VI", "VII" }));
}

TEST (ChordKeys, SuggestChords)
{
    const juce::StringArray used { "A", "E/G#", "Cadd9" };

    // The field comes first, then the used chords, then the common list. In E the prefix C finds
    // C#m in the field, Cadd9 among the used chords and C in the common list, which fills the
    // result up to the limit.
    const auto withC = tra::suggestChords ("C", "E", used, 14);
    ASSERT_FALSE (withC.isEmpty());
    EXPECT_EQ (withC[0], "C#m");
    EXPECT_EQ (withC[1], "Cadd9");
    EXPECT_EQ (withC[2], "C");
    EXPECT_EQ (withC.size(), 14);
    auto distinct = withC;
    distinct.removeDuplicates (false);
    EXPECT_EQ (distinct, withC);

    EXPECT_EQ (tra::suggestChords ("G#", "E", used, 14)[0], "G#m");

    // No prefix: the field and the used chords, nothing from the common list.
    EXPECT_EQ (tra::suggestChords ("", "E", used, 14),
               chords ({ "E", "F#m", "G#m", "A", "B", "C#m", u8"D#°", "E/G#", "Cadd9" }));
    // The limit cuts the end of the list. The uncut one above has 9 entries from 7 field and 3
    // used chords, because A is in both.
    EXPECT_EQ (tra::suggestChords ("", "E", used, 3), chords ({ "E", "F#m", "G#m" }));
    EXPECT_TRUE (tra::suggestChords ("Zz", "E", used, 14).isEmpty());
}

TEST (ChordKeys, TransposeKeyAndInterval)
{
    // The result has a fixed spelling per key, whatever the input used: C# moved by 0 becomes Db,
    // and Ebm down 2 becomes C#m. A suffix such as the 7 of E7 is dropped, and text that is no key
    // gives an empty string.
    const std::tuple<const char*, int, const char*> keys[] = {
        { "E", -1, "Eb" },
        { "E", 8, "C" },
        { "Am", 1, "Bbm" },
        { "Em", 4, "G#m" },
        { "x", 3, "" },
        { "E7", 1, "F" },
        { "C#", 0, "Db" },
        { "F#", 12, "F#" },
        { "Gb", 0, "F#" },
        { "Ebm", -2, "C#m" },
        { " D ", 2, "E" },
    };

    for (const auto& [key, n, expected] : keys)
    {
        SCOPED_TRACE (juce::String (key) + " " + juce::String (n));
        EXPECT_EQ (tra::transposeKey (key, n), expected);
    }

    // The result is the shorter way round, from -5 to 6. G to C is 0 - 7 = -7, which becomes 5;
    // the tritone from E to Bb is given as 6, not -6.
    EXPECT_EQ (tra::keyInterval ("E", "D"), -2);
    EXPECT_EQ (tra::keyInterval ("D", "E"), 2);
    EXPECT_EQ (tra::keyInterval ("G", "C"), 5);
    EXPECT_EQ (tra::keyInterval ("E", "Bb"), 6);
    EXPECT_EQ (tra::keyInterval ("Am", "Am"), 0);
    EXPECT_EQ (tra::keyInterval ("C#m", "E"), 3); // the mode is ignored
    EXPECT_EQ (tra::keyInterval ("x", "E"), 0);

    const char* const names[] = { "C", "C#", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B", "Cb", "B#" };

    for (auto* from : names)
        for (auto* to : names)
        {
            // Compares pitch classes and not names, because transposeKey may respell: C to C#
            // gives 1, and C moved by 1 is named Db.
            const int d = tra::keyInterval (from, to);
            EXPECT_TRUE (d >= -5 && d <= 6) << from << " -> " << to << " = " << d;
            EXPECT_EQ (tra::pitchClassOf (tra::transposeKey (from, d)), tra::pitchClassOf (to)) << from << " -> " << to;
        }
}

TEST (ChordKeys, TransposeChordSymbol)
{
    // A result longer than 7 characters is respelled: Em7(b5) up 2 would be F#m7(b5) with 8, so it
    // becomes F#m7⁵- with 6. Whole octaves leave the text alone, so C#m7 stays as it is even when
    // flats are asked for. The 9 of C6/9 is no bass note and doesn't move.
    const std::tuple<const char*, int, bool, const char*> cases[] = {
        { "E/G#", 3, false, "G/B" },
        { "C#m7", 1, true, "Dm7" },
        { "A7M", -2, false, "G7M" },
        { "C6/9", 2, false, "D6/9" },
        { "Bsus4", 1, false, "Csus4" },
        { "Em7(b5)", 2, false, u8"F#m7⁵-" },
        { "Ab", 1, true, "A" },
        { "C", 12, false, "C" },
        { "C#m7", -12, true, "C#m7" },
        { "la", 3, false, "la" },
        { "x2", 3, false, "x2" },
        { "Bbadd9", 1, false, "Badd9" },
        { "Cadd9", 1, false, "C#add9" },
        { "Cm7(b5)", 13, true, "Dbm7⁵-" },
    };

    for (const auto& [chord, n, flats, expected] : cases)
    {
        SCOPED_TRACE (juce::String (chord) + " " + juce::String (n));
        EXPECT_EQ (tra::transposeChordSymbol (u (chord), n, flats), u (expected));
    }

    // Nothing fits: the first candidate comes back, longer than 7.
    EXPECT_EQ (tra::transposeChordSymbol ("Csus4/E", 1, false), "C#sus4/F");
}

TEST (ChordKeys, TransposeChord)
{
    // No shortening here: D#7(4/9) keeps its 8 characters. A bracket on one side is carried along,
    // but a token bracketed on both sides is left alone, even (E). Bem shows that a word beginning
    // with a note letter is not a chord.
    const std::tuple<const char*, int, bool, const char*> cases[] = {
        { "x2", 2, false, "x2" },
        { u8"Bº", 1, false, u8"C°" },
        { "Bem", 2, false, "Bem" },
        { "C#7(4/9)", 2, false, "D#7(4/9)" },
        { "(E", 2, false, "(F#" },
        { "E)", 2, false, "F#)" },
        { "(E)", 2, false, "(E)" },
        { "Cmaj7", 1, true, "Dbmaj7" },
        { "Am/G", -2, true, "Gm/F" },
        { "(repete)", 5, false, "(repete)" },
        { "E", 0, false, "E" },
    };

    for (const auto& [token, n, flats, expected] : cases)
    {
        SCOPED_TRACE (token);
        EXPECT_EQ (tra::transposeChord (u (token), n, flats), u (expected));
    }
}

TEST (ChordKeys, MapChords)
{
    struct Case
    {
        const char* line;
        int n;
        // With keep true, chords hold their columns; with false, the gaps between them are held.
        bool flats, keep;
        const char* expected;
    };

    // Up 2 with columns kept, the B of "E B" belongs at column 2, but F# and one space now take
    // columns 0 to 2, so C# goes to 3. With gaps kept, C#m becoming Dm pulls the rest of the line
    // one column to the left.
    const Case cases[] = {
        { "E    B   C#m", 1, true, true, "F    C   Dm" },
        { "E B", 2, false, true, "F# C#" },
        { "E | B", 2, false, true, "F# | C#" },
        { "E|B", 2, false, true, "F#|C#" },
        { "E | C#m | A", 1, true, false, "F | Dm | Bb" },
        { "E  B  C#m", 1, true, false, "F  C  Dm" },
        { "F    C   Dm", -1, false, true, "E    B   C#m" },
        { "  E   B", 1, true, false, "  F   C" },
        { "E  la  B", 2, false, true, "F# la  C#" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // On a single chord line the chart function and mapChords with the symbol transposer must
        // agree. The null means that no list of long chords is wanted.
        EXPECT_EQ (tra::transposeChartWith (c.line, c.n, c.flats, nullptr, c.keep), c.expected);
        EXPECT_EQ (tra::mapChords (c.line, tra::symbolTransposer (c.n, c.flats), c.keep), c.expected);
    }

    // Round trip.
    const auto there = tra::transposeChartWith ("E    B   C#m", 1, true, nullptr, true);
    // The way back asks for sharps; with flats the last chord would return as Dbm.
    EXPECT_EQ (tra::transposeChartWith (there, -1, false, nullptr, true), "E    B   C#m");

    // A mapper that drops everything leaves the bars, at their columns when keeping columns.
    const tra::ChordMapper drop = [] (const juce::String&)
    { return juce::String(); };
    // The bars stay at columns 2 and 7. With gaps kept, as in the next check, the second one ends
    // up at column 5.
    EXPECT_EQ (tra::mapChords ("E | B  |  C", drop, true), "  |    |");
    EXPECT_EQ (tra::mapChords ("E | B  |  C", drop, false), "  |  |");

    // Grown chords push the next one but keep one space.
    juce::StringArray longChords;
    // C#sus4/F has 8 characters and covers columns 0 to 7, so the chord that stood at column 8
    // moves to 9.
    EXPECT_EQ (tra::transposeChartWith ("Csus4/E G", 1, false, &longChords, true), "C#sus4/F G#");
    EXPECT_EQ (tra::transposeChartWith ("Csus4/E Csus4/E", 1, false, &longChords, false), "C#sus4/F C#sus4/F");
    // The two calls above met this chord three times and added to the same list, which still holds
    // it once.
    EXPECT_EQ (longChords, juce::StringArray ("C#sus4/F"));
}

TEST (ChordKeys, TransposeChart)
{
    const auto chart = joined ({ "Intro: E  B  C#m  A", "E  B  (repete)", "la" });
    // The labelled line keeps its gaps, so its second chord moves from column 10 to 11. The bare
    // chord row keeps its columns: C# stays at 3 and the remark at 6.
    EXPECT_EQ (tra::transposeChart (chart, 2, false), joined ({ "Intro: F#  C#  D#m  B", "F# C# (repete)", "la" }));

    EXPECT_EQ (tra::transposeChart ("Tom: D (forma dos acordes no tom de C)", 2, false),
               "Tom: E (forma dos acordes no tom de D)");

    const auto full = joined ({ u8"Noite de Estrelas",
                                u8"Tom: E",
                                u8"Capotraste na 2ª casa",
                                u8"",
                                u8"[Refrão] E  B",
                                u8"[Solo]",
                                u8"E|--4--6--|",
                                u8"E             C#m7(11)",
                                u8"Ô coração, não há canção",
                                u8"Verso 2: E  A" });

    // The tablature line starts with E and a bar, yet must not be read as a chord. D#m7(11) stays
    // at column 14 and isn't shortened, although it has 8 characters.
    const auto expected = joined ({ u8"Noite de Estrelas",
                                    u8"Tom: F#",
                                    u8"Capotraste na 2ª casa",
                                    u8"",
                                    u8"[Refrão] F#  C#",
                                    u8"[Solo]",
                                    u8"E|--4--6--|",
                                    u8"F#            D#m7(11)",
                                    u8"Ô coração, não há canção",
                                    u8"Verso 2: F#  B" });

    EXPECT_EQ (tra::transposeChart (full, 2, false), expected);

    // Line ends of any kind; tabs and no-break spaces are cleaned on the way.
    EXPECT_EQ (tra::transposeChart (u (u8"Tom: Am\r\nAm\tG\rla\u00a0la"), -2, true), "Tom: Gm\nGm    F\nla la");
    EXPECT_EQ (tra::transposeChart ("Tom: Em  (capo C#m)", 1, false), "Tom: Fm  (capo Dm)");
}

TEST (ChordKeys, TransposeMarkers)
{
    std::vector<tra::Marker> markers (3);
    // partChords keeps its gaps and loses the outer spaces, while the chord rows of the next
    // marker keep their columns: B at column 8 becomes C at column 8.
    markers[0].partChords = "  E | B | C#m  ";
    // The blank row has to survive, otherwise the second chord row would no longer match the third
    // lyric row.
    markers[1].chords = u (u8"E       B\n\nC#m     A   ");
    markers[1].lyrics = u (u8"Na noite clara\n\nCoração na mão");
    markers[2].chords = "Csus4/E";

    juce::StringArray longChords;
    tra::transposeMarkers (markers, 1, false, &longChords);

    EXPECT_EQ (markers[0].partChords, "F | C | Dm");
    EXPECT_EQ (markers[1].chords, "F       C\n\nDm      A#");
    EXPECT_EQ (markers[1].lyrics, u (u8"Na noite clara\n\nCoração na mão"));
    EXPECT_EQ (markers[2].chords, "C#sus4/F");
    EXPECT_EQ (longChords, juce::StringArray ("C#sus4/F"));
}
