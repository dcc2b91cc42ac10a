// Output routing: channel positions, the PA and monitor pairs, split mode, the studio's
// monitor mix, the music share for the monitor and the test tones.
#include "EngineTestSupport.h"

namespace tra::test
{

// Runs computeRouting over a table of choices, with no engine or device in play. The positions it
// returns count the active channels only. With channels 0, 1 and 3 active, channel 3 is position
// 2, so a monitor pair starting at the inactive channel 2 comes out as 2 on the left and -1 on the
// right.
TEST (EngineRouting, ChannelPositionsFollowTheChoiceAndTheActiveOutputs)
{
    struct Case
    {
        const char* what;
        int names;
        // Device channel numbers from 0, which differ from the expected positions as soon as a
        // channel in between is inactive.
        std::vector<int> active;
        // First channel of each pair. As clickOut, -1 means no monitor pair and -2 split mode.
        int mainOut, clickOut;
        // Main left and right, then monitor left and right, where -1 stands for no channel, then
        // the split flag.
        AudioEngine::Routing expected;
    };

    // A main pair outside the device falls back to channel 0, and a monitor channel that the main
    // pair already uses is dropped: clickOut 1 asks for channels 1 and 2, and only 2 is left.
    // Split mode needs two channels, so on one output the flag stays false.
    const std::vector<Case> cases {
        { "2 outputs: no monitor pair", 2, { 0, 1 }, 0, 2, { 0, 1, -1, -1, false } },
        { "4 outputs", 4, { 0, 1, 2, 3 }, 0, 2, { 0, 1, 2, 3, false } },
        { "main pair 3/4", 4, { 0, 1, 2, 3 }, 2, 0, { 2, 3, 0, 1, false } },
        { "main beyond the device falls back", 4, { 0, 1, 2, 3 }, 4, 2, { 0, 1, 2, 3, false } },
        { "monitor on the main pair is dropped", 4, { 0, 1, 2, 3 }, 0, 0, { 0, 1, -1, -1, false } },
        { "monitor overlapping the main pair moves left", 4, { 0, 1, 2, 3 }, 0, 1, { 0, 1, 2, -1, false } },
        { "inactive channel 2", 4, { 0, 1, 3 }, 0, 2, { 0, 1, 2, -1, false } },
        { "no monitor pair chosen", 4, { 0, 1, 2, 3 }, 0, -1, { 0, 1, -1, -1, false } },
        { "split mode", 4, { 0, 1, 2, 3 }, 0, -2, { 0, 1, -1, -1, true } },
        { "split mode on one output", 1, { 0 }, 0, -2, { 0, -1, -1, -1, false } },
        { "fall-back on one output", 1, { 0 }, 2, -1, { 0, -1, -1, -1, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::BigInteger active;

        for (int bit : c.active)
            active.setBit (bit);

        const auto r = AudioEngine::computeRouting (active, c.names, c.mainOut, c.clickOut);
        EXPECT_EQ (r.mainLeft, c.expected.mainLeft);
        EXPECT_EQ (r.mainRight, c.expected.mainRight);
        EXPECT_EQ (r.monitorLeft, c.expected.monitorLeft);
        EXPECT_EQ (r.monitorRight, c.expected.monitorRight);
        EXPECT_EQ (r.splitMode, c.expected.splitMode);
    }
}

TEST (EngineRouting, OutputPairNamesComeFromTheDeviceChannels)
{
    // An odd number of outputs, so that the last one has to be listed alone, in the singular.
    EngineRig rig (3);
    const juce::StringArray expected { juce::String::fromUTF8 (u8"Saídas 1/2  (out1 / out2)"),
                                       juce::String::fromUTF8 (u8"Saída 3  (out3)") };
    EXPECT_EQ (rig.engine.getOutputPairNames(), expected);

    // An engine that was given no device has no channels to name and returns an empty list.
    AudioEngine withoutDevice;
    EXPECT_TRUE (withoutDevice.getOutputPairNames().isEmpty());
}

/** Music (0.2 left, 0.4 right) and a monitor sub (0.1 left, 0.3 right) on four outputs. */
struct EngineOutputs : public ::testing::Test
{
    // Builds a new rig on each call, so a test may call it twice for different outputs, but
    // settings made on the earlier engine are gone and must be made again.
    void start (int outputs, int mainOut, int clickOut)
    {
        rig = std::make_unique<EngineRig> (outputs);
        auto music = makeSub ("Banda", writeConstantWav (temp / "banda.wav", 0.2f, 0.4f, 48000));
        auto guide = makeSub ("Guia", writeConstantWav (temp / "guia.wav", 0.1f, 0.3f, 48000));
        guide.monitor = true;
        song = makeSong ({ makeTrack ("Todos", { music, guide }) });
        ASSERT_TRUE (rig->engine.loadSong (song).isEmpty());
        rig->engine.setOutputs (mainOut, clickOut);
        // With the click off the outputs are constant levels that can be compared exactly. Tests
        // that need it switch it on after start().
        rig->engine.setClickEnabled (false);
    }

    /** Renders past the first block's ramps and returns the next block. */
    juce::AudioBuffer<float> steady()
    {
        rig->render (1024);
        return rig->render (512);
    }

    // Declared before the rig and so destroyed after it: the engine goes first, then the folder
    // with the files it plays.
    TempFolder temp;
    Song song;
    std::unique_ptr<EngineRig> rig;
};

TEST_F (EngineOutputs, MusicOnThePaPairClickAndMonitorOnTheMonitorPair)
{
    start (4, 0, 2);
    rig->engine.setClickEnabled (true);
    rig->engine.play();
    auto out = rig->render (2048);

    // Inside the first tick: PA carries exactly the music, the monitor the guide plus the click.
    EXPECT_EQ (out.getSample (0, 500), 0.2f);
    EXPECT_EQ (out.getSample (1, 500), 0.4f);
    EXPECT_NE (out.getSample (2, 500), 0.1f);
    // The click is the same on both monitor channels, so taking the guide's own level off each
    // side must leave equal values.
    EXPECT_NEAR (out.getSample (2, 500) - 0.1f, out.getSample (3, 500) - 0.3f, 1.0e-6f);
    // After the tick only the guide.
    EXPECT_EQ (out.getSample (2, 2000), 0.1f);
    EXPECT_EQ (out.getSample (3, 2000), 0.3f);
    EXPECT_TRUE (rig->engine.hasMonitorOutput());
}

TEST_F (EngineOutputs, TheMonitorGetsAShareOfTheMusicBeforeThePaLevel)
{
    start (4, 0, 2);
    rig->engine.setMonitorMusicLevel (0.5f);
    rig->engine.setMasterGain (0.0f);
    rig->engine.play();
    auto out = steady();
    EXPECT_EQ (peak (out, 0), 0.0f);
    EXPECT_EQ (peak (out, 1), 0.0f);
    EXPECT_NEAR (out.getSample (2, 100), 0.1f + 0.5f * 0.2f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (3, 100), 0.3f + 0.5f * 0.4f, 1.0e-6f);
}

// Each side gets the average of a stereo pair: music (0.2 + 0.4) / 2 = 0.3, monitor (0.1 + 0.3) /
// 2 = 0.2. Outputs 3 and 4 stay silent although the device has them.
TEST_F (EngineOutputs, SplitModeFoldsMusicOntoTheRightAndTheMonitorOntoTheLeft)
{
    start (4, 0, -2);
    EXPECT_TRUE (rig->engine.isSplitMode());
    rig->engine.play();
    auto out = steady();
    EXPECT_NEAR (out.getSample (1, 100), 0.3f, 1.0e-6f); // music in mono
    EXPECT_NEAR (out.getSample (0, 100), 0.2f, 1.0e-6f); // the monitor sub, averaged, left only
    EXPECT_EQ (peak (out, 2), 0.0f);
    EXPECT_EQ (peak (out, 3), 0.0f);

    // The click on the left at full level, nothing of it on the right.
    rig->engine.setClickEnabled (true);
    // Stopping takes the song back to its start, so that the first tick falls within the 35 ms
    // rendered next.
    rig->engine.stop();
    rig->engine.play();
    out = rig->render (1680);
    EXPECT_GT (peak (out, 0) - 0.2f, 0.5f);
    EXPECT_NEAR (peak (out, 1), 0.3f, 1.0e-6f);
}

// The pair asked for is channels 2 and 3, but the device ends at 2. The two sides are added here,
// 0.1 + 0.3 = 0.4, not averaged as in split mode.
TEST_F (EngineOutputs, ASingleMonitorChannelCarriesBothMonitorChannels)
{
    start (3, 0, 2);
    EXPECT_EQ (rig->engine.getRouting().monitorRight, -1);
    rig->engine.play();
    auto out = steady();
    EXPECT_NEAR (out.getSample (2, 100), 0.4f, 1.0e-6f);
}

TEST_F (EngineOutputs, StudioModeSendsTheMonitorMixToTheMainPairWhenThereIsNoMonitorPair)
{
    start (2, 0, 2);
    rig->engine.setStudioMode (true);
    rig->engine.play();
    auto out = steady();
    EXPECT_NEAR (out.getSample (0, 100), 0.2f + 0.1f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 100), 0.4f + 0.3f, 1.0e-6f);

    // A new engine, hence studio mode is set again. The music share is left alone, and the full
    // music on the monitor comes from studio mode itself.
    start (4, 0, 2);
    rig->engine.setStudioMode (true);
    rig->engine.play();
    out = steady();
    EXPECT_EQ (peak (out, 0), 0.0f);                            // with a monitor pair the PA receives no music
    EXPECT_NEAR (out.getSample (2, 100), 0.1f + 0.2f, 1.0e-6f); // full music on the monitor
    EXPECT_NEAR (out.getSample (3, 100), 0.3f + 0.4f, 1.0e-6f);
}

TEST_F (EngineOutputs, TestarPaLastsTwoSecondsAndNeverReachesTheMonitor)
{
    start (4, 0, 2);
    // A high music share, so that a tone leaking into the monitor along with the music would show
    // clearly.
    rig->engine.setMonitorMusicLevel (1.5f);
    rig->engine.startTestTone (AudioEngine::testTonePA);
    auto out = rig->render (96000 + 2048, 1000);
    EXPECT_EQ (peak (out, 2), 0.0f);
    EXPECT_EQ (peak (out, 3), 0.0f);
    EXPECT_GT (peak (out, 0, 0, 96000), 0.24f);
    EXPECT_LE (peak (out, 0, 0, 96000), 0.25f);
    // The tone still sounds in the last 1000 samples before two seconds (96000 samples at 48 kHz),
    // and from sample 96000 on the output is exactly 0.
    EXPECT_GT (peak (out, 0, 95000, 1000), 0.0f);
    EXPECT_EQ (peak (out, 0, 96000), 0.0f);
    EXPECT_EQ (rig->engine.getTestToneKind(), AudioEngine::testToneOff);

    // With the song playing the monitor keeps the guide but loses the music share.
    rig->engine.play();
    rig->render (2048);
    rig->engine.startTestTone (AudioEngine::testTonePA);
    out = steady();
    // With the share still at 1.5 the left side would read 0.1 + 1.5 * 0.2 = 0.4 if the music were
    // let through.
    EXPECT_NEAR (out.getSample (2, 100), 0.1f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (3, 100), 0.3f, 1.0e-6f);
}

TEST_F (EngineOutputs, TestarFoneBeepsOnTheMonitorOnly)
{
    start (4, 0, 2);
    rig->engine.startTestTone (AudioEngine::testToneMonitor);
    auto out = rig->render (24000);
    EXPECT_EQ (peak (out, 0), 0.0f);
    EXPECT_GT (peak (out, 2, 0, 1000), 0.5f);
    EXPECT_GT (peak (out, 2, 12000, 1000), 0.5f); // again after 0.25 s
    EXPECT_LT (peak (out, 2, 6000, 5000), 0.001f);
    rig->engine.startTestTone (AudioEngine::testToneOff);
    // This render starts at sample 24000, where another beep would fall at the same 0.25 s
    // spacing, so silence shows that the tone is really off.
    EXPECT_EQ (peak (rig->render (4096), 2), 0.0f);
}

TEST_F (EngineOutputs, SpokenCuesPlayOnTheMonitorAtTheirTimeForTheirOwnSongOnly)
{
    start (4, 0, 2);
    AudioEngine::CueClip clip;
    clip.time = 0.5;
    clip.sampleRate = 24000.0; // half the device rate: every clip sample covers two
    clip.samples = std::make_shared<juce::AudioBuffer<float>> (1, 1200);
    // A rising ramp gives each clip position its own value, so a wrong offset or a missing
    // interpolation changes the result.
    for (int i = 0; i < 1200; ++i)
        clip.samples->setSample (0, i, (float) i / 1200.0f);

    rig->engine.setAutoRegenciaVolume (0.5f);
    // The list is filed under another song's id, so the loaded song must play without the cue.
    rig->engine.setCueList ("outra", { clip });
    rig->engine.play();
    auto out = rig->render (28000, 700);
    EXPECT_EQ (peak (out, 2, 2000), 0.1f); // only the guide

    rig->engine.setCueList (song.id, { clip });
    rig->engine.stop();
    rig->engine.play();
    out = rig->render (28000, 700);
    EXPECT_EQ (out.getSample (2, 23999), 0.1f);
    // The clip starts at 0.5 s, sample 24000. 1001 device samples later it is at 1001 / 2 = 500.5,
    // halfway between two clip samples; at volume 0.5 that adds about 0.2085 to the guide. Its
    // 1200 samples last 2400 device samples, so by 26401 only the guide is left.
    EXPECT_NEAR (out.getSample (2, 24000 + 1001), 0.1f + 0.5f * (500.5f / 1200.0f), 1.0e-5f); // interpolated
    EXPECT_NEAR (out.getSample (3, 24000 + 1001), 0.3f + 0.5f * (500.5f / 1200.0f), 1.0e-5f);
    EXPECT_EQ (out.getSample (2, 26401), 0.1f);
    EXPECT_EQ (out.getSample (0, 24000 + 1001), 0.2f); // never on the PA
}

TEST_F (EngineOutputs, TheInputMonitorFeedsTheMonitorPairWithARamp)
{
    start (4, 0, 2);
    rig->engine.setInputMonitor (true, 2.0f);
    // Both arguments name the second input, counted from 0. The first input is silent, so any
    // level on the outputs comes from the right channel.
    rig->engine.setRecordInput (1, 1);
    juce::AudioBuffer<float> in (2, 512), out (4, 512);
    in.clear();
    juce::FloatVectorOperations::fill (in.getWritePointer (1), 0.25f, 512);
    const float* inputs[] = { in.getReadPointer (0), in.getReadPointer (1) };
    float* outputs[] = { out.getWritePointer (0), out.getWritePointer (1), out.getWritePointer (2), out.getWritePointer (3) };

    // The gain ramps up during the first block. The second overwrites the same buffer, and its
    // settled level is what gets checked.
    for (int block = 0; block < 2; ++block)
        rig->engine.audioDeviceIOCallbackWithContext (inputs, 2, outputs, 4, 512, {});

    EXPECT_EQ (out.getSample (2, 100), 0.5f); // input 2 at gain 2, on both monitor channels
    EXPECT_EQ (out.getSample (3, 100), 0.5f);
    EXPECT_EQ (peak (out, 0), 0.0f);
    // The input level is measured before the monitor gain: 0.25, not 0.5.
    EXPECT_NEAR (rig->engine.getInputLevelLeft(), 0.25f, 1.0e-6f);
}

TEST (EngineDevice, FilesAtAnotherRateAreResampledAndADeviceRestartKeepsThePosition)
{
    TempFolder temp;
    auto file = writeWav (temp / "tom.wav", 1, 44100.0, 44100, [] (int, int i)
                          { return 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 44100.0f); });
    EngineRig rig (2);
    rig.engine.loadSong (makeSong ({ makeTrack ("T", { makeSub ("Tom", file) }) }));
    EXPECT_EQ (rig.engine.getLengthSamples(), 48000);
    rig.engine.play();
    auto out = rig.render (24000);

    // A sine crosses zero twice per period, so half the crossings over 8000 / 48000 s give its
    // frequency. Played without conversion, the 44.1 kHz file would give about 1088 Hz, well
    // outside the tolerance of 10.
    int crossings = 0;
    for (int i = 4001; i < 12000; ++i)
        if ((out.getSample (0, i - 1) < 0.0f) != (out.getSample (0, i) < 0.0f))
            ++crossings;

    EXPECT_NEAR (crossings * 0.5 / (8000.0 / 48000.0), 1000.0, 10.0);
    EXPECT_NEAR (peak (out, 0, 4000), 0.5f, 0.02f);

    // Positions count samples at the device's rate, so a new rate rescales them: 24000 at 48 kHz
    // becomes 48000 at 96 kHz, and the one-second length 96000.
    FakeDevice faster (2, 96000.0, 256);
    rig.engine.audioDeviceAboutToStart (&faster);
    EXPECT_EQ (rig.engine.getSampleRate(), 96000.0);
    EXPECT_EQ (rig.engine.getPositionSamples(), 48000); // still 0.5 s
    EXPECT_EQ (rig.engine.getLengthSamples(), 96000);
    rig.engine.audioDeviceStopped();
    // Hands the engine back to the rig's own device, which outlives the local one.
    rig.engine.audioDeviceAboutToStart (&rig.device);
}

TEST (EngineDevice, AFileAtTheDeviceRatePlaysSampleForSampleBeforeAndAfterAResampledStretch)
{
    TempFolder temp;
    // The channels differ in phase, and the small sawtooth breaks up the smooth sine, so swapped
    // channels or a shift by one sample show up.
    auto value = [] (int c, int i)
    { return 0.4f * std::sin (0.013f * (float) i + (float) c) + 0.001f * (float) (i % 7); };
    auto file = writeWav (temp / "voz.wav", 2, 48000.0, 48000, value);
    EngineRig rig (2);
    rig.engine.loadSong (makeSong ({ makeTrack ("T", { makeSub ("Voz", file) }) }));
    rig.engine.play();

    auto expectFileFrom = [&] (const juce::AudioBuffer<float>& out, int first)
    {
        int mismatches = 0;

        // Counts each mismatch but reports only the first three, so that a shifted stretch does
        // not flood the log.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < out.getNumSamples(); ++i)
                if (std::abs (out.getSample (c, i) - value (c, first + i)) > 1.0e-6f && ++mismatches < 4)
                    ADD_FAILURE() << "channel " << c << ", sample " << first + i << ": " << out.getSample (c, i) << " instead of " << value (c, first + i);

        EXPECT_EQ (mismatches, 0) << "from sample " << first;
    };

    expectFileFrom (rig.render (4096), 0);

    // At 96 kHz the file is resampled (twice as many samples per second of it) ...
    FakeDevice faster (2, 96000.0, 512);
    rig.engine.audioDeviceAboutToStart (&faster);
    // Resampled values cannot be compared with the file one by one, so only the level is checked
    // here.
    EXPECT_GT (peak (rig.render (8192, 512), 0), 0.3f);
    rig.engine.audioDeviceStopped();

    // ... and back at 48 kHz it plays on from exactly where the resampled stretch ended.
    rig.engine.audioDeviceAboutToStart (&rig.device);
    // The 4096 samples played become 8192 at 96 kHz, 8192 more make 16384, and back at 48 kHz that
    // is 8192. The comparison below starts from this number, so the test stops here if it is
    // wrong.
    ASSERT_EQ (rig.engine.getPositionSamples(), 8192);
    expectFileFrom (rig.render (4096), 8192);
}

} // namespace tra::test
