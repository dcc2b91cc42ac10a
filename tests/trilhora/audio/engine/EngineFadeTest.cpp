// Sound that changes its way while the song plays: a sub-track switched between the PA and the
// in-ears, and the song and its click at a pause or a stop. Each fades over one chunk.
#include "EngineTestSupport.h"
#include "common/util/ExactlyEqual.h"

#include <mutex>
#include <numeric>
#include <thread>

namespace tra::test
{

namespace
{
constexpr double rate = 48000.0;

/** A stereo sine of the given level and frequency. */
juce::File writeSine (const juce::File& file, float level, double hz, double seconds)
{
    return writeWav (file, 2, rate, (int) (seconds * rate), [=] (int c, int i)
                     { return level * (float) std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + c); });
}

/** The largest step of a sine: its level times its phase step. */
double sineStep (float level, double hz)
{
    return level * juce::MathConstants<double>::twoPi * hz / rate;
}

/** The largest difference between neighbouring samples of a channel in [from, to). */
double largestStep (const float* data, int from, int to)
{
    double step = 0.0;

    for (int i = juce::jmax (1, from); i < to; ++i)
        step = juce::jmax (step, (double) std::abs (data[i] - data[i - 1]));

    return step;
}

/** Runs the engine's callback on a thread of its own, as a device does, and keeps what it
    gave out on the first output. */
struct DeviceThread
{
    explicit DeviceThread (EngineRig& r) :
        rig (r), thread ([this]
                         { run(); })
    {
    }

    ~DeviceThread()
    {
        quit = true;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> out (rig.device.numOutputs, rig.device.blockSize);

        while (! quit)
        {
            out.clear();
            rig.renderBlock (out, 0, out.getNumSamples());
            {
                const std::lock_guard<std::mutex> lock (mutex);
                captured.insert (captured.end(), out.getReadPointer (0), out.getReadPointer (0) + out.getNumSamples());
            }
            // At the device's pace, so that the read-ahead keeps up as it does on stage.
            std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * out.getNumSamples() / rate)));
        }
    }

    size_t samples()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return captured.size();
    }

    /** Waits until the device has given out n more samples. */
    void waitFor (size_t n)
    {
        const auto until = samples() + n;
        ASSERT_TRUE (pumpUntil ([&]
                                { return samples() >= until; },
                                20000));
    }

    EngineRig& rig;
    std::mutex mutex;
    std::vector<float> captured;
    std::atomic<bool> quit { false };
    std::thread thread;
};
} // namespace

// Acceptance: F switched on and off at several places while the song plays moves the guide
// between the PA and the in-ears with no step on either pair larger than the stems' own
// largest steps plus that of the one-chunk ramp.
TEST (EngineFade, SwitchingFWhilePlayingMovesTheSubOverOneChunk)
{
    TempFolder temp;
    EngineRig rig (4);
    auto band = makeSub ("Banda", writeSine (temp / "banda.wav", 0.1f, 200.0, 10.0));
    auto guide = makeSub ("Guia", writeSine (temp / "guia.wav", 0.1f, 300.0, 10.0));
    auto song = makeSong ({ makeTrack ("Todos", { band, guide }) });
    ASSERT_TRUE (rig.engine.loadSong (song).isEmpty());
    rig.engine.setOutputs (0, 2);
    rig.engine.setClickEnabled (false);
    rig.engine.setMonitorMusicLevel (0.5f);
    rig.engine.play();

    const int pieces[] { 3000, 5000, 1234, 7777, 600, 4096, 2500, 9000 };
    const int total = std::accumulate (std::begin (pieces), std::end (pieces), 0);
    juce::AudioBuffer<float> all (4, total);
    int at = 0;

    for (const int n : pieces)
    {
        const auto out = rig.render (n);

        for (int ch = 0; ch < 4; ++ch)
            all.copyFrom (ch, at, out, ch, 0, n);

        at += n;

        // Where the guide is now, once its chunk of moving is over: PA or in-ears.
        const bool onMonitor = song.tracks[0].subs[1].monitor;
        EXPECT_LT (peak (out, 0, n - 480), onMonitor ? 0.101f : 0.2f) << "PA after " << at;
        EXPECT_GT (peak (out, 0, n - 480), onMonitor ? 0.09f : 0.13f) << "PA after " << at;

        song.tracks[0].subs[1].monitor = ! onMonitor;
        rig.engine.updateMix (song);
    }

    // The ramp's own step: a level of 0.1 over a chunk of one 512 block, on each pair at most
    // twice (the guide and the PA's share on the monitor).
    const double bound = sineStep (0.1f, 200.0) + sineStep (0.1f, 300.0) + 2.0 * 0.1 / 512.0 + 1.0e-5;

    for (int ch = 0; ch < 4; ++ch)
        EXPECT_LE (largestStep (all.getReadPointer (ch), 0, total), bound) << "output " << ch;
}

