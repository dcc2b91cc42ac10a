// Rendering and voices of the drum engine, offline.
#include "AllocationHook.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace groovana
{
namespace
{

using namespace groovana::test;

// The gain of the louder side at a hard pan, on the scale where the centre has gain 1 on both
// sides.
constexpr float sqrt2 = juce::MathConstants<float>::sqrt2;

struct EngineFixture : ::testing::Test
{
    void SetUp() override { engine.prepare (48000.0, 512); }

    void useKit (Kit::Ptr kit)
    {
        // setKit only offers the kit; the engine takes it over inside a render. The one-sample
        // render makes it current before the test posts its hits.
        engine.setKit (std::move (kit));
        renderSilence (engine, 1);
    }

    DrumEngine engine;
};

using GroovanaDrumEngineRender = EngineFixture;

TEST_F (GroovanaDrumEngineRender, PanLeftPutsTheSoundOnTheLeftAtThePanLaw)
{
    useKit (makeKit ({ { 0, { makeConstantLayer (0.5f) } } }));
    engine.pads[0].pan = -1.0f;
    engine.postPadTrigger (0, 127, 1.0f);

    OfflineRender r { engine };
    const auto out = r.run (256, 64);
    // 0.5 * 1.4142 is about 0.7071 on the left, with nothing on the right.
    EXPECT_NEAR (out.getSample (0, 100), 0.5f * sqrt2, 1e-5);
    EXPECT_NEAR (peakOf (out, 1), 0.0f, 1e-6);

    const auto& v = engine.getVoice (0);
    EXPECT_NEAR (v.gainL, sqrt2, 1e-6);
    EXPECT_NEAR (v.gainR, 0.0f, 1e-6);
}

TEST_F (GroovanaDrumEngineRender, CentreIsUnityAndVelocityFollowsTheCurve)
{
    useKit (makeKit ({ { 0, { makeConstantLayer (0.5f) } } }));
    engine.pads[0].dynamics = 2.0f;
    engine.pads[0].volumeDb = -6.0f;
    engine.postPadTrigger (0, 64, 0.5f);

    OfflineRender r { engine };
    const auto out = r.run (64, 64);
    // The factors multiply: velocity 64 with dynamics 2 gives (64 / 127)^2, about 0.254; the
    // trigger's own gain is 0.5; -6 dB is about 0.501. So w is about 0.0636 and each channel
    // carries about 0.0318.
    const auto w = std::pow (64.0f / 127.0f, 2.0f) * 0.5f * std::pow (10.0f, -6.0f / 20.0f);
    EXPECT_NEAR (out.getSample (0, 10), 0.5f * w, 1e-5);
    EXPECT_NEAR (out.getSample (1, 10), 0.5f * w, 1e-5);
}

TEST (GroovanaDrumEngineOutput, SilentLevelsGiveSilence)
{
    struct Case
    {
        const char* what;
        float master;
        float pad;
    };
    // -60 dB counts as off, not as a very small gain. Taken literally it would be a factor of
    // 0.001 and leave 0.0005 in the output, which the exact comparison with 0 would catch.
    const Case cases[] = { { "master -60", -60.0f, 0.0f }, { "pad -60", 0.0f, -60.0f }, { "master -90", -90.0f, 0.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DrumEngine engine;
        engine.prepare (48000.0, 512);
        engine.setKit (makeKitForAllPads (makeConstantLayer (0.5f)));
        engine.masterDb = c.master;
        engine.pads[0].volumeDb = c.pad;
        engine.postPadTrigger (0, 127, 1.0f);
        OfflineRender r { engine };
        const auto out = r.run (512, 128);
        EXPECT_EQ (peakOf (out, 0), 0.0f);
        EXPECT_EQ (peakOf (out, 1), 0.0f);
    }
}

TEST (GroovanaDrumEngineOutput, OutputChannelLayouts)
{
    for (int channels : { 1, 2, 4 })
    {
        SCOPED_TRACE (channels);
        DrumEngine engine;
        engine.prepare (48000.0, 512);
        engine.setKit (makeKit ({ { 0, { makeConstantLayer (0.5f) } } }));
        engine.pads[0].pan = -1.0f;
        engine.postPadTrigger (0, 127, 1.0f);
        OfflineRender r { engine, channels };
        const auto out = r.run (128, 128);
        // A mono output gets the mean of left and right: (0.7071 + 0) / 2, about 0.354. With more
        // channels the left one keeps the full 0.7071.
        EXPECT_NEAR (out.getSample (0, 50), channels == 1 ? 0.25f * sqrt2 : 0.5f * sqrt2, 1e-5);

        // Channel 1 is silent because of the hard left pan, and channels 2 and 3 because the
        // engine puts nothing there.
        for (int ch = 1; ch < channels; ++ch)
            EXPECT_EQ (peakOf (out, ch), 0.0f) << "channel " << ch;
    }
}

TEST_F (GroovanaDrumEngineRender, OneLongBlockEqualsManySmallOnes)
{
    // Pitched, decaying, panned sines with MIDI hits inside the blocks: a block longer than the
    // mix buffer (three chunks) and odd block sizes must give the very same samples.
    auto renderWith = [] (const std::vector<int>& blocks, double rate)
    {
        DrumEngine e;
        e.prepare (rate, 512);
        e.setKit (makeKit ({ { 0, { makeSineLayer (220.0, 30000, 44100.0) } }, { 1, { makeSineLayer (330.0, 9000) } } }));
        e.pads[0].pitch = 3.0f;
        e.pads[0].decay = 0.4f;
        e.pads[1].pan = 0.6f;
        OfflineRender r { e };
        // With the small blocks below, these hits fall at uneven offsets. The fourth block covers
        // samples 1135 to 1467, so the hit at 1234 is at its offset 99; the fifth starts at 1468,
        // so the hit at 4096 is at offset 2628.
        r.events = { { 0, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100) },
                     { 1234, juce::MidiMessage::noteOn (10, 38, (juce::uint8) 70) },
                     { 4096, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127) },
                     { 7777, juce::MidiMessage::noteOn (10, 38, (juce::uint8) 20) } };
        return r.run (10000, blocks);
    };

    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        const auto whole = renderWith ({ 10000 }, rate);
        const auto pieces = renderWith ({ 7, 128, 1000, 333, 4097 }, rate);
        // Two silent renders would also be equal, so first make sure that there is sound to
        // compare.
        ASSERT_GT (peakOf (whole, 0), 0.1f);

        // The comparison is exact, with no tolerance: anything that restarts or rounds at a block
        // edge, such as the pitch position or the decay, would show here.
        for (int ch = 0; ch < 2; ++ch)
            for (int n = 0; n < 10000; ++n)
                ASSERT_EQ (whole.getSample (ch, n), pieces.getSample (ch, n)) << "channel " << ch << " sample " << n;
    }
}

