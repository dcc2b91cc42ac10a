// Chart lines: cleaning of pasted text, classification, section keys, chord columns and the
// column-keeping edits of chord rows. Columns are characters, so accented lyrics count one each.
#include "CifraTestUtil.h"
#include "trilhora/cifras/ChordLines.h"

#include <gtest/gtest.h>

using tra::ChartLineKind;
using tra::test::u;

// Checks how a pasted chart line is cleaned, classified and edited. Cleaning turns odd spaces into
// plain ones, so that the later steps can count columns; classification then separates chords,
// labels, headers, tablature and lyrics. The editing functions work on a single chord row and try
// to leave the other chords above their syllables. Most tests walk a table of cases, and
// SCOPED_TRACE names the row that failed.
TEST (ChordLines, CleanPastedText)
{
    // A tab becomes four spaces wherever it stands, not a jump to the next tab stop. Wide and
    // no-break spaces become one space each, while the carriage return and the zero-width
    // characters vanish, which is why C#m and A end up joined.
    const auto dirty = u (u8"E\u00a0\u00a0B\tC#m\r\u200bA\u2003G\ufeff\u202fD\u3000F\u200d\u205fé");
    EXPECT_EQ (tra::cleanPastedText (dirty), u (u8"E  B    C#mA G D F é"));
    EXPECT_EQ (tra::cleanPastedText (u (u8"coração")), u (u8"coração"));
}

TEST (ChordLines, IsChordLine)
{
    // A line needs at least one chord, so bars or signs alone don't count, and one ordinary word
    // such as agora is enough to rule it out. Repeat marks and bracketed remarks are neutral.
    const std::pair<const char*, bool> cases[] = {
        { "E    B   C#m  (2x)", true },
        { "| E | B |", true },
        { "E  B  (repete)", true },
        { "E agora", false },
        { "A lua quando brilha", false },
        { " |  | ", false },
        { "Cmaj7  Bdim  x2", true },
        { u8"E\u00a0\u00a0B", true },
        { "", false },
        { "- / %", false },
        { "||: E  A :||", true },
    };

    for (const auto& [line, expected] : cases)
    {
        SCOPED_TRACE (line);
        EXPECT_EQ (tra::isChordLine (u (line)), expected);
    }
}

TEST (ChordLines, IsTabLine)
{
    // A string name with a bar and dashes counts, and so do dashes alone. "E|" is refused although
    // "Bb|" is accepted, and Em is no string name.
    const std::pair<const char*, bool> cases[] = { { "E|--5--|", true }, { "e|-----0---|", true }, { "  B|-3-", true }, { "F#|---", true }, { "Bb|", true }, { "E B", false }, { "Em|", false }, { "---", true }, { "E|", false }, { "Na noite", false } };

    for (const auto& [line, expected] : cases)
    {
        SCOPED_TRACE (line);
        EXPECT_EQ (tra::isTabLine (line), expected);
    }
}

TEST (ChordLines, SectionLabelPrefix)
{
    // Returns the index of the colon, which is also the length of the label: Intro gives 5.
    EXPECT_EQ (tra::sectionLabelPrefix ("Intro: E  B  C#m  A"), 5);
    EXPECT_EQ (tra::sectionLabelPrefix (u (u8"Pré-refrão 2: A  E")), 12);
    // The text after the colon must be chords, which "tocar devagar" is not. Tom is refused in any
    // letter case although a chord follows, because it names the key.
    EXPECT_EQ (tra::sectionLabelPrefix ("Obs: tocar devagar"), -1);
    EXPECT_EQ (tra::sectionLabelPrefix ("Tom: E"), -1);
    EXPECT_EQ (tra::sectionLabelPrefix ("TOM: E"), -1);
    EXPECT_EQ (tra::sectionLabelPrefix (": E"), -1);
    EXPECT_EQ (tra::sectionLabelPrefix ("[Intro]: E"), -1);
    EXPECT_EQ (tra::sectionLabelPrefix ("Solo (x2): E"), -1);

    // A label may have up to 28 characters; one more and it is no longer taken as a label.
    const auto label28 = juce::String::repeatedString ("a", 28);
    EXPECT_EQ (tra::sectionLabelPrefix (label28 + ": E"), 28);
    EXPECT_EQ (tra::sectionLabelPrefix (label28 + "a: E"), -1);
}

TEST (ChordLines, NormaliseForMatchAndFoldAccents)
{
    // Lower case, no accents, no punctuation and single spaces, so two spellings of the same lyric
    // compare equal. Text made of punctuation alone becomes empty.
    EXPECT_EQ (tra::normaliseForMatch (u (u8"Na noite clara, eu vi você chegar!")), "na noite clara eu vi voce chegar");
    EXPECT_EQ (tra::normaliseForMatch (u (u8"  CORAÇÃO... NA MÃO  ")), "coracao na mao");
    EXPECT_EQ (tra::normaliseForMatch ("?!"), "");
    EXPECT_EQ (tra::foldAccents (u (u8"àáâãäèéêëìíîïòóôõöùúûüçñ")), "aaaaaeeeeiiiiooooouuuucn");
    EXPECT_EQ (tra::foldAccents (u (u8"ÇÃO")), u (u8"ÇÃO")); // upper case is lowered by the callers first
}

