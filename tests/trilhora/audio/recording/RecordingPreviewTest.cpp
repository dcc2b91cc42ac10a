// The audition of one file on the PA bus: from its start time, at another rate, with the
// region envelope, stopping the song, ending by itself, and the files it refuses.
#include "RecordingTestSupport.h"

namespace tra::test
{

namespace
{
// Fits wherever rig.render wants an input signal; the rig here has no inputs, so what it renders
// is the engine's own output.
InputSignal silence()
{
    return [] (int, juce::int64)
    { return 0.0f; };
}

/** An engine outside studio mode (the PA pair carries the PA bus), monitor pair on 2-3. */
struct RecordingPreview : public ::testing::Test
{
    RecordingPreview() { rig.engine.setStudioMode (false); }

    /** Renders in pieces, letting the read-ahead keep up as a real device's pace would. */
    juce::AudioBuffer<float> renderPaced (int numSamples)
    {
        // Four outputs: 0 and 1 are the PA pair, 2 and 3 the monitor pair.
        juce::AudioBuffer<float> out (4, numSamples);

        // The last piece may be short: 24000 samples are five pieces of 4096 and one of 3520.
        for (int done = 0; done < numSamples; done += 4096)
        {
            const int n = juce::jmin (4096, numSamples - done);
            auto part = rig.render (n, silence());

            for (int c = 0; c < 4; ++c)
                out.copyFrom (c, done, part, c, 0, n);

            // A piece lasts about 85 ms of audio, so 20 ms is still faster than real time but
            // gives the reading thread a turn. Without it the render could overtake the read-ahead
            // and find gaps.
            juce::Thread::sleep (20);
        }

        return out;
    }

