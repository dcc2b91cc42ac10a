// Lyric matching between markers and a pasted chart: similarity, chords carried to the marker's
// own wording (same word, same syllable), default parts, filling the markers, part summaries.
#include "ChartFixtures.h"
#include "trilhora/cifras/ChordText.h"

#include <gtest/gtest.h>

using tra::test::columnOf;
using tra::test::joined;
using tra::test::u;

namespace
{
tra::Marker marker (const char* name, const char* lyrics = "", const char* chords = "")
{
    tra::Marker m;
    m.text = u (name);
    m.lyrics = u (lyrics);
    m.chords = u (chords);
    return m;
}

tra::PastedPart part (const char* name, std::vector<std::pair<const char*, const char*>> lines, const char* chords = "")
{
    tra::PastedPart p;
    p.name = u (name);
    p.chords = u (chords);

    for (const auto& [lyric, lineChords] : lines)
        p.lines.push_back ({ u (lyric), u (lineChords) });

    return p;
}

/** A chord line with the given chords at the given columns. */
juce::String spaced (std::vector<std::pair<int, const char*>> chords)
{
    juce::String line;

    for (const auto& [column, chord] : chords)
        line = line.paddedRight (' ', column) + u (chord);

    return line;
}

/** Column of the n-th token of a chord line. */
int tokenColumn (const juce::String& chords, int n)
{
    const auto columns = tra::splitChordColumns (chords);
    return n < (int) columns.size() ? columns[(size_t) n].column : -1;
}
} // namespace

TEST (ChordLyricMatching, LineSimilarity)
{
    struct Case
    {
        const char* a;
        const char* b;
        float expected;
    };

    const Case cases[] = {
        { "NA NOITE CLARA EU VI VOCE CHEGAR", u8"Na noite clara, eu vi você chegar!", 1.0f },
        { u8"CORAÇÃO NA MÃO", u8"coracao... na mao", 1.0f },
        { u8"Canta comigo esta canção", u8"Canta comigo essa canção", 1.0f - 1.0f / 24.0f },
        { "", "Na noite", 0.0f },
        { "?!...", "?!...", 0.0f },
        { "Na noite", u8"Na noite clara eu vi você chegar", 0.0f }, // lengths too far apart
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.b);
        EXPECT_FLOAT_EQ (tra::lineSimilarity (u (c.a), u (c.b)), c.expected);
    }

    EXPECT_LT (tra::lineSimilarity ("Todo o caminho ate o mar", "Na noite clara"), 0.5f);

    EXPECT_EQ (tra::levenshteinDistance ("kitten", "sitting"), 3);
    EXPECT_EQ (tra::levenshteinDistance ("", "abc"), 3);
    EXPECT_EQ (tra::levenshteinDistance (u (u8"canção"), "cancao"), 2); // characters, not bytes
    EXPECT_EQ (tra::levenshteinDistance ("igual", "igual"), 0);
}

TEST (ChordLyricMatching, MoveChordsToNewLyrics)
{
    EXPECT_EQ (tra::moveChordsToNewLyrics ("D       A", "Na noite clara", "NA  NOITE CLARA"), "D        A");

    // Same lyric once upper-cased: untouched, bars and spacing included.
    EXPECT_EQ (tra::moveChordsToNewLyrics ("D |  A  ", u (u8"coração"), u (u8"CORAÇÃO  ")), "D |  A  ");
    EXPECT_EQ (tra::moveChordsToNewLyrics ("   ", "a", "b"), "   ");
    EXPECT_EQ (tra::moveChordsToNewLyrics ("D", "  ", "la"), "D");

    // Punctuation and accents of the other wording: every chord stays on its word.
    const auto pasted = u (u8"Ô ô ô, coração na mão");
    const auto mine = u (u8"Ô Ô Ô CORAÇÃO NA MÃO");
    const auto moved = tra::moveChordsToNewLyrics ("G      D          A", pasted, mine);
    EXPECT_EQ (tokenColumn (moved, 0), 0);
    EXPECT_EQ (tokenColumn (moved, 1), columnOf (mine, u8"CORAÇÃO"));
    EXPECT_EQ (tokenColumn (moved, 2), columnOf (mine, u8"MÃO"));

    // Inside a word the chord keeps its syllable offset, but never passes the new word's end.
    EXPECT_EQ (tra::moveChordsToNewLyrics ("    A", u (u8"Na canção"), u (u8"NA  CANÇÃO")), "     A");
    EXPECT_EQ (tra::moveChordsToNewLyrics ("      E", "Sol maior", "Sol mar"), "      E");
    EXPECT_EQ (tra::moveChordsToNewLyrics ("        E", "Sol maior", "Sol mar"), "       E");

    // After the end of a word, and before the first word.
    EXPECT_EQ (tra::moveChordsToNewLyrics ("          A", "Na noite", u (u8"Na  noitão")), spaced ({ { 12, "A" } }));
    EXPECT_EQ (tra::moveChordsToNewLyrics ("E  B", "   la la", "la la"), "E B");

    // More words: the chords go to proportionally placed words.
    const auto spread = tra::moveChordsToNewLyrics ("C   D     E", "um dois tres", "um dois tres quatro cinco");
    EXPECT_EQ (spread, spaced ({ { 0, "C" }, { 9, "D" }, { 22, "E" } }));

    // Chords never touch: one space at least.
    EXPECT_EQ (tra::moveChordsToNewLyrics ("C#m7 B", "aaaa b", "a b"), "C#m7 B");
}

