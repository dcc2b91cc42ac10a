// Charts pasted from chord web sites: key, capo, parts, lyric lines with their chords at the
// right character columns, shortened chords, the guessed key, title/artist and the rewrite into
// chart notation.
#include "ChartFixtures.h"
#include "trilhora/cifras/PastedChart.h"

#include <gtest/gtest.h>

using tra::test::columnOf;
using tra::test::joined;
using tra::test::u;

namespace
{
/** The column of each chord of a stored chord line. */
int chordColumn (const juce::String& chords, const char* chord)
{
    for (auto p = chords.indexOf (u (chord)); p >= 0; p = chords.indexOf (p + 1, u (chord)))
        if ((p == 0 || chords[p - 1] == ' ') && (p + u (chord).length() == chords.length() || chords[p + u (chord).length()] == ' '))
            return p;

    return -1;
}

void expectChordOver (const tra::PastedLine& line, const char* chord, const char* word)
{
    SCOPED_TRACE (line.lyric + " / " + line.chords);
    ASSERT_GE (columnOf (line.lyric, word), 0);
    EXPECT_EQ (chordColumn (line.chords, chord), columnOf (line.lyric, word)) << chord << " over " << word;
}
} // namespace

TEST (ChordPastedChart, WebChartFixture)
{
    const auto chart = tra::parsePastedChart (tra::test::noiteDeEstrelasChart());

    EXPECT_EQ (chart.key, "D");
    EXPECT_FALSE (chart.keyGuessed);
    EXPECT_EQ (chart.capo, u (u8"Capotraste na 2ª casa"));
    EXPECT_EQ (chart.shortenedChords, juce::StringArray (u (u8"F#m7(11) → F#m7")));

    ASSERT_EQ (chart.parts.size(), 7u);
    const char* const names[] = { "Intro", "Primeira Parte", u8"Refrão", "Solo", "Segunda Parte", "Final", "" };

    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ (chart.parts[i].name, u (names[i])) << i;

    // Header chords, repeat marks dropped; the title lines and the tablature are in no part.
    EXPECT_EQ (chart.parts[0].chords, "D  A  Bm  G");
    EXPECT_TRUE (chart.parts[0].lines.empty());
    EXPECT_EQ (chart.parts[3].chords, "G  D  A  Bm");
    EXPECT_EQ (chart.parts[5].chords, "G  A  D");

    const auto& verse = chart.parts[1];
    ASSERT_EQ (verse.lines.size(), 4u);
    EXPECT_EQ (verse.lines[0].lyric, u (u8"Na noite clara eu vi você chegar"));
    expectChordOver (verse.lines[0], "D", "Na");
    expectChordOver (verse.lines[0], "A", "chegar");
    expectChordOver (verse.lines[1], "G7M", "guiar"); // "Gmaj7" in chart notation
    expectChordOver (verse.lines[2], "A", "sinal");   // after "é": columns are characters

    // The indented lyric line is trimmed and its chords move with it.
    EXPECT_EQ (verse.lines[3].lyric, u (u8"Que o amor não tem final"));
    expectChordOver (verse.lines[3], "Bm", "amor");
    expectChordOver (verse.lines[3], "G", "tem");
    expectChordOver (verse.lines[3], "A", "final");

    const auto& chorus = chart.parts[2];
    ASSERT_EQ (chorus.lines.size(), 3u);
    expectChordOver (chorus.lines[0], "G", u8"Ô");
    expectChordOver (chorus.lines[0], "D", u8"coração");
    expectChordOver (chorus.lines[0], "A", u8"mão");
    expectChordOver (chorus.lines[1], "F#m7", u8"canção");
    EXPECT_EQ (chorus.lines[2].chords, "Em7       G           A7(4)"); // "x2" is gone

    const auto& second = chart.parts[4];
    ASSERT_EQ (second.lines.size(), 2u);
    expectChordOver (second.lines[1], "F#m7", "luz");
    expectChordOver (second.lines[1], u8"B°", "olhar");

    ASSERT_EQ (chart.parts[6].lines.size(), 1u);
    EXPECT_TRUE (chart.parts[6].lines[0].chords.isEmpty());
}

