// Transport (play, pause, stop, seek, count-in, end of song) and the click grid.
#include "EngineTestSupport.h"

namespace tra::test
{

struct EngineTransport : public ::testing::Test
{
    /** A song of one stereo file of constant level, seconds long. */
    void load (double seconds, double bpm = 120.0, int beatsPerBar = 4, double clickOffsetMs = 0.0, float level = 0.5f)
    {
        auto file = writeConstantWav (temp / ("musica-" + juce::String (seconds) + ".wav"), level, level, (int) (seconds * 48000.0));
        auto song = makeSong ({ makeTrack ("Banda", { makeSub ("Mix", file) }) }, bpm, beatsPerBar);
        song.clickOffsetMs = clickOffsetMs;
        ASSERT_TRUE (rig.engine.loadSong (song).isEmpty());
    }

    TempFolder temp;
    EngineRig rig;
};

TEST_F (EngineTransport, CountInAppliesOnlyWithinTheFirst50Milliseconds)
{
    load (1.0);
    rig.engine.setCountInBars (1);

    struct Case
    {
        double at;
        bool studio;
        bool countsIn;
    };
    for (auto c : { Case { 0.0, false, true }, Case { 0.04, false, true }, Case { 0.06, false, false }, Case { 0.5, true, true } })
    {
        SCOPED_TRACE (juce::String (c.at) + (c.studio ? " studio" : ""));
        rig.engine.setStudioMode (c.studio);
        rig.engine.seek (c.at);
        rig.engine.play();
        EXPECT_EQ (rig.engine.isCountingIn(), c.countsIn);
        EXPECT_TRUE (rig.engine.isPlaying());
        rig.engine.pause();
        EXPECT_FALSE (rig.engine.isCountingIn());
    }
}

TEST_F (EngineTransport, OneBarOfThreeFourAt60BpmCountsIn144000SamplesThenTheSongStarts)
{
    load (1.0, 60.0, 3);
    rig.engine.setCountInBars (1);
    rig.engine.setClickEnabled (false);
    rig.engine.play();
    EXPECT_EQ (rig.engine.getCountInTotal(), 144000);

    auto out = rig.render (146000, 1000); // the count-in ends inside a block
    EXPECT_EQ (peak (out, 0, 0, 144000), 0.0f);
    EXPECT_EQ (out.getSample (0, 144000), 0.5f);
    EXPECT_FALSE (rig.engine.isCountingIn());
    EXPECT_EQ (rig.engine.getPositionSamples(), 2000);
}

TEST_F (EngineTransport, PlaysToTheEndOnceThenRestartsFromZero)
{
    load (0.5);
    rig.engine.play();
    auto out = rig.render (30000, 700);
    EXPECT_EQ (out.getSample (0, 23999), 0.5f);
    EXPECT_EQ (peak (out, 0, 24000), 0.0f);
    EXPECT_FALSE (rig.engine.isPlaying());
    EXPECT_EQ (rig.engine.getPositionSamples(), 24000);
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);
    EXPECT_TRUE (rig.engine.takeReachedEnd());
    EXPECT_FALSE (rig.engine.takeReachedEnd());

    rig.engine.play();
    EXPECT_EQ (rig.engine.getPositionSamples(), 0);
    out = rig.render (512);
    EXPECT_EQ (out.getSample (0, 10), 0.5f);
}

TEST_F (EngineTransport, StudioModeNeverStopsAtTheEndAndPlaysWithoutASong)
{
    load (0.5);
    rig.engine.setStudioMode (true);
    rig.engine.seek (0.5);
    rig.engine.play();
    rig.render (4096);
    EXPECT_TRUE (rig.engine.isPlaying());
    EXPECT_EQ (rig.engine.getPositionSamples(), 24000 + 4096);

    rig.engine.unloadSong();
    rig.engine.play();
    EXPECT_TRUE (rig.engine.isPlaying());
}

TEST_F (EngineTransport, SeekStaysWithinTheSongAndPauseStopToggleBehave)
{
    load (1.0);
    rig.engine.seek (-5.0);
    EXPECT_EQ (rig.engine.getPosition(), 0.0);
    rig.engine.seek (10.0);
    EXPECT_EQ (rig.engine.getPosition(), 1.0);
    rig.engine.setStudioMode (true);
    rig.engine.seek (5000.0);
    EXPECT_EQ (rig.engine.getPosition(), 3601.0);
    rig.engine.setStudioMode (false);

    rig.engine.seek (0.25);
    rig.engine.togglePlay();
    EXPECT_TRUE (rig.engine.isPlaying());
    auto out = rig.render (512);
    EXPECT_EQ (out.getSample (0, 0), 0.5f); // the file from the new position
    rig.engine.togglePlay();
    EXPECT_FALSE (rig.engine.isPlaying());
    EXPECT_EQ (rig.engine.getPositionSamples(), 12000 + 512);

    rig.engine.stop();
    EXPECT_EQ (rig.engine.getPositionSamples(), 0);
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);
}

