// Time, decibel, upper-case and id helpers, and the gain of regions of emphasis.
#include "trilhora/model/Helpers.h"

#include <gtest/gtest.h>

#include <set>

TEST (ModelHelpers, FormatTime)
{
    const std::pair<double, const char*> cases[] = {
        { 0.0, "0:00.0" },
        { 83.4, "1:23.4" },
        { -3.0, "0:00.0" },
        { 600.0, "10:00.0" },
        { 59.5, "0:59.5" },
        { 3600.0, "60:00.0" },
        { 5.3, "0:05.3" },
        { std::nan (""), "0:00.0" },
    };

    for (const auto& [seconds, expected] : cases)
    {
        SCOPED_TRACE (seconds);
        EXPECT_EQ (tra::formatTime (seconds), expected);
    }
}

// The first two colon groups count, so "1:2:3" is 1 * 60 + 2 = 62 and the 3 is dropped; an empty
// second group counts as zero. Blank text gives -1.0, which a caller can tell from text without
// digits, read as 0.0.
TEST (ModelHelpers, ParseTime)
{
    const std::pair<const char*, double> cases[] = {
        { "1:23,5", 83.5 },
        { "2:05", 125.0 },
        { "90", 90.0 },
        { "1:2:3", 62.0 },
        { "   ", -1.0 },
        { "", -1.0 },
        { "abc", 0.0 },
        { "3:", 180.0 },
        { " 1:30.25 ", 90.25 },
        { "12,5s", 12.5 },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        EXPECT_DOUBLE_EQ (tra::parseTime (text), expected);
    }
}

// -30 dB is the floor: at or below it the text is the mute word, just above it a number. The plus
// sign is for gains over zero.
TEST (ModelHelpers, FormatDecibels)
{
    const std::pair<float, const char*> cases[] = {
        { -30.0f, "Mudo" },
        { -45.0f, "Mudo" },
        { -29.9f, "-29.9 dB" },
        { 3.0f, "+3.0 dB" },
        { 0.0f, "0.0 dB" },
        { -6.5f, "-6.5 dB" },
    };

    for (const auto& [gain, expected] : cases)
    {
        SCOPED_TRACE (gain);
        EXPECT_EQ (tra::formatDecibels (gain), expected);
    }
}

TEST (ModelHelpers, UpperPortuguese)
{
    EXPECT_EQ (tra::toUpperPortuguese (juce::String::fromUTF8 (u8"coração")), juce::String::fromUTF8 (u8"CORAÇÃO"));
    EXPECT_EQ (tra::toUpperPortuguese (juce::String::fromUTF8 (u8"niño último ä ë ï ö ü à è ì ò ù")),
               juce::String::fromUTF8 (u8"NIÑO ÚLTIMO Ä Ë Ï Ö Ü À È Ì Ò Ù"));
}

// Index 12 holds the version digit and index 16 the variant, whose top bits 10 leave 8, 9, a or b.
// The length is asserted first, so both indexes exist. The set drops duplicates, so 2000 entries
// at the end mean 2000 distinct ids.
TEST (ModelHelpers, UniqueIdsAreVersion4HexWithoutDashes)
{
    std::set<juce::String> seen;

    for (int i = 0; i < 2000; ++i)
    {
        const auto id = tra::createUniqueId();
        ASSERT_EQ (id.length(), 32) << id;
        ASSERT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
        ASSERT_EQ (id[12], '4') << id;
        ASSERT_TRUE (juce::String ("89ab").containsChar (id[16])) << id;
        seen.insert (id);
    }

    EXPECT_EQ (seen.size(), 2000u);
}

TEST (ModelHelpers, RegionGain)
{
    using tra::Region;
    const Region plus3 { "a", "", 10.0, 20.0, 3.0f, 80.0 };

    EXPECT_EQ (tra::regionGainAt ({}, 5.0), 1.0f);
    EXPECT_EQ (tra::regionGainAt ({ plus3 }, 9.0), 1.0f);
    EXPECT_EQ (tra::regionGainAt ({ plus3 }, 10.0), 1.0f); // ramp starts at 0
    // 40 ms into the 80 ms fade is halfway, and the ramp is linear in gain rather than in
    // decibels: 1 + 0.4125 * 0.5 = 1.206.
    EXPECT_NEAR (tra::regionGainAt ({ plus3 }, 10.04), 1.0f + (std::pow (10.0f, 0.15f) - 1.0f) * 0.5f, 1e-4);
    EXPECT_NEAR (tra::regionGainAt ({ plus3 }, 15.0), 1.4125f, 1e-3);
    EXPECT_NEAR (tra::regionGainAt ({ plus3 }, 20.0), 1.0f, 1e-6);

    // A gain of -40 dB gives exact silence rather than 0.01, and a region of zero length changes
    // nothing even at its own time.
    EXPECT_EQ (tra::regionGainAt ({ { "m", "", 0.0, 10.0, -40.0f, 80.0 } }, 5.0), 0.0f);
    EXPECT_EQ (tra::regionGainAt ({ { "e", "", 5.0, 5.0, 6.0f, 80.0 } }, 5.0), 1.0f);

    const std::vector<Region> overlapping { { "x", "", 0.0, 10.0, 6.0f, 80.0 }, { "y", "", 2.0, 8.0, 6.0f, 80.0 } };
    // Overlapping regions multiply their gains: +6 dB twice is 1.995 * 1.995 = 3.98.
    EXPECT_NEAR (tra::regionGainAt (overlapping, 5.0), 3.98f, 0.01f);

    // A short region fades over half its length each way.
    EXPECT_NEAR (tra::regionGainAt ({ { "s", "", 0.0, 0.1, 6.0f, 80.0 } }, 0.025), 1.0f + (std::pow (10.0f, 0.3f) - 1.0f) * 0.5f, 1e-4);
}

TEST (ModelHelpers, SmallPredicatesAndLists)
{
    // The extension decides, whatever its case; a file simply named wav has none and is refused.
    EXPECT_TRUE (tra::isSupportedAudioFile (juce::File ("/a/b.WAV")));
    EXPECT_TRUE (tra::isSupportedAudioFile (juce::File ("/a/b.aiff")));
    EXPECT_FALSE (tra::isSupportedAudioFile (juce::File ("/a/b.m4a")));
    EXPECT_FALSE (tra::isSupportedAudioFile (juce::File ("/a/wav")));
    EXPECT_EQ (tra::getAudioFileWildcard(), "*.wav;*.mp3;*.aif;*.aiff;*.flac;*.ogg");

    EXPECT_TRUE (tra::isNumberCharacter ('7') && tra::isNumberCharacter (',') && tra::isNumberCharacter ('.'));
    EXPECT_FALSE (tra::isNumberCharacter ('-') || tra::isNumberCharacter ('a'));

    tra::Marker a, b;
    a.time = 1.0;
    // Comparisons with NaN are false both ways, so neither marker comes before the other.
    b.time = std::nan ("");
    EXPECT_FALSE (tra::markerTimeLess (a, b));
    EXPECT_FALSE (tra::markerTimeLess (b, a));

    const auto names = tra::getMarkerNameSuggestions();
    ASSERT_EQ (names.size(), 16);
    EXPECT_EQ (names[6], juce::String::fromUTF8 (u8"Pré-refrão"));
    EXPECT_EQ (names[9], juce::String::fromUTF8 (u8"Preparação"));
    EXPECT_EQ (names[15], "Final");
}