TEST_F (GroovanaDrumEngineRender, MidiHitsLandOnTheirSample)
{
    useKit (makeKit ({ { 0, { makeConstantLayer (0.5f) } } }));
    OfflineRender r { engine };
    r.events = { { 300, juce::MidiMessage::noteOn (10, 36, (juce::uint8) 127) } };
    const auto out = r.run (512, 512);
    // The hit starts exactly on its sample: 299 is still pure silence, and 300 is already above
    // 0.4, so there is no slow fade-in either.
    EXPECT_EQ (out.getSample (0, 299), 0.0f);
    EXPECT_GT (out.getSample (0, 300), 0.4f);
}

TEST_F (GroovanaDrumEngineRender, NinthHitStealsThatPadsOldestVoice)
{
    // The layers are long enough to outlast the test, so a voice can only disappear by being
    // stolen.
    useKit (makeKitForAllPads (makeConstantLayer (0.1f, 48000 * 5)));
    engine.postPadTrigger (1, 100, 1.0f); // another pad, older than all of pad 0's
    renderSilence (engine, 16);

    for (int i = 0; i < 8; ++i)
    {
        engine.postPadTrigger (0, 100, 1.0f);
        renderSilence (engine, 16);
    }

    // The age is a running start number: the smallest one belongs to the voice that started first.
    // Sorted, the front is the oldest voice of the pad.
    auto agesOfPad = [this] (int pad)
    {
        std::vector<juce::uint32> ages;

        for (int i = 0; i < DrumEngine::numVoices; ++i)
            if (engine.getVoice (i).active && engine.getVoice (i).pad == pad)
                ages.push_back (engine.getVoice (i).age);

        std::sort (ages.begin(), ages.end());
        return ages;
    };

    const auto before = agesOfPad (0);
    ASSERT_EQ (before.size(), 8u);
    engine.postPadTrigger (0, 100, 1.0f);
    renderSilence (engine, 16);

    const auto after = agesOfPad (0);
    ASSERT_EQ (after.size(), 8u);
    // The former second oldest is now at the front, which means that exactly the first one was
    // replaced.
    EXPECT_EQ (after.front(), before[1]); // the oldest of pad 0 went
    EXPECT_EQ (agesOfPad (1).size(), 1u); // the other pad's older voice stayed
    EXPECT_EQ (engine.getNumActiveVoices(), 9);
}

