// One chord in chart notation: roots, splitting, the typing filter, normalisation of web
// spellings, repeat marks, key names and the common chords list.
#include "CifraTestUtil.h"
#include "trilhora/cifras/ChordSymbols.h"

#include <gtest/gtest.h>

using tra::test::u;

// Checks the functions that read and rewrite a single chord, mostly with tables of inputs and
// expected results walked in a loop; a scoped trace or a streamed message names the entry that
// failed. The tests share no state and can run in any order. isChordToken is the common yardstick:
// it sets what counts as a finished chord, normaliseChord brings other spellings into that form,
// and the suggestion list has to satisfy it entry by entry.
TEST (ChordSymbols, RootPitchClassAndSplit)
{
    EXPECT_EQ (tra::chordRoot ("F#m7"), "F#");
    EXPECT_EQ (tra::chordRoot ("Bb"), "Bb");
    EXPECT_EQ (tra::chordRoot ("C"), "C");
    EXPECT_EQ (tra::chordRoot ("bm"), "");
    EXPECT_EQ (tra::chordRoot (""), "");

    // Semitones above C, wrapped into 0 to 11: "Cb" is 0 - 1 and becomes 11, "B#" is 11 + 1 and
    // becomes 0. Text that is no note gives -1.
    const std::pair<const char*, int> classes[] = { { "C", 0 }, { "C#", 1 }, { "Db", 1 }, { "E", 4 }, { "F", 5 }, { "Cb", 11 }, { "B#", 0 }, { "A", 9 }, { "Bb", 10 }, { "H", -1 }, { "", -1 } };

    for (const auto& [root, expected] : classes)
    {
        SCOPED_TRACE (root);
        EXPECT_EQ (tra::pitchClassOf (root), expected);
    }

    struct Case
    {
        const char* text;
        bool ok;
        const char* root;
        const char* suffix;
        const char* bass;
    };

    // A slash starts a bass only when a note follows it. "E/G#" has the bass "G#", while the slash
    // of "6/9", "7(4/9)" or a bare "D/" stays in the suffix.
    const Case splits[] = {
        { "C6/9", true, "C", "6/9", "" },
        { "E/G#", true, "E", "", "G#" },
        { "F#m7/E", true, "F#", "m7", "E" },
        { "Bbadd9", true, "Bb", "add9", "" },
        { "A7(4/9)", true, "A", "7(4/9)", "" },
        { "D/", true, "D", "/", "" },
        { "x2", false, "", "", "" },
    };

    for (const auto& c : splits)
    {
        SCOPED_TRACE (c.text);
        // The junk proves that all three outputs are overwritten, even when the split fails: "x2"
        // has to leave them empty.
        juce::String root = "junk", suffix = "junk", bass = "junk";
        EXPECT_EQ (tra::splitChord (c.text, root, suffix, bass), c.ok);
        EXPECT_EQ (root, c.root);
        EXPECT_EQ (suffix, c.suffix);
        EXPECT_EQ (bass, c.bass);
    }
}

TEST (ChordSymbols, MinorTest)
{
    // The "m" must follow a root and must not begin "maj". Blanks around the chord are ignored.
    const std::pair<const char*, bool> cases[] = { { "Cm7", true }, { "Ebm", true }, { " Am ", true }, { "Cmaj7", false }, { "CM7", false }, { "C", false }, { "m", false }, { "", false } };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (tra::isMinorKey (text), expected);
    }
}

TEST (ChordSymbols, FilterChordText)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };

    // A character that cannot stand where it is becomes one space, and a root glued to the chord
    // before it gets a space in front. So "Ce" keeps its two columns as "C ", while "EB" grows to
    // "E B".
    const Case cases[] = {
        { "e    b  c#m", "E    B  C#m" },
        { "m  x C", "     C" },
        { "Cm7(b5)5", "Cm7(b5) " },
        { u8"Fº C/e Bb", u8"F° C/E Bb" },
        { "Ce", "C " },
        { "EB", "E B" },
        { "C\tG|Am", "C G|Am" },
        { "Csus4 Dadd9 Bdim", "Csus4 Dadd9 Bdim" },
        { u8"F#m7⁵-", u8"F#m7⁵-" },
        { u8"Dó", "D " }, // accented letters are no chord characters: one space each, columns kept
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        const auto out = tra::filterChordText (u (c.input));
        EXPECT_EQ (out, u (c.expected));
    }

    // The caret follows the inserted spaces.
    int caret = 2;
    EXPECT_EQ (tra::filterChordText ("EB", &caret), "E B");
    EXPECT_EQ (caret, 3);

    caret = 1; // between E and B: the space is inserted at or after the caret
    tra::filterChordText ("EB", &caret);
    EXPECT_EQ (caret, 1);

    // A caret past the end is first brought back to the length, 3, and then moves by the two
    // inserted spaces to 5.
    caret = 99;
    EXPECT_EQ (tra::filterChordText ("CDE", &caret), "C D E");
    EXPECT_EQ (caret, 5);
}

TEST (ChordSymbols, IsChordToken)
{
    // A token has at most seven characters: "Cm7(b5)" has exactly seven and passes, "C#m7(b5)" has
    // eight and fails.
    const std::pair<const char*, bool> cases[] = {
        { "", false },
        { "C#m7(b5)", false },
        { "C 7", false },
        { "C+", true },
        { "Caug", false },
        { "Bb", true },
        { "bb", false },
        { u8"F#m7⁵-", true },
        { u8"B°", true },
        { "C|D", false },
        { "Cm7(b5)", true },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (tra::isChordToken (u (text)), expected);
    }
}

