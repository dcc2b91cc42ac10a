// The streaming library writer gives byte for byte what printing the records' juce::var
// trees with juce::JSON gives, for generated libraries full of awkward texts and numbers.
#include "common/util/JsonText.h"
#include "trilhora/model/JsonSupport.h"
#include "trilhora/model/Library.h"
#include "trilhora/model/LibraryWriter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
/** The library document as the var-tree writer printed it under JUCE 7: the records' toVar
    trees through juce::JSON (in its ASCII form), every lone line feed turned into CR LF. */
juce::MemoryBlock varTreeBytes (const std::vector<tra::Song>& songs, const std::vector<tra::Show>& shows, const std::vector<tra::Cifra>& cifras)
{
    namespace json = tra::json;
    // The object is reference counted and has no owner until juce::var (root) takes it at the
    // print call; that temporary then frees the whole tree. Properties print in the order they are
    // set here, so this order is part of the expected bytes.
    auto* root = new juce::DynamicObject();
    root->setProperty (json::ids::app, "TRILHORA");
    root->setProperty (json::ids::version, 1);
    root->setProperty (json::ids::songs, json::arrayOf (songs, tra::Song::toVar));
    root->setProperty (json::ids::shows, json::arrayOf (shows, tra::Show::toVar));
    root->setProperty (json::ids::cifras, json::arrayOf (cifras, tra::Cifra::toVar));

    // Printed whole first, because the pass below looks one byte back and up to five ahead.
    juce::MemoryOutputStream printed;
    common::writeJson (printed, juce::var (root), false, 15);

    juce::MemoryOutputStream result;
    const auto* data = static_cast<const char*> (printed.getData());
    const auto size = printed.getDataSize();

    for (size_t i = 0; i < size; ++i)
    {
        // A line feed that already follows a CR stays as it is, so no CR is doubled. Testing i ==
        // 0 first keeps data[i - 1] from reading before the buffer.
        if (data[i] == '\n' && (i == 0 || data[i - 1] != '\r'))
            result.writeByte ('\r');

#if JUCE_MAJOR_VERSION >= 8
        // JUCE 8 escapes BEL as \u0007 and leaves DEL raw; the file keeps JUCE 7's \a and \u007f.
        if (data[i] == '\\' && i + 1 < size)
        {
            // The size test keeps memcmp inside the buffer. Escapes are consumed from their
            // backslash on, so a text holding a backslash and then u0007, printed with two
            // backslashes, is not taken for BEL: the two backslashes go out as a pair and u0007
            // follows as plain bytes.
            if (size - i >= 6 && std::memcmp (data + i, "\\u0007", 6) == 0)
            {
                result.write ("\\a", 2);
                // Moves to the last of the six bytes; the loop's own ++i steps past it.
                i += 5;
            }
            else
            {
                result.write (data + i, 2); // any other escape, including an escaped backslash
                ++i;
            }

            // Without this the byte now at i would be written a second time below.
            continue;
        }

        if (data[i] == '\x7f')
        {
            result.write ("\\u007f", 6);
            continue;
        }
#endif

        result.writeByte (data[i]);
    }

    return result.getMemoryBlock();
}

// A failed write is recorded but does not stop the function, so the comparison still shows how far
// the output got.
juce::MemoryBlock streamedBytes (const std::vector<tra::Song>& songs, const std::vector<tra::Show>& shows, const std::vector<tra::Cifra>& cifras)
{
    juce::MemoryOutputStream out;
    EXPECT_TRUE (tra::writeLibraryJson (out, songs, shows, cifras));
    return out.getMemoryBlock();
}