TEST (ChordLyricMatching, TransposePastedChart)
{
    auto chart = tra::parsePastedChart (tra::test::noiteDeEstrelasChart());
    const int n = tra::keyInterval (chart.key, "E");
    ASSERT_EQ (n, 2);

    tra::transposePastedChart (chart, n, tra::keyUsesFlats ("E"));
    EXPECT_EQ (chart.key, "E");
    EXPECT_EQ (chart.parts[0].chords, "E  B  C#m  A");
    EXPECT_EQ (chart.parts[3].chords, "A  E  B  C#m");

    const auto& line = chart.parts[1].lines[0];
    EXPECT_EQ (tokenColumn (line.chords, 1), columnOf (line.lyric, "chegar"));
    EXPECT_EQ (chart.parts[4].lines[1].chords, u (u8"C#m       G#m7       C#°"));

    tra::PastedChart keyless;
    keyless.parts.push_back (part ("", { { "la", "F  C" } }));
    tra::transposePastedChart (keyless, -1, true);
    EXPECT_EQ (keyless.key, "");
    EXPECT_EQ (keyless.parts[0].lines[0].chords, "E  B");
}

TEST (ChordLyricMatching, FindPastedPart)
{
    tra::PastedChart chart;
    chart.parts = { part ("Intro", {}, "D A"), part ("Primeira Parte", { { "la", "D" } }), part (u8"Refrão", { { "lu", "G" } }), part ("Solo", {}, "G D") };

    const std::vector<tra::Marker> markers { marker ("Intro"), marker ("Verso", "NA NOITE"), marker (u8"Refrão"), marker ("Solo") };
    EXPECT_EQ (tra::findPastedPart (markers, chart), (std::vector<int> { 0, tra::PasteChoiceByLyrics, 2, 3 }));

    // A chorus sung twice takes the one part twice; an unknown name gets nothing when lyrics exist.
    const std::vector<tra::Marker> twice { marker (u8"Refrão"), marker ("Ponte"), marker ("Coro"), marker ("X", "la") };
    EXPECT_EQ (tra::findPastedPart (twice, chart), (std::vector<int> { 2, tra::PasteChoiceNone, 2, tra::PasteChoiceByLyrics }));

    // No lyrics anywhere: markers with unmatched names take the unused parts in order.
    const std::vector<tra::Marker> bare { marker ("Solo"), marker ("A"), marker ("B"), marker ("C") };
    EXPECT_EQ (tra::findPastedPart (bare, chart), (std::vector<int> { 3, tra::PasteChoiceNone, tra::PasteChoiceNone, tra::PasteChoiceNone }));

    const std::vector<tra::Marker> bare2 { marker ("Intro"), marker ("A"), marker ("B"), marker ("Final") };
    EXPECT_EQ (tra::findPastedPart (bare2, chart), (std::vector<int> { 0, 1, 2, 3 }));

    // Later parts are preferred after the last one taken.
    tra::PastedChart verses;
    verses.parts = { part ("Verso 1", { { "a", "C" } }), part (u8"Refrão", { { "b", "D" } }), part ("Verso 2", { { "c", "E" } }) };
    const std::vector<tra::Marker> order { marker (u8"Refrão"), marker ("Verso"), marker ("Verso") };
    EXPECT_EQ (tra::findPastedPart (order, verses), (std::vector<int> { 1, 2, 0 }));
}

TEST (ChordLyricMatching, FillMarkersByLyrics)
{
    const auto chart = tra::parsePastedChart (tra::test::noiteDeEstrelasChart());

    // The marker's lyrics as the user typed them: capitals, own punctuation, other spacing.
    std::vector<tra::Marker> markers { marker ("Verso", u8"NA NOITE CLARA EU VI VOCÊ CHEGAR\nCOM O CÉU  INTEIRO A NOS GUIAR\n\nLINHA QUE NÃO EXISTE\n", "\n\n\nE   B"),
                                       marker (u8"Refrão", u8"Ô Ô Ô... CORAÇÃO NA MÃO\nCANTA COMIGO ESSA CANÇÃO") };

    const auto results = tra::fillMarkersFromPastedChart (markers, chart, tra::findPastedPart (markers, chart));
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[0].lyricLines, 3);
    EXPECT_EQ (results[0].matchedLines, 2);
    EXPECT_EQ (results[1].matchedLines, 2);

    juce::StringArray rows, lyrics;
    rows.addLines (markers[0].chords);
    lyrics.addLines (markers[0].lyrics);
    ASSERT_EQ (rows.size(), 4);
    EXPECT_EQ (tokenColumn (rows[0], 1), columnOf (lyrics[0], "CHEGAR"));
    EXPECT_EQ (tokenColumn (rows[1], 1), columnOf (lyrics[1], "GUIAR"));
    EXPECT_EQ (rows[2], "");
    EXPECT_EQ (rows[3], "E   B"); // no match: the previous row stays

    rows.clear();
    lyrics.clear();
    rows.addLines (markers[1].chords);
    lyrics.addLines (markers[1].lyrics);
    ASSERT_EQ (rows.size(), 2);
    EXPECT_EQ (tokenColumn (rows[0], 1), columnOf (lyrics[0], u8"CORAÇÃO"));
    EXPECT_EQ (tokenColumn (rows[0], 2), columnOf (lyrics[0], u8"MÃO"));
    EXPECT_EQ (tokenColumn (rows[1], 2), columnOf (lyrics[1], u8"CANÇÃO"));
}