    // Declared before rig, so the engine is destroyed first and no longer has files of this folder
    // open when the folder goes.
    TempFolder temp;
    RecordingRig rig { 0 };
};

/** A slow ramp in time, so an interpolating resampler reproduces it exactly. */
float rampAt (double seconds)
{
    return 0.25f + 0.1f * (float) seconds;
}
} // namespace

//==============================================================================
TEST_F (RecordingPreview, PlaysFromItsStartTimeOnThePaAtTheFilesOwnRate)
{
    // 48000 matches the device and needs no resampling; 44100 does, and has to give the same
    // values at the same times.
    for (double fileRate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (fileRate);
        // The right channel is the left one negated, so swapped or mixed channels would fail.
        // Three seconds of file leave plenty after the half second played from 1.0.
        const auto file = writeWav (temp / ("a" + juce::String ((int) fileRate) + ".wav"), 2, fileRate, (int) (fileRate * 3), [=] (int c, int i)
                                    { return (c == 0 ? 1.0f : -1.0f) * rampAt (i / fileRate); });

        ASSERT_TRUE (rig.engine.startPreview (file, 1.0, {}));
        EXPECT_TRUE (rig.engine.isPreviewPlaying());
        EXPECT_NEAR (rig.engine.getPreviewPosition(), 1.0, 1e-3);
        juce::Thread::sleep (300); // the read-ahead fills from the new position

        const auto out = renderPaced (24000);
        // Sample 100 lies at 1.00208 s, where the ramp is about 0.35021. A start from the
        // beginning of the file would give 0.25021, far outside the tolerance.
        EXPECT_NEAR (out.getSample (0, 100), rampAt (1.0 + 100 / 48000.0), 2e-4);
        EXPECT_NEAR (out.getSample (1, 100), -rampAt (1.0 + 100 / 48000.0), 2e-4);
        EXPECT_NEAR (out.getSample (0, 20000), rampAt (1.0 + 20000 / 48000.0), 2e-4);
        EXPECT_EQ (peak (out, 2), 0.0f) << "nothing on the monitor pair";
        EXPECT_EQ (peak (out, 3), 0.0f);
        // 24000 samples at 48 kHz are 0.5 s on top of the start at 1.0, counted in seconds
        // whatever the file's rate.
        EXPECT_NEAR (rig.engine.getPreviewPosition(), 1.5, 0.002);
        EXPECT_TRUE (rig.engine.isPreviewPlaying());
    }
}

TEST_F (RecordingPreview, TheRegionEnvelopeShapesTheAuditionFromItsFirstSample)
{
    const auto file = writeConstantWav (temp / "c.wav", 0.25f, 0.25f, 3 * 48000);
    Region region;
    // The region spans the whole 3 s file and more, so no region edge falls within the part heard.
    region.start = 0.0;
    region.end = 10.0;
    region.gainDb = 6.0f;

    ASSERT_TRUE (rig.engine.startPreview (file, 1.0, { region }));
    juce::Thread::sleep (300);
    const auto out = renderPaced (4096);
    // 6 dB is a factor of about 1.995, which turns 0.25 into about 0.499.
    const float gain = std::pow (10.0f, 6.0f / 20.0f);

    EXPECT_NEAR (out.getSample (0, 0), 0.25f * gain, 1e-4) << "no ramp up from the unity gain";
    EXPECT_NEAR (out.getSample (1, 4000), 0.25f * gain, 1e-4);
}

TEST_F (RecordingPreview, StartingItStopsTheSongAndPlayingTheSongEndsIt)
{
    // The song lasts 2 s and only 1024 samples of it are rendered, so it is still playing when the
    // preview starts and cannot have stopped by reaching its end.
    const auto song = makeSong ({ makeTrack ("Banda", { makeSub ("Banda", writeConstantWav (temp / "s.wav", 0.1f, 0.1f, 96000)) }) });
    rig.engine.loadSong (song);
    rig.engine.play();
    rig.render (1024, silence());
    ASSERT_TRUE (rig.engine.isPlaying());

    ASSERT_TRUE (rig.engine.startPreview (writeConstantWav (temp / "p.wav", 0.2f, 0.2f, 48000), 0.0, {}));
    EXPECT_FALSE (rig.engine.isPlaying());
    EXPECT_FALSE (rig.engine.isCountingIn());
    EXPECT_TRUE (rig.engine.isPreviewPlaying());

    // The other direction: the song takes over without a call to stopPreview.
    rig.engine.play();
    EXPECT_FALSE (rig.engine.isPreviewPlaying());
    EXPECT_TRUE (rig.engine.isPlaying());
}

TEST_F (RecordingPreview, ItEndsByItselfAndStopClearsIt)
{
    const auto file = writeConstantWav (temp / "short.wav", 0.2f, 0.2f, 4800);
    ASSERT_TRUE (rig.engine.startPreview (file, 0.0, {}));
    juce::Thread::sleep (200);
    // The file holds 0.1 s and 0.5 s are rendered, so the end is well past, whatever the stream
    // still had buffered.
    renderPaced (24000);
    EXPECT_FALSE (rig.engine.isPreviewPlaying()) << "the stream has finished";

    ASSERT_TRUE (rig.engine.startPreview (file, 0.0, {}));
    EXPECT_TRUE (rig.engine.isPreviewPlaying());
    // Nothing renders while stopPreview runs, so a stop that waited for the next audio callback
    // would hang or time out here.
    const auto before = juce::Time::getMillisecondCounter();
    rig.engine.stopPreview();
    EXPECT_LT (juce::Time::getMillisecondCounter() - before, 500u) << "stopping does not wait for the device";
    EXPECT_FALSE (rig.engine.isPreviewPlaying());
    EXPECT_EQ (rig.engine.getPreviewPosition(), 0.0);
    // The file had 0.1 s left to play, so silence here comes from the stop and not from its end.
    EXPECT_EQ (peak (rig.render (2048, silence()), 0), 0.0f);
}

TEST_F (RecordingPreview, MissingFoldersAndUnreadableFilesAreRefused)
{
    (temp / "texto.wav").replaceWithText ("not audio");

    // In order: no file at all, a folder, a path with nothing there, and a file with an audio
    // extension but no audio in it.
    for (const auto& file : { juce::File(), temp.folder, temp / "nada.wav", temp / "texto.wav" })
    {
        SCOPED_TRACE (file.getFullPathName());
        EXPECT_FALSE (rig.engine.startPreview (file, 0.0, {}));
        EXPECT_FALSE (rig.engine.isPreviewPlaying());
        EXPECT_EQ (rig.engine.getPreviewPosition(), 0.0);
    }
}

} // namespace tra::test