TEST (ChordPastedChart, WindowsLineEndsAndWebWhitespace)
{
    // The same chart as a browser may hand it over: CR LF, no-break spaces, zero-width characters.
    auto text = tra::test::noiteDeEstrelasChart().replace ("\n", "\r\n");
    text = text.replace (u (u8"Na noite"), u (u8"Na\u00a0noite\u200b")).replace ("D  A  Bm  G", u (u8"D\u00a0 A\u2009 Bm\t G"));

    const auto chart = tra::parsePastedChart (text);
    ASSERT_EQ (chart.parts.size(), 7u);
    EXPECT_EQ (chart.parts[0].chords, "D  A  Bm     G");

    for (const auto& part : chart.parts)
        for (const auto& line : part.lines)
        {
            for (auto c : { (juce::juce_wchar) '\r', (juce::juce_wchar) '\t', (juce::juce_wchar) 0xa0, (juce::juce_wchar) 0x200b })
            {
                EXPECT_FALSE (line.lyric.containsChar (c)) << line.lyric;
                EXPECT_FALSE (line.chords.containsChar (c)) << line.chords;
            }
        }

    expectChordOver (chart.parts[1].lines[0], "A", "chegar");
}

TEST (ChordPastedChart, ShortWebChart)
{
    const auto chart = tra::parsePastedChart (joined ({ "Noite de Estrelas", "Banda Teste", "", "Tom: D", "", "[Intro] D  A  Bm  G", "", "[Primeira Parte]", "", "D                  A", u8"Na noite clara eu vi você chegar", "G              A", "Todo o caminho", "", u8"[Refrão]", "", "G   D", "Coro", "", "[Solo] G  D  A  Bm  (2x)" }));

    EXPECT_EQ (chart.key, "D");
    ASSERT_EQ (chart.parts.size(), 4u);
    EXPECT_EQ (chart.parts[0].name, "Intro");
    EXPECT_EQ (chart.parts[0].chords, "D  A  Bm  G");
    EXPECT_EQ (chart.parts[1].name, "Primeira Parte");
    EXPECT_EQ (chart.parts[1].lines[0].lyric, u (u8"Na noite clara eu vi você chegar"));
    EXPECT_EQ (chart.parts[1].lines[0].chords, "D                  A");
    EXPECT_EQ (chart.parts[2].name, u (u8"Refrão"));
    EXPECT_EQ (chart.parts[3].name, "Solo");
    EXPECT_EQ (chart.parts[3].chords, "G  D  A  Bm");
}

TEST (ChordPastedChart, KeyLines)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Tom: D (forma dos acordes no tom de C)", "C" },
        { "Tom: C#m7", "C#m" },
        { "TOM: Bb", "Bb" },
        { "Tom:", "" },
        { "Tom: ?", "" }, // no key on the line: nothing is guessed either, the chart has no chord
    };

    for (const auto& [line, key] : cases)
    {
        SCOPED_TRACE (line);
        const auto chart = tra::parsePastedChart (u (line));
        EXPECT_EQ (chart.key, u (key));
        EXPECT_FALSE (chart.keyGuessed);
    }
}

TEST (ChordPastedChart, GuessedKey)
{
    auto chart = tra::parsePastedChart (joined ({ "C#m        A", "Na noite clara" }));
    EXPECT_EQ (chart.key, "C#m");
    EXPECT_TRUE (chart.keyGuessed);

    // The part's own chords come first, bars are skipped.
    chart = tra::parsePastedChart (joined ({ "[Intro] | Bbm7 | F |", "", "E   A", "la la" }));
    EXPECT_EQ (chart.key, "Bbm");
    EXPECT_TRUE (chart.keyGuessed);

    chart = tra::parsePastedChart (joined ({ "| E  B |", "la la" }));
    EXPECT_EQ (chart.key, "E");

    chart = tra::parsePastedChart (joined ({ "Sem cifra", "", "so letra" }));
    EXPECT_EQ (chart.key, "");
    EXPECT_FALSE (chart.keyGuessed);

    chart = tra::parsePastedChart ({});
    EXPECT_TRUE (chart.parts.empty());
    EXPECT_EQ (chart.key, "");
}

