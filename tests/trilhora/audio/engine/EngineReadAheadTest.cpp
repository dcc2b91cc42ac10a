// The voices' read-ahead: frames come out sample-exact through seeks, ring wraps and reads that
// outrun the disk thread, and never stale (a frame not buffered yet is silence, never a frame
// from before a seek); a file whose reader never delivers holds up neither the load nor the
// transport.
#include "EngineTestSupport.h"

#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/VoiceReadAhead.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tra::test
{

namespace
{
/** Never zero, and different at every frame of the fixtures: a stale or shifted frame shows. */
float frameValue (int channel, int i)
{
    return (channel == 0 ? 0.25f : -0.5f) + 0.0001f * (float) (i % 4001) + 0.01f * (float) (i / 4001);
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}

/** A format whose reader blocks in every read that reaches frame openFrames or beyond until
    the gate opens, like a file on a stalled network mount. Its frames are a constant 0.5.
    Before each read, onRead (when set) gets the number of reads of all its readers before. */
struct StalledFormat : public juce::AudioFormat
{
    explicit StalledFormat (juce::WaitableEvent& g, int open = 0) :
        juce::AudioFormat ("Parado", ".parado"), gate (g), openFrames (open) {}

    struct Reader : public juce::AudioFormatReader
    {
        Reader (juce::InputStream* in, StalledFormat& f) :
            juce::AudioFormatReader (in, "Parado"), format (f)
        {
            sampleRate = 48000.0;
            bitsPerSample = 32;
            lengthInSamples = 96000;
            numChannels = 2;
            usesFloatingPointData = true;
        }

        bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
        {
            if (format.onRead)
                format.onRead (format.reads++);

            if (start + num > format.openFrames)
                format.gate.wait (-1);

            for (int c = 0; c < numDest; ++c)
                if (dest[c] != nullptr)
                    juce::FloatVectorOperations::fill (reinterpret_cast<float*> (dest[c]) + offset, 0.5f, num);

            return true;
        }

        StalledFormat& format;
    };

    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override { return new Reader (in, *this); }

#if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 9))
    std::unique_ptr<juce::AudioFormatWriter> createWriterFor (std::unique_ptr<juce::OutputStream>&, const juce::AudioFormatWriterOptions&) override
    {
        return {};
    }
#else
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int, const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
#endif
    using juce::AudioFormat::createWriterFor;

    juce::WaitableEvent& gate;
    const int openFrames;
    std::function<void (int)> onRead;
    std::atomic<int> reads { 0 };
};

/** An engine whose song holds a constant file (0.25 on both channels) and a file of the
    stalled format, in the order asked. */
struct StalledSong
{
    StalledSong (bool stalledFirst, int openFrames)
    {
        const auto stalledFile = temp / "parado.parado";
        EXPECT_TRUE (stalledFile.replaceWithText ("x"));
        const auto stalled = makeSub ("Parado", stalledFile);
        const auto music = makeSub ("Banda", writeConstantWav (temp / "banda.wav", 0.25f, 0.25f, 96000));
        rig->engine.getFormatManager().registerFormat (new StalledFormat (gate, openFrames), false);
        song = makeSong ({ makeTrack ("T", stalledFirst ? std::vector<Sub> { stalled, music } : std::vector<Sub> { music, stalled }) });
    }

    ~StalledSong()
    {
        gate.signal(); // a read still held up would keep the engine from closing
        rig.reset();
    }

    /** Loads the song on another thread; whether loadSong returned within waitMs. The gate
        opens when it did not (so that the load ends), or when openAfter says so. */
    bool load (int waitMs, bool openAfter)
    {
        juce::WaitableEvent loaded;
        std::thread loader ([&]
                            { errors = rig->engine.loadSong (song); loaded.signal(); });
        const bool returned = loaded.wait (waitMs);

        if (! returned || openAfter)
            gate.signal();

        loader.join();
        return returned;
    }

    TempFolder temp;
    juce::WaitableEvent gate { true };
    std::unique_ptr<EngineRig> rig = std::make_unique<EngineRig> (2);
    Song song;
    juce::StringArray errors;
};
} // namespace

TEST (VoiceReadAhead, FramesAreExactThroughSeeksWrapsAndUnderrunsAndNeverStale)
{
    // A ring of 2048 frames over a 20000-frame file wraps every few blocks. Half the blocks are
    // read without waiting for the disk thread, so some find their frames missing; one in
    // twelve seeks somewhere, sometimes past the end. Every frame out must be the file's frame
    // at the consumer's position or silence, and silence only where the consumer did not wait.
    constexpr int length = 20000;
    TempFolder temp;
    juce::TimeSliceThread disk ("leitura");
    disk.startThread();

    struct Case
    {
        const char* what;
        int channels;
    };

    for (auto c : { Case { "stereo", 2 }, Case { "mono (both channels)", 1 } })
    {
        SCOPED_TRACE (c.what);
        auto wav = writeWav (temp / (juce::String (c.channels) + ".wav"), c.channels, 48000.0, length, frameValue);
        VoiceReadAhead readAhead (openWav (wav), 2048, 512);
        readAhead.start (disk);

        juce::Random random (11 + c.channels);
        juce::AudioBuffer<float> out (2, 1500);
        juce::int64 position = 0;
        int exact = 0, silent = 0, wrong = 0;

        for (int block = 0; block < 3000; ++block)
        {
            if (random.nextInt (12) == 0)
            {
                position = random.nextInt (length + 3000);
                readAhead.setNextReadPosition (position);
            }

            const int n = 1 + random.nextInt (1500);
            const bool waited = random.nextBool();
            const int path = random.nextInt (3); // copy, flat gain of 1, ramp from 0.5 to 1

            if (waited)
            {
                ASSERT_TRUE (readAhead.waitUntilBuffered (n, 5000));
            }

            out.clear();
            float peak = -1.0f;

            if (path == 0)
                readAhead.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, n));
            else
                peak = readAhead.addNextFrames (out.getWritePointer (0), out.getWritePointer (1), n, path == 1 ? 1.0f : 0.5f, 1.0f);

            float expectedPeak = 0.0f;

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < n; ++i)
                {
                    const auto frame = position + i;
                    const float file = frame < length ? frameValue (c.channels == 1 ? 0 : ch, (int) frame) : 0.0f;
                    const float gain = path == 2 ? 0.5f + (float) i * (0.5f / (float) n) : 1.0f;
                    const float got = out.getSample (ch, i);

                    if (common::exactlyEqual (got, 0.0f) && ! common::exactlyEqual (file, 0.0f))
                    {
                        ++silent;

                        if (waited)
                            ADD_FAILURE() << "frame " << frame << " missing after the wait";
                    }
                    else if (std::abs (got - file * gain) <= 1.0e-6f)
                    {
                        ++exact;

                        if (! common::exactlyEqual (got, 0.0f))
                            expectedPeak = juce::jmax (expectedPeak, std::abs (file));
                    }
                    else if (++wrong < 5)
                    {
                        ADD_FAILURE() << "block " << block << ", channel " << ch << ", frame " << frame << ": " << got << " instead of " << file * gain;
                    }
                }
            }

            if (path != 0)
            {
                EXPECT_EQ (peak, expectedPeak) << "block " << block;
            }

            position += n;
            EXPECT_EQ (readAhead.getNextReadPosition(), position);
        }

        EXPECT_EQ (wrong, 0);
        EXPECT_GT (exact, 1000000) << "most frames came from the ring";
        EXPECT_GT (silent, 0) << "some reads outran the disk thread";
        EXPECT_EQ (readAhead.getMissedFrames() * 2, silent) << "every frame played as silence is counted as missed";
    }
}

