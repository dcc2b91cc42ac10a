// Any pasted or typed text, however broken, goes through every function without a crash, and the
// main invariants hold: normalised chords are chord tokens, filtering keeps columns, a transposition
// by an octave changes nothing.
#include "CifraTestUtil.h"
#include "trilhora/cifras/ChordText.h"

#include <gtest/gtest.h>

namespace
{
// Sends pseudo-random strings of chord letters, digits, signs, blanks and accents through the
// chord functions in two loops. The first takes one short string at a time and reuses its filtered
// form as the chord row for the column functions; the second joins twelve strings into a chart,
// whose parsed form is transposed and then poured into markers. A call without an expectation
// passes as long as it returns. The length is drawn from 0 up to maxLength, so empty strings occur
// too.
juce::String randomText (juce::Random& random, int maxLength)
{
    static const auto alphabet = tra::test::u (u8"ABCDEFGabcdefgmMsuadijx#b/-+()|:[]0123456789 \t\r\n°º⁵çãéÔ\u00a0\u200bTom:");
    juce::String text;
    const int length = random.nextInt (maxLength + 1);

    for (int i = 0; i < length; ++i)
        text += juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

    return text;
}
} // namespace

TEST (ChordRobustness, RandomTextThroughEveryFunction)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated. Adding or
    // removing a draw shifts the texts that follow it.
    juce::Random random (20261231);

    for (int round = 0; round < 3000; ++round)
    {
        const auto text = randomText (random, 24);
        SCOPED_TRACE (text);

        const auto chord = tra::normaliseChord (text);
        EXPECT_TRUE (chord.isEmpty() || tra::isChordToken (chord));

        // Gives -3 to 26, so the caret also starts before the text and past its longest length of
        // 24.
        int caret = random.nextInt (30) - 3;
        const auto filtered = tra::filterChordText (text, &caret);
        EXPECT_GE (filtered.length(), text.length());
        EXPECT_TRUE (caret >= 0 && caret <= filtered.length());
        EXPECT_EQ (tra::filterChordText (filtered), filtered); // filtering twice changes nothing

        EXPECT_EQ (tra::transposeChordSymbol (text, 12, false), text);
        // Both sides turn "º" into "°", so a transposition that respells the sign does not count
        // as a change.
        EXPECT_EQ (tra::transposeChord (text, -24, true).replaceCharacter (0xba, 0xb0),
                   text.replaceCharacter (0xba, 0xb0));

        const auto row = tra::filterChordText (text);
        const auto placed = tra::setChordAtColumn (row, random.nextInt (30) - 2, "C#m");
        EXPECT_TRUE (placed.contains ("C#m"));
        tra::keepChordColumns (row, placed, random.nextInt (40) - 5);
        tra::tokenSpanAt (row, random.nextInt (40) - 5);

        tra::chartLineKind (text);
        tra::chordStartColumn (text);
        tra::sectionKey (text);
        tra::keyNameOfChord (text);
        tra::harmonicField (text);
        tra::transposeKey (text, random.nextInt (25) - 12);
        tra::moveChordsToNewLyrics (row, text, randomText (random, 24));
        tra::lineSimilarity (text, randomText (random, 24));
    }

    for (int round = 0; round < 300; ++round)
    {
        juce::String chart;

        for (int line = 0; line < 12; ++line)
            chart << randomText (random, 30) << "\n";

        auto parsed = tra::parsePastedChart (chart);
        tra::transposePastedChart (parsed, random.nextInt (13) - 6, random.nextBool());

        for (const auto& part : parsed.parts)
            for (const auto& line : part.lines)
                EXPECT_FALSE (line.lyric.containsAnyOf (juce::String::fromUTF8 (u8"\r\t\u00a0\u200b")));

        // Each marker gets just one field, so filling meets markers without lyrics, without a name
        // and without chords.
        std::vector<tra::Marker> markers (3);
        markers[0].lyrics = randomText (random, 40);
        markers[1].text = randomText (random, 10);
        markers[2].chords = randomText (random, 20);
        tra::fillMarkersFromPastedChart (markers, parsed, tra::findPastedPart (markers, parsed));
        tra::transposeMarkers (markers, random.nextInt (25) - 12, random.nextBool());
        tra::collectUsedChords (markers);
        tra::normaliseChartText (chart);
        tra::transposeChart (chart, random.nextInt (25) - 12, random.nextBool());

        juce::String title, artist, key;
        tra::keyFromChartText (chart, title, artist, key);

        for (const auto& part : parsed.parts)
            tra::describePastedPart (part);
    }
}