TEST (ChordPastedChart, PartsFromLabelsBlankLinesAndChordRuns)
{
    auto chart = tra::parsePastedChart (joined ({ "Tom: E", "", "Intro: E  B  C#m  A", "", "E          B", "Na noite clara" }));
    ASSERT_EQ (chart.parts.size(), 2u);
    EXPECT_EQ (chart.parts[0].name, "Intro");
    EXPECT_EQ (chart.parts[0].chords, "E  B  C#m  A");
    EXPECT_EQ (chart.parts[1].name, "");
    ASSERT_EQ (chart.parts[1].lines.size(), 1u);
    EXPECT_EQ (chart.parts[1].lines[0].chords, "E          B");

    // Two chord lines in a row: the first is part chords, the second stands over the lyric.
    chart = tra::parsePastedChart (joined ({ "[Verso]", "E  B", "A      E", "la la la" }));
    ASSERT_EQ (chart.parts.size(), 1u);
    EXPECT_EQ (chart.parts[0].chords, "E  B");
    EXPECT_EQ (chart.parts[0].lines[0].chords, "A      E");

    // When the part already has lyric lines, the first chord line opens an unnamed part.
    chart = tra::parsePastedChart (joined ({ "[Verso]", "E", "la", "E  B", "A      E", "lu lu" }));
    ASSERT_EQ (chart.parts.size(), 2u);
    EXPECT_EQ (chart.parts[0].name, "Verso");
    EXPECT_EQ (chart.parts[1].name, "");
    EXPECT_EQ (chart.parts[1].chords, "E  B");
    EXPECT_EQ (chart.parts[1].lines[0].lyric, "lu lu");

    // Runs of chords without lyrics are joined by three spaces.
    chart = tra::parsePastedChart (joined ({ "[Solo] E  B", "C#m  A", "", "[Fim]", "E", "" }));
    ASSERT_EQ (chart.parts.size(), 2u);
    EXPECT_EQ (chart.parts[0].chords, "E  B   C#m  A");
    EXPECT_EQ (chart.parts[1].chords, "E");

    // A chord line followed by a blank line does not reach the next lyric: it becomes part
    // chords, of a new unnamed part when the part already has lyric lines.
    chart = tra::parsePastedChart (joined ({ "[Verso]", "E", "la", "B  E", "", "A", "lu" }));
    ASSERT_EQ (chart.parts.size(), 3u);
    EXPECT_EQ (chart.parts[0].lines.size(), 1u);
    EXPECT_EQ (chart.parts[1].name, "");
    EXPECT_EQ (chart.parts[1].chords, "B  E");
    EXPECT_TRUE (chart.parts[1].lines.empty());
    EXPECT_EQ (chart.parts[2].lines[0].chords, "A");

    // A name survives blank lines until the part gets content; parts without content vanish.
    chart = tra::parsePastedChart (joined ({ "[Ponte]", "", "", "F#m", "ai ai", "[Vazio]", "" }));
    ASSERT_EQ (chart.parts.size(), 1u);
    EXPECT_EQ (chart.parts[0].name, "Ponte");
}

TEST (ChordPastedChart, IndentedLyricsAndShortenedChords)
{
    auto chart = tra::parsePastedChart (joined ({ "    E   B", u8"    Coração" }));
    ASSERT_EQ (chart.parts.size(), 1u);
    EXPECT_EQ (chart.parts[0].lines[0].lyric, u (u8"Coração"));
    EXPECT_EQ (chart.parts[0].lines[0].chords, "E   B");

    // A chord left of the lyric's indent goes to column 0, the next keeps one space.
    chart = tra::parsePastedChart (joined ({ "E B   A", "      la" }));
    EXPECT_EQ (chart.parts[0].lines[0].chords, "E B A");

    chart = tra::parsePastedChart (joined ({ "F#m7(11)  F#m7(11)", "la", "[Solo] F#m7(11)", "", "Dm7(9)/F  C", "lu" }));
    EXPECT_EQ (chart.shortenedChords, juce::StringArray (u (u8"F#m7(11) → F#m7"), u (u8"Dm7(9)/F → Dm7/F")));
    EXPECT_EQ (chart.parts[0].lines[0].chords, "F#m7      F#m7");
}

TEST (ChordPastedChart, CapoAndTuningLines)
{
    const auto chart = tra::parsePastedChart (joined ({ "E", "Capo 3", u8"afinação meio tom abaixo", "E|---", "la", "capotraste na 5" }));
    EXPECT_EQ (chart.capo, "capotraste na 5");
    ASSERT_EQ (chart.parts.size(), 1u);
    EXPECT_EQ (chart.parts[0].lines[0].chords, "E"); // the pending chord line waits over those lines
}