TEST (VoiceReadAhead, ResampledFramesAfterASeekAreThoseOfPlayingThrough)
{
    // A 44.1 kHz file played at 48 kHz through a ring that wraps every few blocks: read once
    // from the start to the end, then again with seeks to random frames (on and off the
    // frames where the two rates meet, near the start, past the end). Every frame after a
    // seek must be the frame that playing through gave there.
    constexpr int length = 3 * 44100;
    const int played = (int) std::ceil (length * 48000.0 / 44100.0);
    TempFolder temp;
    juce::TimeSliceThread disk ("leitura");
    disk.startThread();

    for (int channels : { 2, 1 })
    {
        SCOPED_TRACE (juce::String (channels) + " channels");
        juce::Random random (5);
        const auto wav = writeWav (temp / (juce::String (channels) + ".wav"), channels, 44100.0, length, [&] (int, int)
                                   { return 0.6f * (random.nextFloat() - 0.5f); });

        auto read = [&] (VoiceReadAhead& readAhead, juce::int64 from, int n)
        {
            juce::AudioBuffer<float> out (2, n);
            readAhead.setNextReadPosition (from);
            EXPECT_TRUE (readAhead.waitUntilBuffered (n, 5000));
            readAhead.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, n));
            return out;
        };

        VoiceReadAhead through (openWav (wav), 4096, 512, 0, 48000.0);
        through.start (disk);
        EXPECT_EQ (through.getTotalLength(), played);
        juce::AudioBuffer<float> reference (2, played + 2000);

        for (int done = 0; done < reference.getNumSamples(); done += 1000)
        {
            ASSERT_TRUE (through.waitUntilBuffered (1000, 5000));
            through.getNextAudioBlock (juce::AudioSourceChannelInfo (&reference, done, 1000));
        }

        EXPECT_GT (reference.getMagnitude (0, 0, played), 0.25f);
        EXPECT_LT (reference.getMagnitude (0, played + 200, 1800), 1.0e-4f) << "silence after the end";

        VoiceReadAhead seeking (openWav (wav), 4096, 512, 0, 48000.0);
        seeking.start (disk);
        juce::Random where (9);
        float worst = 0.0f;

        for (int seek = 0; seek < 200; ++seek)
        {
            const int kind = where.nextInt (4);
            const juce::int64 from = kind == 0 ? where.nextInt (3000) : kind == 1 ? 160 * where.nextInt (played / 160)
                                                                                  : where.nextInt (played + 1000);
            const int n = 1 + where.nextInt (juce::jmin (1500, reference.getNumSamples() - (int) from));
            const auto out = read (seeking, from, n);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < n; ++i)
                    worst = juce::jmax (worst, std::abs (out.getSample (ch, i) - reference.getSample (ch, (int) from + i)));

            if (channels == 1)
            {
                EXPECT_EQ (out.getMagnitude (0, 0, n), out.getMagnitude (1, 0, n));
            }
        }

        EXPECT_LT (worst, 1.0e-5f);
    }
}