TEST_F (GroovanaDrumEngineRender, AllVoicesBusyTakesTheOldest)
{
    useKit (makeKitForAllPads (makeConstantLayer (0.1f, 48000 * 5)));

    // Pads 0 to 3 get six hits and the others five. That stays under the limit of eight per pad,
    // so the shared pool fills up without any stealing before the extra hit.
    for (int i = 0; i < DrumEngine::numVoices; ++i)
        engine.postPadTrigger (i % 12, 100, 1.0f); // 12 pads, at most 6 each

    renderSilence (engine, 16);
    ASSERT_EQ (engine.getNumActiveVoices(), 64);
    engine.postPadTrigger (20, 100, 1.0f);
    renderSilence (engine, 16);

    juce::uint32 minAge = UINT32_MAX;
    bool newOnPad20 = false;

    // Every voice is in use here, so the loop can skip the active check. Pad 20 had no hits among
    // the first 64, so finding it means that the new hit got a voice.
    for (int i = 0; i < DrumEngine::numVoices; ++i)
    {
        minAge = std::min (minAge, engine.getVoice (i).age);
        newOnPad20 = newOnPad20 || engine.getVoice (i).pad == 20;
    }

    EXPECT_TRUE (newOnPad20);
    EXPECT_EQ (minAge, 2u); // voice number 1 was replaced
}

TEST_F (GroovanaDrumEngineRender, LayerChoice)
{
    // The last two arguments are the velocity range. Between soft (up to 40) and loud (from 90)
    // there is a gap that pad 0 leaves empty and pad 1 fills with two layers of the same range.
    auto soft = makeConstantLayer (0.1f, 4800, 1, 40);
    auto loud = makeConstantLayer (0.2f, 4800, 90, 127);
    auto rrA = makeConstantLayer (0.3f, 4800, 41, 89);
    auto rrB = makeConstantLayer (0.4f, 4800, 41, 89);
    useKit (makeKit ({ { 0, { soft, loud } }, { 1, { soft, rrA, loud, rrB } } }));

    auto playedLayer = [this] (int pad, int velocity)
    {
        engine.postPadTrigger (pad, velocity, 1.0f);
        renderSilence (engine, 1);
        const Voice* newest = nullptr;

        // The highest age is the voice just started; voices from earlier calls may still be
        // sounding.
        for (int i = 0; i < DrumEngine::numVoices; ++i)
            if (engine.getVoice (i).active && (newest == nullptr || engine.getVoice (i).age > newest->age))
                newest = &engine.getVoice (i);

        return newest != nullptr ? newest->layer : nullptr;
    };

    // 65 - 40 and 90 - 65 are both 25, so the order in the kit decides. For 80 the distances are
    // 40 and 10, and loud is nearer.
    EXPECT_EQ (playedLayer (0, 65), soft.get()); // 25 from each range: the first wins
    EXPECT_EQ (playedLayer (0, 80), loud.get()); // nearest
    EXPECT_EQ (playedLayer (0, 10), soft.get()); // inside its range

    EXPECT_EQ (playedLayer (1, 64), rrA.get()); // two layers for 64 alternate
    EXPECT_EQ (playedLayer (1, 64), rrB.get());
    // 70 lies in the same range, so it carries on the alternation instead of starting a new one.
    EXPECT_EQ (playedLayer (1, 70), rrA.get());
}