TEST (ChordPastedChart, KeyFromChartText)
{
    juce::String title = "x", artist = "x", key = "x";
    tra::keyFromChartText (joined ({ "Noite de Estrelas", "Banda Teste", "", "Tom: D", "", "[Intro] D  A" }), title, artist, key);
    EXPECT_EQ (title, "Noite de Estrelas");
    EXPECT_EQ (artist, "Banda Teste");
    EXPECT_EQ (key, "D");

    tra::keyFromChartText (tra::test::noiteDeEstrelasChart(), title, artist, key);
    EXPECT_EQ (title, "Cifras e Letras - o seu site de cifras"); // the first two text lines above "Tom:"
    EXPECT_EQ (artist, "Noite de Estrelas");

    tra::keyFromChartText (joined ({ "Noite de Estrelas", "Banda Teste", "[Intro] E  B", "Tom: D" }), title, artist, key);
    EXPECT_EQ (title, "");
    EXPECT_EQ (artist, "");

    tra::keyFromChartText (joined ({ "Noite de Estrelas", "Banda Teste", "", "C#m   A", "la" }), title, artist, key);
    EXPECT_EQ (title, "");
    EXPECT_EQ (artist, "");
    EXPECT_EQ (key, "C#m"); // guessed from the first chord
}

TEST (ChordPastedChart, NormaliseChartText)
{
    EXPECT_EQ (tra::normaliseChartText (joined ({ u8"[Refrão] Em C", "Em      C", "Na noite clara", "Tom: Em" })),
               joined ({ u8"[REFRÃO] Em C", "Em      C", "NA NOITE CLARA", "Tom: Em" }));

    EXPECT_EQ (tra::normaliseChartText (joined ({ "em    c", "a lua", "EM  C7M", "Intro: em c" })),
               joined ({ "Em    C", "A LUA", "Em  C7M", "INTRO: Em C" }));

    EXPECT_EQ (tra::normaliseChartText (joined ({ u8"coração de estrelas", "E|--5--|", "", "Capotraste na 2", u8"refrão: am  g" })),
               joined ({ u8"CORAÇÃO DE ESTRELAS", "E|--5--|", "", "Capotraste na 2", u8"REFRÃO: Am  G" }));

    EXPECT_EQ (tra::normaliseChartText (u (u8"la\r\nE\tB\rlá")), joined ({ "LA", "E    B", u8"LÁ" }));
}

TEST (ChordPastedChart, LongPastesKeepEveryChordInPlace)
{
    // A 540 KB line of bars over an indented lyric (it took the parser 25 s), a chord line of
    // many different shortened chords, and a long token of brackets, read whole.
    const juce::String bar ("| A | B ");
    const auto bars = 540 * 1024 / bar.length();
    const auto paste = juce::String::repeatedString (bar, bars) + "|\n    uma letra recuada\n";

    auto chart = tra::parsePastedChart (paste);
    ASSERT_EQ (chart.parts.size(), 1u);
    ASSERT_EQ (chart.parts[0].lines.size(), 1u);
    // The bars stand one blank apart, so the indent moves none of them.
    EXPECT_EQ (chart.parts[0].lines[0].chords, juce::String::repeatedString (bar, bars) + "|");
    EXPECT_EQ (chart.parts[0].lines[0].lyric, "uma letra recuada");
    EXPECT_EQ (chart.key, "A");
    EXPECT_TRUE (chart.keyGuessed);

    juce::String title, artist, key;
    tra::keyFromChartText (paste, title, artist, key);
    EXPECT_EQ (key, "A");

    juce::StringArray many;

    for (int i = 0; i < 3000; ++i)
        many.add ("Am7(" + juce::String (i) + ")");

    chart = tra::parsePastedChart (many.joinIntoString (" ") + "\nla");
    EXPECT_EQ (chart.shortenedChords.size(), 3000 - 100); // "Am7(0)".."Am7(99)" fit in 7 characters
    EXPECT_EQ (chart.shortenedChords[0], u (u8"Am7(100) → Am7"));

    // The bracketed parts of a chord too long to keep are cut.
    chart = tra::parsePastedChart ("A" + juce::String::repeatedString ("(5)", 100000) + " B\nla");
    EXPECT_EQ (chart.parts[0].lines[0].chords, "A" + juce::String::repeatedString (" ", 300001) + "B");
}