TEST (ChordLines, SectionKey)
{
    // Names with the same meaning share a key, and a number at the end is dropped. "Pré-refrão"
    // contains refrão but must give pre, while "Preparação" only begins with the same letters and
    // keeps its own folded name, as Break does.
    const std::pair<const char*, const char*> cases[] = {
        { "Intro", "intro" },
        { u8"Refrão 2", "refrao" },
        { "Coro", "refrao" },
        { "Chorus", "refrao" },
        { u8"Pré-refrão", "pre" },
        { "Verso 1", "verso" },
        { "Primeira Parte", "verso" },
        { "Estrofe", "verso" },
        { "Ponte", "ponte" },
        { "Bridge", "ponte" },
        { "Solo", "solo" },
        { "Final", "final" },
        { "Fim", "final" },
        { "Outro", "final" },
        { "Riff", "instrumental" },
        { "Base", "instrumental" },
        { "Instrumental", "instrumental" },
        { "Break 2", "break" },
        { u8"Preparação", "preparacao" },
        { "", "" },
        { "!!", "" },
        { "  [INTRO]  ", "intro" },
    };

    for (const auto& [name, expected] : cases)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (tra::sectionKey (u (name)), expected);
    }
}

TEST (ChordLines, ChartLineKind)
{
    // "Tom: E" looks like a labelled chord line but must be a header. "[Solo]" counts as labelled
    // chords with no chord behind it, and a line of invisible characters is blank, so cleaning has
    // to come before the test for emptiness.
    const std::pair<const char*, ChartLineKind> cases[] = {
        { u8"[Refrão] E B", ChartLineKind::LabelledChords },
        { "E    B", ChartLineKind::ChordLine },
        { "Na noite clara", ChartLineKind::Text },
        { "E|--5--|", ChartLineKind::Tablature },
        { "Tom: E", ChartLineKind::Header },
        { "Capotraste na 2 casa", ChartLineKind::Header },
        { u8"AFINAÇÃO: Drop D", ChartLineKind::Header },
        { "  ", ChartLineKind::Blank },
        { u8"\u200b\t", ChartLineKind::Blank },
        { "Intro: E  B  C#m  A", ChartLineKind::LabelledChords },
        { "Obs: tocar devagar", ChartLineKind::Text },
        { "[Solo]", ChartLineKind::LabelledChords },
    };

    for (const auto& [line, expected] : cases)
    {
        SCOPED_TRACE (line);
        EXPECT_EQ (tra::chartLineKind (u (line)), expected);
    }
}

TEST (ChordLines, ChordStartColumn)
{
    // The result is the column just behind the label, not that of the first chord: the colon of
    // "Intro:" is at 5, so 6 is returned although E stands at 7. A line without a label gives 0.
    EXPECT_EQ (tra::chordStartColumn ("Intro: E  B"), 6);
    EXPECT_EQ (tra::chordStartColumn ("Na noite clara"), 0);
    EXPECT_EQ (tra::chordStartColumn (u (u8"  [Refrão] E")), 10);
    EXPECT_EQ (tra::chordStartColumn (u (u8"\t[Refrão] E")), 12); // a tab is four columns
}

TEST (ChordLines, SplitColumnsWordsAndTokenSpan)
{
    // Here only spaces separate: "B°|A" stays one piece at column 3. tokenSpanAt below does split
    // at the bar.
    const auto columns = tra::splitChordColumns (u (u8"E  B°|A   C#m"));
    ASSERT_EQ (columns.size(), 3u);
    EXPECT_EQ (columns[0].column, 0);
    EXPECT_EQ (columns[1].column, 3);
    EXPECT_EQ (columns[1].text, u (u8"B°|A"));
    EXPECT_EQ (columns[2].column, 10);

    // The end is exclusive: coração starts at 3, has 7 characters and ends at 10.
    const auto words = tra::splitWords (u (u8"Ô  coração  na"));
    ASSERT_EQ (words.size(), 3u);
    EXPECT_EQ (words[1].start, 3);
    EXPECT_EQ (words[1].end, 10);
    EXPECT_EQ (words[2].start, 12);

    const juce::String row = "C#m  G|A";
    struct Case
    {
        int caret, start, end;
    };

    // A caret just behind a token still belongs to it, so 3 finds C#m, while 4 stands between two
    // spaces and finds nothing. Values outside the row are clamped: 99 acts as 8 and -4 as 0.
    const Case spans[] = { { 0, 0, 3 }, { 2, 0, 3 }, { 3, 0, 3 }, { 4, 0, 0 }, { 5, 5, 6 }, { 7, 7, 8 }, { 8, 7, 8 }, { 99, 7, 8 }, { -4, 0, 3 } };

    for (const auto& c : spans)
    {
        SCOPED_TRACE (c.caret);
        const auto span = tra::tokenSpanAt (row, c.caret);
        EXPECT_EQ (span.start, c.start);
        EXPECT_EQ (span.end, c.end);
    }

    EXPECT_TRUE (tra::tokenSpanAt ("   ", 1).isEmpty());
}