TEST_F (GroovanaDrumEngineRender, NoLayerOrTooShortStartsNothing)
{
    // Pad 0 has a layer of a single sample, too short to play, and pad 1 has no layer at all. Both
    // hits must pass without taking a voice.
    useKit (makeKit ({ { 0, { makeConstantLayer (0.5f, 1) } } }));
    engine.postPadTrigger (0, 100, 1.0f);
    engine.postPadTrigger (1, 100, 1.0f);
    renderSilence (engine, 16);
    EXPECT_EQ (engine.getNumActiveVoices(), 0);
}

TEST_F (GroovanaDrumEngineRender, PitchAndDecaySetRateAndEnvelope)
{
    useKit (makeKit ({ { 0, { makeLayer (
                                48000, 1, [] (int, int)
                                { return 0.5f; },
                                1,
                                127,
                                44100.0) } } }));
    engine.pads[0].pitch = 12.0f;
    engine.pads[0].decay = 0.0f;
    engine.postPadTrigger (0, 127, 1.0f);
    renderSilence (engine, 1);
    const auto& v = engine.getVoice (0);
    // Twelve semitones double the speed, and the layer's own rate is converted to the engine's: 2
    // * 44100 / 48000 = 1.8375 layer samples per output sample.
    EXPECT_NEAR (v.rate, 2.0 * 44100.0 / 48000.0, 1e-9);
    // Decay 0 means a time constant of 30 ms, or 1440 samples. The factor is applied per sample,
    // about 0.99931.
    EXPECT_NEAR (v.decayFactor, std::exp (-1.0 / (0.03 * 48000.0)), 1e-7);

    // With a 30 ms time constant the voice is gone well within half a second.
    renderSilence (engine, 24000);
    // At this rate the layer would last about 26100 output samples, more than have been rendered,
    // so it is the envelope that ended the voice and not the end of the sample.
    EXPECT_EQ (engine.getNumActiveVoices(), 0);
}

TEST_F (GroovanaDrumEngineRender, HiHatPiecesCutEachOther)
{
    const auto open = pieceIndexForId ("chimbal_aberto");
    const auto closed = pieceIndexForId ("chimbal");
    useKit (makeKitForAllPads (makeConstantLayer (0.5f, 48000)));
    engine.postPadTrigger (open, 100, 1.0f);
    // Pad 0 is outside the hi-hat group and serves as the control: it must go on sounding when the
    // open hi-hat is cut.
    engine.postPadTrigger (0, 100, 1.0f);
    renderSilence (engine, 100);
    engine.postPadTrigger (closed, 100, 1.0f);
    renderSilence (engine, 9600); // 200 ms: over sixteen 12 ms time constants

    bool openSounding = false, kickSounding = false;

    for (int i = 0; i < DrumEngine::numVoices; ++i)
    {
        openSounding = openSounding || (engine.getVoice (i).active && engine.getVoice (i).pad == open);
        kickSounding = kickSounding || (engine.getVoice (i).active && engine.getVoice (i).pad == 0);
    }

    EXPECT_FALSE (openSounding);
    EXPECT_TRUE (kickSounding);
}

TEST_F (GroovanaDrumEngineRender, ChokeFromTheTriggerFifo)
{
    useKit (makeKitForAllPads (makeConstantLayer (0.5f, 48000)));
    engine.postPadTrigger (2, 100, 1.0f);
    renderSilence (engine, 100);
    // A velocity of -1 in the trigger queue is a choke, not a hit.
    engine.postPadTrigger (2, -1, 1.0f);
    renderSilence (engine, 1);
    // A choke fades with a 40 ms time constant, 1920 samples at 48 kHz.
    EXPECT_NEAR (engine.getVoice (0).decayFactor, std::exp (-1.0 / (48000.0 * 0.04)), 1e-7);
    // Half a second is 12.5 of those time constants. The layer itself lasts twice as long, so the
    // voice ends because of the choke.
    renderSilence (engine, 48000 / 2);
    EXPECT_EQ (engine.getNumActiveVoices(), 0);
}

