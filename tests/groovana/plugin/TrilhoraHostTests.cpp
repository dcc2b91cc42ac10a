// The real Groovana.vst3 in Trilhora's drum-machine host: found, accepted as the drum machine,
// driven by a drum part, its state kept as text.
#include "PluginTestSupport.h"

#include "trilhora/audio/GroovanaHost.h"

#include <gtest/gtest.h>

using tra::GroovanaHost;

namespace
{
const juce::String bundlePath (GROOVANA_VST3_BUNDLE);
constexpr double rate = 48000.0;
constexpr int block = 512;

GroovanaHost::Pattern kicksOnEveryBeat (int beats)
{
    std::vector<tra::drums::Event> events;
    for (int b = 0; b < beats; ++b)
    {
        tra::drums::Event e;
        e.time = b;
        e.data = { { 0x99, (std::uint8_t) groovana::pieceTable[0].defaultNote, 110 } };
        e.size = 3;
        events.push_back (e);
    }
    return std::make_shared<const std::vector<tra::drums::Event>> (std::move (events));
}

/** Plays the host forward from song time 0 until sound comes out; the peak heard. */
float playUntilSound (GroovanaHost& host, int maxBlocks = 2000)
{
    std::vector<float> left (block), right (block);
    GroovanaHost::Transport t;
    t.playing = true;
    t.bpm = 240.0;

    for (int i = 0; i < maxBlocks; ++i)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        t.timeSamples = (juce::int64) i * block;
        t.timeSeconds = (double) t.timeSamples / rate;
        host.processBlock (left.data(), right.data(), block, t);

        float peak = 0.0f;
        for (int s = 0; s < block; ++s)
            peak = juce::jmax (peak, std::abs (left[(size_t) s]), std::abs (right[(size_t) s]));
        if (peak > 0.0f)
            return peak;

        tra::test::pumpFor (5); // the kit loads in the background meanwhile
    }
    return 0.0f;
}

struct GroovanaPluginTrilhoraHost : public ::testing::Test
{
    GroovanaPluginTrilhoraHost() { home.writeKit(); }
    groovana::test::TempHome home;
};
} // namespace

TEST_F (GroovanaPluginTrilhoraHost, FindsAndAcceptsTheBundleAsTheDrumMachine)
{
    setenv ("TRILHORA_GROOVANA_VST3", bundlePath.toRawUTF8(), 1);
    EXPECT_EQ (GroovanaHost::findDrumPlugin ({}), juce::File (bundlePath));
    unsetenv ("TRILHORA_GROOVANA_VST3");
    EXPECT_EQ (GroovanaHost::findDrumPlugin (bundlePath), juce::File (bundlePath));

    GroovanaHost host;
    juce::String error;
    ASSERT_TRUE (host.load (bundlePath, rate, block, error, false)) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (host.isLoaded());
    EXPECT_TRUE (host.isDrumMachine());
    EXPECT_EQ (host.getPluginName(), "Groovana");
    ASSERT_NE (host.getPlugin(), nullptr);
    EXPECT_TRUE (GroovanaHost::isDrumPlugin (host.getPlugin()->getPluginDescription()));
}

TEST_F (GroovanaPluginTrilhoraHost, DrumPartPlaysTheKitAndStateTextRoundTrips)
{
    GroovanaHost host;
    juce::String error;
    ASSERT_TRUE (host.load (bundlePath, rate, block, error, false)) << error;

    host.setPattern (kicksOnEveryBeat (400));
    const float peak = playUntilSound (host);
    EXPECT_GT (peak, 0.001f) << "the song's kicks play the kit";
    EXPECT_GT (host.getPatternNotesSent(), 0);

    const auto state = host.getPluginStateText();
    ASSERT_TRUE (state.isNotEmpty());

    GroovanaHost other;
    ASSERT_TRUE (other.load (bundlePath, rate, block, error, false)) << error;
    other.setPluginStateText (state);
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return other.getPluginStateText() == state; },
                                       10000));
}