TEST (EngineReadAhead, AFileThatNeverDeliversNeverHoldsUpTheLoadOrTheTransport)
{
    StalledSong fixture (true, 0);
    auto& rig = fixture.rig;
    ASSERT_TRUE (fixture.load (20000, false)) << "loadSong waited for a file that never delivers";
    EXPECT_TRUE (fixture.errors.isEmpty());
    ASSERT_EQ (rig->engine.getNumVoices(), 2);

    // The song plays on while the disk is stuck: whatever is not buffered is silence, and the
    // transport keeps its time.
    rig->engine.play();
    juce::AudioBuffer<float> out (2, 4096);
    rig->renderBlock (out, 0, 4096);
    EXPECT_EQ (rig->engine.getPositionSamples(), 4096);
    EXPECT_TRUE (rig->engine.isPlaying());

    // Once the disk delivers, both voices play from where the song is.
    fixture.gate.signal();
    ASSERT_TRUE (rig->engine.waitForReadAhead (4096, 5000));
    out.clear();
    rig->renderBlock (out, 0, 4096);
    EXPECT_EQ (peak (out, 0), 0.75f);
    EXPECT_EQ (out.getSample (0, 0), 0.75f);
    EXPECT_EQ (rig->engine.getPositionSamples(), 8192);
    rig.reset();
}