TEST_F (GroovanaDrumEngineRender, MuteAndSoloRampAndVoicesKeepRunning)
{
    useKit (makeKitForAllPads (makeConstantLayer (0.5f, 48000 * 2)));
    engine.postPadTrigger (0, 127, 1.0f);
    engine.postPadTrigger (1, 127, 1.0f);
    renderSilence (engine, 64);

    engine.pads[1].solo = true; // pad 0 fades out over 256 samples
    OfflineRender r { engine };
    auto out = r.run (512, 128);
    // The fade starts at once: on the first sample pad 0 is at 255 / 256 while the soloed pad 1
    // stays at full level.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f + 0.5f * (255.0f / 256.0f), 1e-5);
    EXPECT_NEAR (out.getSample (0, 300), 0.5f, 1e-5);
    // A silenced pad keeps its voice running, so it can come back in the middle of its sound, as
    // the next step needs.
    EXPECT_EQ (engine.getNumActiveVoices(), 2);

    engine.pads[1].solo = false;
    engine.pads[1].mute = true;
    out = r.run (512, 128);
    EXPECT_NEAR (out.getSample (0, 400), 0.5f, 1e-5); // pad 0 back, pad 1 faded away
    // Both ramps move by 1 / 256 per sample. At sample 100 pad 0 has risen to 101 / 256 and pad 1
    // has fallen to 155 / 256, which together make 0.5 again.
    EXPECT_NEAR (out.getSample (0, 100), 0.5f * (101.0f / 256.0f) + 0.5f * (155.0f / 256.0f), 1e-4);
}

TEST_F (GroovanaDrumEngineRender, UiTriggerCountsAndFlashes)
{
    useKit (makeKitForAllPads (makeConstantLayer (0.5f)));
    engine.triggerPadFromUi (4, 64, 1.0f);
    // Velocity 0 and pad 36, one past the last pad, are ignored. That leaves one hit, whose count
    // and velocity show before any render, while its voice starts in the render below.
    engine.triggerPadFromUi (4, 0, 1.0f);
    engine.triggerPadFromUi (36, 64, 1.0f);
    EXPECT_EQ (engine.pads[4].triggerCount.load(), 1);
    EXPECT_NEAR (engine.pads[4].lastVelocity.load(), 64.0f / 127.0f, 1e-6);
    renderSilence (engine, 1);
    EXPECT_EQ (engine.getNumActiveVoices(), 1);
}

TEST_F (GroovanaDrumEngineRender, MeterPeakRisesOnly)
{
    useKit (makeKit ({ { 0, { makeConstantLayer (0.5f, 480) } } }));
    engine.postPadTrigger (0, 127, 1.0f);
    renderSilence (engine, 1000);
    EXPECT_NEAR (engine.meterPeak.load(), 0.5f, 1e-5);
    // The layer ended during the first render, so this one is silent, yet the peak stays:
    // rendering does not lower it.
    renderSilence (engine, 1000);
    EXPECT_NEAR (engine.meterPeak.load(), 0.5f, 1e-5);
}

TEST_F (GroovanaDrumEngineRender, FullTriggerFifoDropsInsteadOfBlocking)
{
    int accepted = 0;

    // Nothing renders here, so nothing empties the queue. It keeps one slot free to tell full from
    // empty, and the 11 posts that do not fit return false at once.
    for (int i = 0; i < DrumEngine::padTriggerFifoSize + 10; ++i)
        accepted += engine.postPadTrigger (0, 100, 1.0f) ? 1 : 0;

    EXPECT_EQ (accepted, DrumEngine::padTriggerFifoSize - 1);
}

//==============================================================================
// Kit hand-over: the audio thread never drops the last reference to a kit or a layer.

using GroovanaDrumEngineKits = EngineFixture;