//==============================================================================
/** Start of every tick in channel c: the first sample above the threshold after a silence. */
static std::vector<int> tickStarts (const juce::AudioBuffer<float>& b, int channel)
{
    std::vector<int> starts;
    int last = -100000;

    for (int i = 0; i < b.getNumSamples(); ++i)
    {
        if (std::abs (b.getSample (channel, i)) > 1.0e-6f)
        {
            if (i - last > 2000)
                starts.push_back (i);

            last = i;
        }
    }

    return starts;
}

/** Zero crossings over a span, as an estimate of its frequency. */
static double frequencyOf (const juce::AudioBuffer<float>& b, int channel, int start, int length, double rate)
{
    int crossings = 0;

    for (int i = start + 1; i < start + length; ++i)
        if ((b.getSample (channel, i - 1) < 0.0f) != (b.getSample (channel, i) < 0.0f))
            ++crossings;

    return crossings * 0.5 / (length / rate);
}

TEST_F (EngineTransport, ClickAt120BpmTicksEvery24000SamplesWithItsOwnDownbeat)
{
    load (2.6, 120.0, 4, 0.0, 0.0f);
    rig.engine.play();
    auto out = rig.render (120000, 512);

    const auto starts = tickStarts (out, 2);
    ASSERT_EQ (starts.size(), 5u);

    for (size_t b = 0; b < starts.size(); ++b)
    {
        SCOPED_TRACE ((int) b);
        EXPECT_NEAR (starts[b], (int) b * 24000, 2);
        EXPECT_EQ (peak (out, 2, starts[b] + 1700, 20000), 0.0f); // a 35 ms tick: 1680 samples
        EXPECT_GT (peak (out, 2, starts[b] + 1660, 20), 0.0f);

        const double frequency = frequencyOf (out, 2, starts[b], 1680, 48000.0);
        EXPECT_NEAR (frequency, (b % 4 == 0) ? 2000.0 : 1250.0, 40.0);
    }

    const float downbeat = peak (out, 2, 0, 1680);
    EXPECT_GT (downbeat, 0.7f); // level 1.0 at the click gain of 0.8
    EXPECT_LE (downbeat, 0.8f);
    EXPECT_NEAR (peak (out, 2, 24000, 1680) / downbeat, 0.65f, 0.05f);
    EXPECT_NEAR (peak (out, 2, 96000, 1680), downbeat, 0.01f);

    EXPECT_EQ (peak (out, 3), peak (out, 2)); // both monitor channels
    EXPECT_EQ (peak (out, 0), 0.0f);          // never on the PA
    EXPECT_EQ (peak (out, 1), 0.0f);
}

TEST_F (EngineTransport, NothingClicksBeforeAClickOffsetOf500Milliseconds)
{
    load (1.0, 120.0, 4, 500.0, 0.0f);
    rig.engine.play();
    auto early = rig.render (12000, 480); // up to song time 0.25 s
    EXPECT_EQ (peak (early, 2), 0.0f);
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);

    auto out = rig.render (24000, 480);
    EXPECT_EQ (peak (out, 2, 0, 12001), 0.0f); // through song time 0.5 s exactly
    EXPECT_NEAR (firstAbove (out, 2, 1.0e-6f), 12001, 1);
    EXPECT_EQ (rig.engine.getBeatIndex(), 0);
}

TEST_F (EngineTransport, WithoutAMonitorPairTheClickIsSilentButTheBeatLightRuns)
{
    EngineRig stereo (2);
    auto file = writeConstantWav (temp / "silencio.wav", 0.0f, 0.0f, 48000);
    stereo.engine.loadSong (makeSong ({ makeTrack ("Banda", { makeSub ("Mix", file) }) }));
    stereo.engine.setOutputs (0, 2);
    EXPECT_FALSE (stereo.engine.hasMonitorOutput());
    stereo.engine.play();
    auto out = stereo.render (24000 + 512);
    EXPECT_EQ (peak (out, 0), 0.0f);
    EXPECT_EQ (peak (out, 1), 0.0f);
    EXPECT_EQ (stereo.engine.getBeatIndex(), 1);
}