TEST (EngineReadAhead, ADiskThreadHeldUpWhileTheSongLoadsHasTheMarginToBeHeldUpAgainOncePlaying)
{
    // A busy computer: the disk thread does not get the CPU for 150 ms at the first read of
    // the load, at its first read after every voice had its first buses, and once more after
    // playing started. Played in real time, no voice of the 16 may run dry.
    constexpr int numVoices = 16;
    constexpr int heldMs = 150;
    TempFolder temp;
    juce::WaitableEvent gate { true };
    gate.signal();
    auto* format = new StalledFormat (gate, std::numeric_limits<int>::max());
    std::atomic<bool> holdNext { false };
    format->onRead = [&] (int index)
    {
        if (index == 0 || index == numVoices || holdNext.exchange (false))
            juce::Thread::sleep (heldMs);
    };

    EngineRig rig (2);
    rig.engine.getFormatManager().registerFormat (format, false);
    std::vector<Sub> subs;

    for (int i = 0; i < numVoices; ++i)
    {
        const auto file = temp / ("voz" + juce::String (i) + ".parado");
        ASSERT_TRUE (file.replaceWithText ("x"));
        subs.push_back (makeSub ("Voz " + juce::String (i), file));
        subs.back().volume = 1.0f / numVoices;
    }

    ASSERT_TRUE (rig.engine.loadSong (makeSong ({ makeTrack ("T", subs) })).isEmpty());
    ASSERT_EQ (rig.engine.getNumVoices(), numVoices);
    holdNext = true;
    rig.engine.play();

    // One second at a device's pace, in blocks of 512.
    const auto start = std::chrono::steady_clock::now();
    juce::AudioBuffer<float> out (2, 512);

    for (int block = 0; block < 94; ++block)
    {
        std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) block * 512 * 1000000 / 48000));
        rig.renderBlock (out, 0, 512);
    }

    EXPECT_FALSE (holdNext.load()) << "the disk thread was not held up while playing";
    EXPECT_EQ (rig.engine.getReadAheadMisses(), 0) << "closest lead " << rig.engine.getReadAheadLowestLead() * 1000.0 << " ms";
    EXPECT_NEAR (out.getSample (0, 511), 0.5f, 1.0e-4f);
}

TEST (EngineReadAhead, PlayingStartsOnItsMarginAndTheRestIsReadWhilePlaying)
{
    // The second file delivers what the start needs at once (the first buses, or half a
    // second for a disk thread without realtime rights), and everything from 0.6 s on only
    // once the gate opens. The load must not wait for more than the start (that would hold it
    // until its time-out); the song then plays from the first block while the rest comes in.
    ASSERT_LT (AudioEngine::startFramesFor (AudioEngine::minimumBusLength), 28800);
    ASSERT_LT (AudioEngine::evenFillSeconds, 0.6);
    StalledSong fixture (false, 28800);
    auto& rig = fixture.rig;
    ASSERT_TRUE (fixture.load (AudioEngine::prefillTimeoutMs / 2, true)) << "loadSong waited for frames past its start";
    ASSERT_EQ (rig->engine.getNumVoices(), 2);

    rig->engine.play();
    const auto out = rig->render (48000);
    EXPECT_EQ (out.getSample (0, 0), 0.75f);
    EXPECT_EQ (peak (out, 0), 0.75f);
    EXPECT_EQ (rig->engine.getReadAheadMisses(), 0);
    rig.reset();
}

} // namespace tra::test