TEST_F (GroovanaDrumEngineKits, RetiredKitIsFreedOffTheAudioThread)
{
    auto layer = makeConstantLayer (0.5f, 48000 * 5);
    // The weak pointer shows when the layer is destroyed without keeping it alive. The test gives
    // up its own references below, so the engine ends up holding the last ones.
    std::weak_ptr<SampleLayer> watch = layer;
    auto first = makeKit ({ { 0, { layer } } });
    layer.reset();
    useKit (first);
    first = nullptr;

    engine.postPadTrigger (0, 100, 1.0f);
    renderSilence (engine, 256);
    ASSERT_EQ (engine.getNumActiveVoices(), 1);

    engine.setKit (makeKit ({ { 0, { makeConstantLayer (0.2f) } } }));

    {
        juce::AudioBuffer<float> block (2, 128);
        juce::MidiBuffer in, out;
        // The buffers are made ready before counting starts, so any allocation counted comes from
        // the render itself.
        out.ensureSize (256);
        AllocationCounts counts;

        {
            ScopedAllocationCounter counter;
            engine.render (block, in, out); // take-over: voices stop, the old kit is only retired
            counts = counter.counts();
        }

        EXPECT_EQ (counts.frees, 0);
        EXPECT_EQ (counts.allocations, 0);
    }

    EXPECT_EQ (engine.getNumActiveVoices(), 0);
    // The voices have stopped and the new kit is in use, but the old layer must still exist:
    // freeing it is left to freeRetired, called from outside the render.
    EXPECT_FALSE (watch.expired());
    EXPECT_TRUE (engine.hasRetiredKit());

    engine.freeRetired();
    EXPECT_TRUE (watch.expired());
    EXPECT_FALSE (engine.hasRetiredKit());
}

TEST_F (GroovanaDrumEngineKits, KitSetTwiceBeforeTakeOverReleasesTheFirstOnTheSetter)
{
    auto layer = makeConstantLayer (0.1f);
    std::weak_ptr<SampleLayer> watch = layer;
    engine.setKit (makeKit ({ { 0, { layer } } }));
    layer.reset();
    EXPECT_FALSE (watch.expired());

    auto second = makeConstantLayer (0.3f);
    engine.setKit (makeKit ({ { 0, { second } } }));
    // No render came between the two calls, so the first kit was never taken over. The second
    // setKit drops it directly, on the calling thread.
    EXPECT_TRUE (watch.expired());

    engine.postPadTrigger (0, 127, 1.0f);
    OfflineRender r { engine };
    const auto out = r.run (64, 64);
    EXPECT_NEAR (out.getSample (0, 10), 0.3f, 1e-5);
}

TEST_F (GroovanaDrumEngineKits, NewKitWaitsWhileTheRetiredOneIsNotFreed)
{
    useKit (makeKitForAllPads (makeConstantLayer (0.1f)));
    useKit (makeKitForAllPads (makeConstantLayer (0.2f))); // the first is now retired
    engine.setKit (makeKitForAllPads (makeConstantLayer (0.3f)));

    auto playOnce = [this]
    {
        engine.postPadTrigger (0, 127, 1.0f);
        OfflineRender r { engine };
        const auto out = r.run (64, 64);
        return out.getSample (0, 10);
    };

    // The engine has room for one retired kit. While the first still sits there, the second cannot
    // be retired, so the third has to wait.
    EXPECT_NEAR (playOnce(), 0.2f, 1e-5); // still the second kit
    // The first freeing makes room, and the render then takes over the third kit and retires the
    // second. The second round clears that one too.
    engine.freeRetired();
    renderSilence (engine, 1);
    engine.freeRetired();
    renderSilence (engine, 1);
    // Exactly 0.3 also means that the hit played on the second kit went silent at the take-over
    // instead of adding its 0.2.
    EXPECT_NEAR (playOnce(), 0.3f, 1e-5);
}

TEST_F (GroovanaDrumEngineKits, SwappingKitsWhileRenderingOnAnotherThread)
{
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer in, out;
        out.ensureSize (1024);

        while (! done)
        {
            // Triggers are posted from the rendering thread itself, so the queue has a single
            // writer in this test.
            engine.postPadTrigger (blocks % 36, 100, 1.0f);
            engine.render (block, in, out);
            ++blocks;
        } });

    for (int i = 0; i < 200; ++i)
    {
        // This thread offers kits and frees retired ones while the other renders. Some kits may be
        // replaced before a render takes them over.
        engine.setKit (makeKitForAllPads (makeConstantLayer ((float) i / 200.0f, 2000)));
        engine.freeRetired();
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    done = true;
    // The thread uses the local variables and the engine by reference, so it must have ended
    // before the last clean-up and before they go out of scope.
    audio.join();
    engine.freeRetired();
    EXPECT_GT (blocks.load(), 0);
}