/** Empty when equal, else where the documents part and a little of each around it. */
std::string firstDifference (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
{
    const auto* a = static_cast<const char*> (expected.getData());
    const auto* b = static_cast<const char*> (actual.getData());
    const auto common = std::min (expected.getSize(), actual.getSize());
    size_t at = 0;

    while (at < common && a[at] == b[at])
        ++at;

    // When one document is the beginning of the other, the loop ends at the shorter size with no
    // differing byte, so the sizes have to match too.
    if (at == common && expected.getSize() == actual.getSize())
        return {};

    // The sizes are unsigned, so a difference in the first 60 bytes must start the excerpt at 0
    // instead of wrapping round. A difference at byte 100 shows bytes 40 to 159, one at byte 10
    // shows bytes 0 to 69.
    const auto from = at > 60 ? at - 60 : 0;
    auto excerpt = [&] (const char* d, size_t size)
    { return std::string (d + from, std::min (size, at + 60) - from); };

    return "byte " + std::to_string (at) + " of " + std::to_string (expected.getSize()) + "/" + std::to_string (actual.getSize()) + "\nexpected: " + excerpt (a, expected.getSize()) + "\nactual:   " + excerpt (b, actual.getSize());
}

//==============================================================================
/** Makes records whose texts and numbers exercise every escape and number form. */
struct Generator
{
    // The fixed seed gives the same records on each run, so a failure can be repeated. Every draw
    // advances this one state: adding or moving a draw changes the records made after it.
    juce::Random random { 20261231 };

    // Joins 0 to 11 random pieces, so about one text in twelve is empty, ids included. Random
    // joining also brings pieces together that the table lists apart, such as a backslash right
    // before a quote.
    juce::String text()
    {
        // Pieces that stand as themselves, that take a short escape, that take \u escapes
        // (control characters, DEL, Latin, BMP symbols, characters beyond the BMP).
        static const char* const pieces[] = {
            "a", "Z", " ", "/", "~", "{}[]:,", "0.5", "\"", "\\", "\\n", "\n", "\r\n", "\r", "\t", "\a", "\b", "\f", "\v", "\x01", "\x1b", "\x1f", "\x7f", "\xc3\xa7\xc3\xa3o", "\xc2\xa0", "\xe2\x82\xac", "\xef\xbf\xbd", "\xef\xbb\xbf", "\xee\x80\x80", "\xf0\x9f\x98\x80", "\xf0\x9d\x84\x9e", "\xf4\x8f\xbf\xbf", "\xe3\x81\x82"
        };

        juce::String result;
        const auto count = random.nextInt (12);

        for (int i = 0; i < count; ++i)
        {
            // One piece in eight is a single code point from 1 to 0x10fffe. Starting at 1 keeps
            // out zero, which would end the string.
            if (random.nextInt (8) == 0)
            {
                // Any code point outside the surrogate range.
                auto c = (juce::juce_wchar) (1 + random.nextInt (0x10fffe));

                // A surrogate half is not a character and has no valid UTF-8 form, so such a draw
                // becomes one fixed letter.
                if (c >= 0xd800 && c <= 0xdfff)
                    c = 0xe9;

                result += juce::String::charToString (c);
            }
            else
            {
                // The pieces hold UTF-8 bytes, while juce::String's plain const char* constructor
                // expects ASCII.
                result += juce::String::fromUTF8 (pieces[random.nextInt ((int) std::size (pieces))]);
            }
        }

        return result;
    }

    // Empty in 7 of 18 draws on average: a third outright, plus the empty texts text() gives.
    // Records so come both with and without their optional keys.
    juce::String optionalText() { return random.nextInt (3) == 0 ? juce::String() : text(); }

    double number()
    {
        // Includes both zeros, close neighbours of 1e-5 and 1e6, the int limits and values just
        // past them, floats widened to double, and the values that are not finite.
        static const double specials[] = {
            0.0, -0.0, 1.0, -1.0, 0.5, 120.0, 1.0e-5, -1.0e-5, 1.0000001e-5, 9.999999e-6, 1.0e6, -1.0e6, 999999.0, 999999.999999, 1.0e6 + 0.5, 2147483647.0, 2147483648.0, -2147483649.0, 1.0e15, 1.0e16, 1.0e21, 1.0e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon(), 0.1, 0.2, 1.0 / 3.0, 2.0 / 3.0, 0.07, 0.005, 0.0004, 12345.678901234567, (double) 0.8f, (double) 3.0f, (double) 0.1f, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()
        };

        switch (random.nextInt (4))
        {
            case 0:
                return specials[random.nextInt ((int) std::size (specials))];
            case 1:
            {
                // Any bit pattern: every exponent, subnormals, NaNs.
                const auto bits = (juce::uint64) random.nextInt64();
                // Copying the bytes reads the pattern as a double without the undefined behaviour
                // of a pointer cast.
                double value = 0.0;
                std::memcpy (&value, &bits, sizeof (value));
                return value;
            }
            case 2:
                // A decimal of at most six places: a whole number within a million of zero,
                // divided by 1 to 1e6. For example 123456 and a draw of 3 give 123.456.
                return std::round (random.nextDouble() * 2.0e6 - 1.0e6) / std::pow (10.0, random.nextInt (7));
            default:
                // Either sign, with a binary exponent of -100 to 99 applied to a fraction within
                // half of zero, so sizes reach about 2^98.
                return std::ldexp (random.nextDouble() - 0.5, random.nextInt (200) - 100);
        }
    }

    // Half are ordinary gains from 0 to below 2; the rest give the float fields extreme and
    // non-finite values as well.
    float gain() { return random.nextBool() ? (float) number() : random.nextFloat() * 2.0f; }

    int integer()
    {
        static const int specials[] = { 0, 4, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() };
        return random.nextBool() ? specials[random.nextInt ((int) std::size (specials))] : random.nextInt();
    }

    // Nothing is made consistent: a region may end before it starts and a time may be negative or
    // NaN. That suits a comparison of written bytes, which does not read the records back.
    tra::Song song()
    {
        tra::Song song;
        song.id = text();
        song.title = text();
        song.artist = optionalText();
        song.style = optionalText();
        song.key = optionalText();
        song.producer = optionalText();
        song.notes = optionalText();
        song.lyrics = optionalText();
        song.bpm = number();
        song.beatsPerBar = integer();
        song.beatUnit = integer();
        song.clickOffsetMs = number();
        song.durationSec = number();
        song.created = random.nextBool();

        // The count is drawn once, in the initialiser, and the body runs that many times: 0 to 3
        // here.
        for (int t = random.nextInt (4); --t >= 0;)
        {
            // expanded is not drawn, since it is not part of the stored track.
            tra::Track track;
            track.id = text();
            track.name = text();
            track.instrument = optionalText();
            track.volume = gain();
            track.mute = random.nextBool();
            track.solo = random.nextBool();
            track.midi = optionalText();
            track.plugin = optionalText();

            for (int s = random.nextInt (3); --s >= 0;)
            {
                tra::Sub sub;
                sub.id = text();
                sub.name = text();
                sub.file = text();
                sub.volume = gain();
                sub.mute = random.nextBool();
                sub.solo = random.nextBool();
                sub.monitor = random.nextBool();

                // The braced list follows the member order id, name, start, end, gainDb, fadeMs.
                // Swapping members of the same type in Region would still compile but move the
                // values.
                for (int r = random.nextInt (3); --r >= 0;)
                    sub.regions.push_back ({ text(), optionalText(), number(), number(), gain(), number() });

                track.subs.push_back (sub);
            }

            song.tracks.push_back (track);
        }

        for (int m = random.nextInt (4); --m >= 0;)
        {
            // Chords of blanks only are left out of the file: give some.
            auto blanksOrText = [this]
            { return random.nextInt (4) == 0 ? juce::String (" \t ") : optionalText(); };
            // Only the last two fields, chords and partChords, get the blank texts; lyrics are
            // written even when blank.
            song.markers.push_back ({ text(), text(), number(), optionalText(), blanksOrText(), blanksOrText() });
        }

        return song;
    }

    tra::Show show()
    {
        tra::Show show { text(), text(), optionalText(), optionalText(), optionalText(), optionalText(), {} };

        for (int b = random.nextInt (3); --b >= 0;)
        {
            tra::ShowBlock block { text(), optionalText(), {} };

            // These ids are random texts that need not match any generated song, and they may
            // repeat.
            for (int s = random.nextInt (4); --s >= 0;)
                block.songs.add (text());

            show.blocks.push_back (block);
        }

        return show;
    }

    tra::Cifra cifra()
    {
        // The ends of the 64-bit range must print digit for digit; the largest value has no exact
        // double, so a detour through one would show.
        static const juce::int64 updates[] = { 0, 1767173000123LL, -1, std::numeric_limits<juce::int64>::min(), std::numeric_limits<juce::int64>::max() };
        return { text(), text(), optionalText(), optionalText(), text(), optionalText(), updates[random.nextInt ((int) std::size (updates))] };
    }
};
} // namespace