TEST (ChordSymbols, NormaliseChord)
{
    struct Case
    {
        const char* input;
        const char* expected;
        bool reported;
    };

    // Respelling comes before the length check. "C#m7(b5)" has eight characters but becomes
    // "C#m7⁵-" with six, so nothing is lost or reported. "F#m7(11)" also has eight and no shorter
    // spelling, so its bracket is cut and the original is reported.
    const Case cases[] = {
        { "Cmaj7", "C7M", false },
        { "Bbmaj7", "Bb7M", false },
        { u8"Bº", u8"B°", false },
        { "Bdim", u8"B°", false },
        { "Caug", "C+", false },
        { "(E", "E", false },
        { "E)", "E", false },
        { "A7(9)", "A7(9)", false },
        { "C#m7(b5)", u8"C#m7⁵-", false },
        { "C#m7(5-)", u8"C#m7⁵-", false },
        { "F#m7(11)", "F#m7", true },
        { "F#7(4/9)", "F#7", true },
        { "Ebm7(9)/Bb", "Ebm7/Bb", true },
        { "G7M/F#", "G7M/F#", false },
        { "Bem", "", false },
        { "Da", "", false },
        { "Ah", "", false },
        { "x", "", false },
        { "", "", false },
        { "E/G#", "E/G#", false },
        { "Dsus4", "Dsus4", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        // The start value shows that the report is written only when a chord is shortened, not
        // when a word such as "Bem" is rejected.
        juce::String report = "untouched";
        EXPECT_EQ (tra::normaliseChord (u (c.input), &report), u (c.expected));
        EXPECT_EQ (report, c.reported ? u (c.input) : juce::String ("untouched"));
    }

    EXPECT_EQ (tra::normaliseChord ("Cmaj7"), "C7M"); // the report is optional
}

TEST (ChordSymbols, CapitalLettersAndCapitalM)
{
    EXPECT_EQ (tra::capitaliseChordLetters ("em"), "Em");
    EXPECT_EQ (tra::capitaliseChordLetters ("c/g"), "C/G");
    // Only the first letter and a bass letter after a slash are raised.
    EXPECT_EQ (tra::capitaliseChordLetters ("abc"), "Abc");

    // Only a capital M that directly follows the root is read as minor. "Maj" and the M of "7M"
    // mean a major seventh and must survive.
    const std::pair<const char*, const char*> cases[] = { { "CM7", "Cm7" }, { "C#M", "C#m" }, { "CMaj7", "CMaj7" }, { "C7M", "C7M" }, { "EM", "Em" }, { "M", "M" } };

    for (const auto& [token, expected] : cases)
    {
        SCOPED_TRACE (token);
        EXPECT_EQ (tra::readCapitalMAsMinor (token), expected);
    }
}

TEST (ChordSymbols, RepeatMarkersAndSigns)
{
    // One x in either case, before or after a number, with or without brackets. Neither the x nor
    // the number is enough alone.
    const std::pair<const char*, bool> cases[] = { { "x2", true }, { "(x2)", true }, { "2X", true }, { "(2x)", true }, { "X3", true }, { "x", false }, { "xx", false }, { "2", false }, { "x2a", false }, { "()", false } };

    for (const auto& [token, expected] : cases)
    {
        SCOPED_TRACE (token);
        EXPECT_EQ (tra::isRepeatMarker (token), expected);
    }

    for (auto* sign : { "-", "/", "%", "||:", ":||", "(repete)" })
        EXPECT_TRUE (tra::isBarOrAnnotationSign (sign)) << sign;

    EXPECT_FALSE (tra::isBarOrAnnotationSign ("E"));
    // A bracket stuck to a chord must not turn it into an annotation, since normaliseChord can
    // still read "(E" as "E".
    EXPECT_FALSE (tra::isBarOrAnnotationSign ("(E"));
}

TEST (ChordSymbols, KeyNameOfChord)
{
    // Characters before the first usable note letter are skipped, and those after the root, its
    // sign and one "m" are dropped. In "Ré menor" the accented letter does not count, so the E
    // comes from "menor".
    const std::pair<const char*, const char*> cases[] = { { "c#M", "C#m" }, { "bb", "Bb" }, { "x1G", "G" }, { "Ebm7", "Ebm" }, { "F#mm", "F#m" }, { "EB", "Eb" }, { "Hm", "" }, { "", "" }, { u8"Ré menor", "E" } };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (tra::keyNameOfChord (u (text)), expected);
    }
}

TEST (ChordSymbols, CommonChordSpellings)
{
    const auto& list = tra::commonChordSpellings();

    // The positions checked below fit blocks of 17 roots: "B" ends the first at 16, "Cm" opens the
    // second at 17, and "B°" ends the eighth at 8 x 17 - 1 = 135. Four more entries bring the size
    // to 140.
    ASSERT_EQ (list.size(), 140);
    EXPECT_EQ (list[0], "C");
    EXPECT_EQ (list[16], "B");
    EXPECT_EQ (list[17], "Cm");
    EXPECT_EQ (list[135], u (u8"B°"));
    EXPECT_EQ (list[139], u (u8"F#m7⁵-"));

    for (auto* chord : { "C#7M", "Bbadd9", u8"F#m7⁵-", "Cm7(b5)", "Gbsus4" })
        EXPECT_TRUE (list.contains (u (chord))) << chord;

    for (const auto& chord : list)
        EXPECT_TRUE (tra::isChordToken (chord)) << chord;

    EXPECT_EQ (&list, &tra::commonChordSpellings()); // built once
}