TEST (ChordLines, KeepChordColumns)
{
    struct Case
    {
        const char* before;
        const char* after;
        // Position in the text after the edit, so behind a typed character: 2 for the # in "C#
        // G".
        int caret;
        const char* expected;
    };

    const Case cases[] = {
        { "C     G", "C#     G", 2, "C#    G" },    // typed: the G stays at column 6
        { "C#    G", "C    G", 1, "C     G" },      // deleted: the G stays at column 6
        { "C G", "C# G", 2, "C# G" },               // one space is always kept before the next chord
        { "C   ", "C#   ", 2, "C#  " },             // trailing spaces at the end may all go
        { "C#m   G", "C   G", 1, "C     G" },       // two characters removed, two spaces put back
        { "C#m", "C", 1, "C" },                     // nothing follows: nothing to keep
        { "C  G", "C  G", 1, "C  G" },              // no change in length
        { u8"B°   E", u8"B°7   E", 3, u8"B°7  E" }, // "°" is one character
        { "E    B", "E    bB", 6, "E    b" },       // a letter typed on a chord's column takes its place
        { "E    B", "eE    B", 1, "e    B" },       // also at the start of the row
        { "E    C#m", "E    aC#m", 6, "E    a#m" }, // only the first letter is replaced
        { "E    B", "E    #B", 6, "E    #B" },      // not a note letter: typed in front as before
        { "EB", "EcB", 2, "EcB" },                  // inside a token: no chord starts there
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.after);
        // The function sees just the two texts and the caret, so the size of the edit has to come
        // from the difference in length: "C#     G" is one longer than before, and one space
        // behind the caret is taken out.
        EXPECT_EQ (tra::keepChordColumns (u (c.before), u (c.after), c.caret), u (c.expected));
    }
}

TEST (ChordLines, SetChordAtColumn)
{
    struct Case
    {
        const char* row;
        int column;
        const char* chord;
        const char* expected;
        // Where the caret must end up: right behind the placed chord, even if that chord had to
        // start further right than asked.
        int caret;
    };

    // A column on a token replaces it, and a shorter chord is padded: D over C#m leaves two
    // spaces, so the row stays 7 long. A column just behind a chord doesn't touch it, unlike in
    // tokenSpanAt: column 1 of "E    B" puts A at 2 and leaves B at 5. A negative column acts as
    // 0.
    const Case cases[] = {
        { "E          B", 5, "A", "E    A     B", 6 },
        { "E B", 0, "C#m", "C#m B", 3 },
        { "E", 6, "B", "E     B", 7 },        // past the end: padded
        { "E  B", 2, "F#m", "E F#m B", 5 },   // column touches no token: pushed one space behind
        { "E     B", 3, "Am", "E  Am B", 5 }, // fits in the spaces: nothing moves
        { "E   C#m", 5, "D", "E   D  ", 5 },  // replaces the token under the column
        { "", -3, "G", "G", 1 },
        { "E    B", 1, "A", "E A  B", 3 }, // right after a chord: that chord stays
        { "E", 1, "A", "E A", 3 },
        { u8"E°         B", 5, u8"A⁵", u8"E°   A⁵    B", 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        int caret = -1;
        EXPECT_EQ (tra::setChordAtColumn (u (c.row), c.column, u (c.chord), &caret), u (c.expected));
        EXPECT_EQ (caret, c.caret);
    }

    // The other chords keep their columns over the lyric.
    const auto lyric = u (u8"Coração na mão, canção");
    // D starts at column 16, where canção begins, and A is placed at 11 over mão. Counting bytes
    // instead of characters would shift both, as the lyric has accents before them.
    const auto row = tra::setChordAtColumn ("G" + juce::String::repeatedString (" ", 15) + "D", 11, "A");
    EXPECT_EQ (row.indexOf ("A"), lyric.indexOf (u (u8"mão")));
    EXPECT_EQ (row.indexOf ("D"), lyric.indexOf (u (u8"canção")));
}

TEST (ChordLines, CollectUsedChords)
{
    std::vector<tra::Marker> markers (3);
    markers[0].text = "Intro";
    markers[0].partChords = "A | E | B";
    markers[1].chords = "E    B\nC#m  A  E";
    // Repeat marks and bracketed remarks are skipped, so F#m is the one chord found here.
    markers[1].partChords = "x2 (repete) F#m";
    markers[2].chords = u (u8"B°   E\n\nE");

    // Order of first appearance, without repeats. C#m comes before F#m, so the chord rows of a
    // marker are read ahead of its part chords.
    const juce::StringArray expected { "A", "E", "B", "C#m", "F#m", u (u8"B°") };
    EXPECT_EQ (tra::collectUsedChords (markers), expected);
    EXPECT_EQ (tra::usedChordsOfMarkers ({ markers[0] }).joinIntoString (" "), "A E B");
}