//==============================================================================

using GroovanaDrumEngineRealTime = EngineFixture;

TEST_F (GroovanaDrumEngineRealTime, TheAllocationHookSeesAllocations)
{
    GROOVANA_NEEDS_ALLOCATION_HOOK();
    AllocationCounts counts;

    {
        ScopedAllocationCounter counter;
        juce::AudioBuffer<float> block (2, 128);
        std::vector<int> v (100);
        // The counts are read while the buffer and the vector still exist: one allocation each,
        // and their frees come later.
        counts = counter.counts();
    }

    EXPECT_EQ (counts.allocations, 2);
}

TEST_F (GroovanaDrumEngineRealTime, RenderNeverAllocatesOrFrees)
{
    GROOVANA_NEEDS_ALLOCATION_HOOK();
    useKit (makeKitForAllPads (makeSineLayer (200.0, 48000)));

    Rhythm rhythm;
    rhythm.metronomo = true;
    rhythm.padroes[0].notas = { { 0.0, 0, 100 }, { 0.5, 3, 90 }, { 1.0, 1, 110 }, { 1.5, 3, 90 } };
    // This rhythm is taken over in the first counted render, so that hand-over is measured too.
    engine.setRhythm (RhythmData::Ptr (new RhythmData (rhythm)));
    engine.metronomeOn = true;
    engine.followHostTempo = false;
    engine.loopTempo = 140.0f;
    engine.loopButtonCcs[15] = 20;

    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer in, out;
    in.ensureSize (1024);
    // Room for the output is reserved up front, so the buffer does not have to grow during a
    // counted render.
    out.ensureSize (4096);
    in.addEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 100), 17);
    in.addEvent (juce::MidiMessage::controllerEvent (10, 4, 20), 100);
    // Together with the event before it, this lifts the pedal and closes it again 100 samples
    // later, about 2 ms, so the pedal code runs as well.
    in.addEvent (juce::MidiMessage::controllerEvent (10, 4, 100), 200);
    in.addEvent (juce::MidiMessage::controllerEvent (10, 20, 100), 300);
    in.addEvent (juce::MidiMessage::aftertouchChange (10, 38, 90), 400);

    Rhythm second = rhythm;
    second.padroes[0].notas.push_back ({ 0.25, 2, 100 });
    // The second rhythm and the next kit are built here, where allocating is allowed, and the test
    // keeps references to both.
    RhythmData::Ptr pendingRhythm (new RhythmData (second));

    auto nextKit = makeKitForAllPads (makeSineLayer (300.0, 48000));
    engine.postPress (0);
    AllocationCounts total;

    for (int i = 0; i < 200; ++i)
    {
        // The swaps and the trigger come before the counter is opened, so only the render is
        // measured.
        if (i == 50)
            engine.setRhythm (pendingRhythm); // taken over inside the next render
        if (i == 100)
            engine.setKit (nextKit); // idem: voices stop, the old kit is retired

        engine.postPadTrigger (i % 36, 100, 1.0f);

        // Each new counter starts again at 0, so the counts are added to the total on every pass.
        ScopedAllocationCounter counter;
        engine.render (block, in, out);
        total.allocations += counter.counts().allocations;
        total.frees += counter.counts().frees;
    }

    EXPECT_EQ (total.allocations, 0);
    EXPECT_EQ (total.frees, 0);
    // These checks make sure that the zeros above were earned: voices sounded, the loop was
    // playing, and the retired kit and rhythm show that both take-overs happened inside the
    // counted renders.
    EXPECT_GT (engine.getNumActiveVoices(), 0);
    EXPECT_EQ (engine.playState.load(), DrumEngine::statePlaying);
    EXPECT_TRUE (engine.hasRetiredKit());
    EXPECT_TRUE (engine.hasRetiredRhythm());
}

} // namespace
} // namespace groovana