// Acceptance: a pause and a stop on a running device end a stem in mid-wave with the one-chunk
// fade, never a cut; the stop lands at 0 only after it.
TEST (EngineFade, PauseAndStopEndTheSongWithAFadeOverOneChunk)
{
    TempFolder temp;
    EngineRig rig (4);
    const float level = 0.5f;
    const double hz = 100.0;
    ASSERT_TRUE (rig.engine.loadSong (makeSong ({ makeTrack ("Banda", { makeSub ("Mix", writeSine (temp / "mix.wav", level, hz, 20.0)) }) })).isEmpty());
    rig.engine.setOutputs (0, 2);
    rig.engine.setClickEnabled (false);
    const double bound = sineStep (level, hz) + level / rig.device.blockSize + 1.0e-5;

    DeviceThread device (rig);
    rig.engine.play();
    device.waitFor (24000 + 37); // somewhere in mid-wave
    rig.engine.pause();
    const auto paused = device.samples();
    device.waitFor (4096);

    rig.engine.play();
    device.waitFor (30000);
    const auto resumed = device.samples();
    rig.engine.stop();
    EXPECT_EQ (rig.engine.getPositionSamples(), 0);
    const auto stopped = device.samples();
    device.waitFor (4096);

    const std::lock_guard<std::mutex> lock (device.mutex);
    const auto* data = device.captured.data();
    const auto end = (int) device.captured.size();

    // Before the resume (which starts in mid-wave) and from well after it to the end.
    EXPECT_LE (largestStep (data, 0, (int) paused + 2048), bound) << "pause";
    EXPECT_LE (largestStep (data, (int) resumed, end), bound) << "stop";

    // The sound lasted into the block after the pause or stop and ended with it.
    for (const auto halt : { paused, stopped })
    {
        const auto last = (int) halt + 2 * rig.device.blockSize;
        EXPECT_GT (std::abs (*std::max_element (data + halt - 256, data + halt, [] (float a, float b)
                                                { return std::abs (a) < std::abs (b); })),
                   0.1f);
        EXPECT_EQ (std::count_if (data + last, data + last + 2048, [] (float x)
                                  { return ! common::exactlyEqual (x, 0.0f); }),
                   0);
    }
}

// A pause during the count-in lets the tick that sounds fade out over the next chunk.
TEST (EngineFade, APauseDuringATickFadesItOut)
{
    TempFolder temp;
    EngineRig rig (4);
    ASSERT_TRUE (rig.engine.loadSong (makeSong ({ makeTrack ("Banda", { makeSub ("Mix", writeConstantWav (temp / "mix.wav", 0.0f, 0.0f, 48000)) }) })).isEmpty());
    rig.engine.setOutputs (0, 2);
    rig.engine.setCountInBars (1);
    rig.engine.play();
    const auto before = rig.render (24000 + 512);
    rig.engine.pause();
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);
    const auto after = rig.render (1024, 512);

    EXPECT_GT (peak (after, 2, 0, 32), 0.5f * peak (before, 2, 24000 + 480, 32)) << "the tick goes on";
    EXPECT_LT (peak (after, 2, 480, 32), 0.1f * peak (before, 2, 24000 + 480, 32)) << "and fades out";
    EXPECT_EQ (peak (after, 2, 512), 0.0f);
    EXPECT_EQ (rig.engine.getBeatIndex(), -1);
    EXPECT_FALSE (rig.engine.isCountingIn());
}

} // namespace tra::test