TEST (ChordLyricMatching, FillMarkersCursorAndRepeats)
{
    tra::PastedChart chart;
    chart.parts = { part ("Verso", { { "um dois tres", "C" }, { "quatro cinco seis", "D" } }),
                    part (u8"Refrão", { { "sete oito nove", "E" }, { "um dois tres", "F" } }) };

    // A lyric line twice in a marker while the chart has it once: matched both times.
    std::vector<tra::Marker> markers { marker ("Verso", "QUATRO CINCO SEIS\nQUATRO CINCO SEIS") };
    auto results = tra::fillMarkersFromPastedChart (markers, chart, { tra::PasteChoiceByLyrics });
    EXPECT_EQ (results[0].matchedLines, 2);
    EXPECT_EQ (markers[0].chords, "D\nD");

    // The window starts at the cursor: "um dois tres" after "sete oito nove" takes the chorus line.
    markers = { marker ("A", "SETE OITO NOVE"), marker ("B", "UM DOIS TRES") };
    tra::fillMarkersFromPastedChart (markers, chart, { tra::PasteChoiceByLyrics, tra::PasteChoiceByLyrics });
    EXPECT_EQ (markers[0].chords, "E");
    EXPECT_EQ (markers[1].chords, "F");

    // With a part chosen the search stays in that part, from its first line.
    markers = { marker ("A", "SETE OITO NOVE"), marker ("B", "UM DOIS TRES") };
    tra::fillMarkersFromPastedChart (markers, chart, { tra::PasteChoiceByLyrics, 0 });
    EXPECT_EQ (markers[1].chords, "C");

    // None, an invalid part and a marker without lyrics on -2 change nothing.
    markers = { marker ("A", "UM DOIS TRES", "G"), marker ("B", "UM DOIS TRES", "G"), marker ("C", "", "G") };
    results = tra::fillMarkersFromPastedChart (markers, chart, { tra::PasteChoiceNone, 7, tra::PasteChoiceByLyrics });

    for (size_t i = 0; i < markers.size(); ++i)
    {
        EXPECT_EQ (markers[i].chords, "G") << i;
        EXPECT_EQ (results[i].lyricLines, 0) << i;
    }
}

TEST (ChordLyricMatching, FillMarkersFromPart)
{
    tra::PastedChart chart;
    chart.parts = { part ("Intro", {}, "D  A  Bm  G"),
                    part (u8"Refrão", { { u8"Ô coração", "G  D" }, { u8"na mão", "" } }, "G  D") };

    std::vector<tra::Marker> markers { marker ("Intro"), marker (u8"Refrão") };
    const auto results = tra::fillMarkersFromPastedChart (markers, chart, { 0, 1 });

    EXPECT_TRUE (markers[0].lyrics.isEmpty());
    EXPECT_EQ (markers[0].partChords, "D  A  Bm  G");
    EXPECT_TRUE (results[0].partChordsSet);
    EXPECT_EQ (results[0].partLines, 0);

    EXPECT_EQ (markers[1].lyrics, u (u8"Ô CORAÇÃO\nNA MÃO"));
    EXPECT_EQ (markers[1].chords, "G  D"); // the empty last row is dropped
    EXPECT_EQ (markers[1].partChords, "G  D");
    EXPECT_EQ (results[1].partLines, 2);
}

TEST (ChordLyricMatching, DescribePastedPart)
{
    EXPECT_EQ (tra::describePastedPart (part (u8"Refrão", { { u8"  Ô coração  ", "G" } })), u (u8"[Refrão]  Ô coração  (1 linha)"));
    EXPECT_EQ (tra::describePastedPart (part ("", { { "a", "" }, { "b", "" } })), "a  (2 linhas)");
    EXPECT_EQ (tra::describePastedPart (part ("Intro", {}, "D  A")), "[Intro]  notas: D  A");
    EXPECT_EQ (tra::describePastedPart (part ("", {})), "(vazia)");

    const char* longLine = u8"Canção que não acaba nunca mais, ô coração"; // 42 characters
    EXPECT_EQ (tra::describePastedPart (part ("", { { longLine, "" } })),
               u (u8"Canção que não acaba nunca mais, ô c…  (1 linha)"));

    const char* line38 = u8"Canção que não acaba nunca mais, ô cor"; // 38 characters: kept whole
    EXPECT_EQ (tra::describePastedPart (part ("", { { line38, "" } })), u (line38) + "  (1 linha)");
}