TEST (ModelLibraryWriter, GivesTheBytesOfTheVarTreeWriter)
{
    // The empty library, then generated ones, small and large (the large one crosses the
    // writer's buffer many times).
    EXPECT_EQ (firstDifference (varTreeBytes ({}, {}, {}), streamedBytes ({}, {}, {})), "");

    // One generator serves all the sizes, so each library continues the random sequence instead of
    // beginning with the records of the one before.
    Generator generate;

    for (const int numSongs : { 1, 5, 40, 600 })
    {
        std::vector<tra::Song> songs;
        std::vector<tra::Show> shows;
        std::vector<tra::Cifra> cifras;

        for (int i = 0; i < numSongs; ++i)
            songs.push_back (generate.song());

        // Integer division leaves the smallest library with no shows and no cifras; 5 songs bring
        // 1 show and 2 cifras, 600 bring 150 and 300.
        for (int i = 0; i < numSongs / 4; ++i)
            shows.push_back (generate.show());

        for (int i = 0; i < numSongs / 2; ++i)
            cifras.push_back (generate.cifra());

        EXPECT_EQ (firstDifference (varTreeBytes (songs, shows, cifras), streamedBytes (songs, shows, cifras)), "")
            << numSongs << " songs";
    }
}

// Goes through Library::save and a real file, so whatever happens between the writer and the disk
// is compared too.
TEST (ModelLibraryWriter, SavedFileHasTheSameBytes)
{
    tra::test::TempFolder temp;
    tra::Library library;
    library.setFile (temp.folder.getChildFile ("library.json"));

    Generator generate;

    for (int i = 0; i < 30; ++i)
        library.songs.push_back (generate.song());

    library.shows.push_back (generate.show());
    library.cifras.push_back (generate.cifra());

    // Stops the test here on failure, as there would be no saved file worth comparing.
    ASSERT_TRUE (library.save());
    juce::MemoryBlock saved;
    ASSERT_TRUE (library.file.loadFileAsData (saved));
    EXPECT_EQ (firstDifference (varTreeBytes (library.songs, library.shows, library.cifras), saved), "");
}