TEST_F (EngineTransport, TheCountInStartsWithADownbeatAndTheClickAloneRunsWhileStopped)
{
    load (1.0, 120.0, 4, 0.0, 0.0f);
    rig.engine.setCountInBars (1);
    rig.engine.play();
    auto out = rig.render (24000 + 1680);
    EXPECT_NEAR (frequencyOf (out, 2, 0, 1680, 48000.0), 2000.0, 40.0);
    EXPECT_NEAR (frequencyOf (out, 2, 24000, 1680, 48000.0), 1250.0, 40.0);
    EXPECT_TRUE (rig.engine.isCountingIn());
    rig.engine.pause();

    rig.engine.setClickAlone (true);
    EXPECT_TRUE (rig.engine.isClickAlone());
    out = rig.render (2048);
    EXPECT_GT (peak (out, 2), 0.5f);
    EXPECT_EQ (rig.engine.getBeatIndex(), 0);
    rig.engine.play();
    EXPECT_FALSE (rig.engine.isClickAlone());
    rig.engine.pause();
    rig.engine.setClickAlone (false);
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);
}

// Acceptance: the count-in ticks on the song's own grid and leads into its first click, one
// beat apart across the junction, the accent on each bar's first beat; with click offsets of
// none, a quarter, one and one and a half beats (whose last ticks sound over the song's
// opening), and from a start at 45 ms, which counts in too. Without an offset, from the start,
// its length is bars x beats as before.
TEST_F (EngineTransport, TheCountInTicksOnTheSongsGridIntoItsFirstClick)
{
    struct Case
    {
        const char* name;
        double bpm;
        int beatsPerBar, bars;
        double offsetBeats, startMs;
    };
    const Case cases[] {
        { "no offset", 97.3, 4, 1, 0.0, 0.0 },
        { "a quarter beat", 97.3, 4, 1, 0.25, 0.0 },
        { "one beat", 120.0, 4, 1, 1.0, 0.0 },
        { "one and a half beats", 97.3, 4, 1, 1.5, 0.0 },
        { "one and a half beats, two bars of 3/4", 110.0, 3, 2, 1.5, 0.0 },
        { "start at 45 ms", 120.0, 4, 1, 0.0, 45.0 },
        { "start at 45 ms, a quarter beat", 97.3, 4, 1, 0.25, 45.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const double beat = 48000.0 * 60.0 / c.bpm;
        load (12.0 + 0.1 * (double) (&c - cases), c.bpm, c.beatsPerBar, c.offsetBeats * beat / 48.0, 0.0f);
        rig.engine.setCountInBars (c.bars);
        rig.engine.seek (c.startMs / 1000.0);
        const auto start = rig.engine.getPositionSamples();
        rig.engine.play();
        const auto countIn = rig.engine.getCountInTotal();

        if (c.offsetBeats <= 0.0 && c.startMs <= 0.0)
        {
            EXPECT_EQ (countIn, (juce::int64) (c.bars * c.beatsPerBar * beat));
        }

        // Output sample i is song time i - countIn + start; beat b of the grid lies at the
        // offset plus b beats. The count-in's first tick is beat -bars x beats.
        const int ticks = c.bars * c.beatsPerBar;
        const int length = (int) (countIn - start + (c.offsetBeats + 2 * c.beatsPerBar) * beat);
        const auto out = rig.render (length, 500);
        const auto starts = tickStarts (out, 2);

        std::vector<int> wanted;

        for (int b = -ticks; b < 2 * c.beatsPerBar; ++b)
            wanted.push_back ((int) std::ceil ((double) (countIn - start) + (c.offsetBeats + b) * beat));

        EXPECT_NEAR (wanted.front(), 0, 1) << "the count-in begins with its first tick";
        ASSERT_EQ (starts.size(), wanted.size());

        for (size_t i = 0; i < wanted.size(); ++i)
        {
            const int b = (int) i - ticks;
            SCOPED_TRACE ("beat " + juce::String (b));
            EXPECT_NEAR (starts[i], wanted[i], 1);
            const bool downbeat = ((b % c.beatsPerBar) + c.beatsPerBar) % c.beatsPerBar == 0;
            EXPECT_NEAR (frequencyOf (out, 2, starts[i], 1600, 48000.0), downbeat ? 2000.0 : 1250.0, 40.0);
        }

        rig.engine.stop();
    }
}

} // namespace tra::test
