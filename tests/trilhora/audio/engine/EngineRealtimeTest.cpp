// The callback's real-time rules: a busy state lock gives a silent block at once, nothing is
// allocated or freed on the audio thread, the first block of a new song starts at full level,
// and the message thread can reload, remix, reroute, record and audition while the callback runs.
#include "EngineTestSupport.h"

#include "trilhora/audio/GroovanaHost.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

//==============================================================================
// A counting allocator for this executable: allocations are counted only on a thread that
// switched counting on, so the read-ahead thread and the test's own set-up do not count.
namespace
{
// A plain constant initialiser keeps reading this flag free of any set-up of its own, which
// matters because operator new reads it on every thread.
thread_local bool countAllocations = false;
std::atomic<int> allocationsSeen { 0 };

// Shared by all the operator new forms below. It goes straight to malloc, since anything here that
// used new would call itself again.
void* allocate (std::size_t size)
{
    if (countAllocations)
        ++allocationsSeen;

    // malloc may return null for size 0, which would look like exhausted memory. operator new has
    // to give a non-null pointer even then, so one byte is asked for.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// Frees go into the same counter as allocations, so one check for zero covers both. Deleting null
// frees nothing and is not counted.
void release (void* p) noexcept
{
    if (countAllocations && p != nullptr)
        ++allocationsSeen;

    std::free (p);
}

// Leaving the scope switches counting off rather than back to its earlier state, so an inner scope
// would end the counting of an outer one. Keep them unnested and close around the code to be
// measured.
struct CountingScope
{
    CountingScope() { countAllocations = true; }
    ~CountingScope() { countAllocations = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
// The exception has to be caught here: leaving a noexcept function with bad_alloc would end the
// program instead of giving the caller null.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void operator delete (void* p) noexcept
{
    release (p);
}
void operator delete[] (void* p) noexcept
{
    release (p);
}
// The sized forms ignore the size, as free needs only the pointer. They have to lead to release
// like the others, because the memory came from malloc.
void operator delete (void* p, std::size_t) noexcept
{
    release (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    release (p);
}

namespace tra::test
{

/** A song with every feature the callback renders: regions, a monitor sub, a mono file at
    another rate (resampled), spoken cues. */
struct EngineRealtime : public ::testing::Test
{
    void SetUp() override
    {
        auto music = makeSub ("Banda", writeWav (temp / "banda.wav", 2, 48000.0, 96000, [] (int c, int i)
                                                 { return 0.3f * std::sin ((float) i * (c == 0 ? 0.01f : 0.02f)); }));
        Region region;
        region.start = 0.1;
        region.end = 0.6;
        music.regions = { region };

        auto guide = makeSub ("Guia", writeWav (temp / "guia.wav", 1, 44100.0, 88200, [] (int, int i)
                                                { return (i % 100) * 0.001f; }));
        guide.monitor = true;

        song = makeSong ({ makeTrack ("Todos", { music, guide }) });
        song.clickOffsetMs = 100.0;

        // The clip holds 4410 samples at 22050 Hz, which is 0.2 s. Copies of the cue share this
        // one buffer through the shared_ptr, so the tests can hand it over repeatedly without
        // copying samples.
        cue.time = 0.2;
        cue.sampleRate = 22050.0;
        cue.samples = std::make_shared<juce::AudioBuffer<float>> (1, 4410);
        for (int i = 0; i < 4410; ++i)
            cue.samples->setSample (0, i, 0.2f * std::sin ((float) i * 0.1f));
    }

    // The engines are locals of the test bodies and so are destroyed before this folder, which
    // keeps the files in place for as long as an engine may read them.
    TempFolder temp;
    Song song;
    AudioEngine::CueClip cue;
};

TEST_F (EngineRealtime, WhileTheStateLockIsHeldTheCallbackReturnsSilenceAtOnce)
{
    EngineRig rig;
    rig.engine.loadSong (song);
    rig.engine.play();
    rig.render (1024);
    const auto before = rig.engine.getPositionSamples();

    // Filled with ones so that silence has to be written by the callback: a block returned
    // untouched would show a peak of 1.
    juce::AudioBuffer<float> out (4, 512);
    out.clear();
    for (int c = 0; c < 4; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 1.0f, 512);

    // The callback needs a second thread, because a re-entrant lock would not keep out the thread
    // that already holds it.
    juce::WaitableEvent returned;
    rig.engine.getStateLock().enter();
    std::thread device ([&]
                        { rig.renderBlock (out, 0, 512); returned.signal(); });
    // Only noted here and checked after the join. Leaving the test early would destroy a joinable
    // std::thread, which ends the program.
    const bool done = returned.wait (5000);
    rig.engine.getStateLock().exit(); // lets a blocked callback finish before the verdict
    device.join();
    EXPECT_TRUE (done) << "the callback waited for the state lock";

    for (int c = 0; c < 4; ++c)
        EXPECT_EQ (peak (out, c), 0.0f);

    // The refused block does not count as played: the song stays where the 1024 samples left it
    // and goes on from there with the next block.
    EXPECT_EQ (rig.engine.getPositionSamples(), before);
    EXPECT_TRUE (rig.engine.isPlaying());
}

TEST_F (EngineRealtime, TheCallbackAllocatesAndFreesNothing)
{
    {
        // The hook sees this thread's allocations, or the verdict below would mean nothing.
        allocationsSeen = 0;
        const CountingScope counting;
        // A String on the heap takes one allocation for the object and one for its text, and the
        // reset frees them again, so at least two must be seen.
        auto probe = std::make_unique<juce::String> ("x");
        probe.reset();
        EXPECT_GE (allocationsSeen.load(), 2);
    }

    struct Case
    {
        const char* what;
        int outputs;
        int clickOut;
        int deviceBlock;
        int block;
        bool studio;
    };

    // In the last case the device announces blocks of 512 but hands over 6000 at once, so the
    // callback has to manage a block longer than it was prepared for without allocating.
    for (auto c : { Case { "PA and monitor", 4, 2, 512, 512, false }, Case { "split mode", 2, -2, 256, 256, false }, Case { "studio without monitor", 2, -1, 1000, 1000, true }, Case { "blocks longer than the buses", 4, 2, 512, 6000, false } })
    {
        SCOPED_TRACE (c.what);
        EngineRig rig (c.outputs, 48000.0, c.deviceBlock);
        rig.engine.setOutputs (0, c.clickOut);
        rig.engine.setStudioMode (c.studio);
        rig.engine.setCountInBars (1);
        rig.engine.setMonitorMusicLevel (0.5f);
        rig.engine.setInputMonitor (true, 1.0f);
        rig.engine.setRecordInput (0, 2);
        rig.engine.installDrumHost (std::make_unique<GroovanaHost>());
        rig.engine.loadSong (song);
        rig.engine.setCueList (song.id, { cue });
        rig.engine.setTempo (240.0, 4, 100.0); // a short count-in
        rig.engine.startTestTone (AudioEngine::testToneMonitor);
        ASSERT_TRUE (rig.engine.startRecording (temp / (juce::String (c.deviceBlock) + "-" + juce::String (c.block) + ".wav"), false));
        rig.engine.play();

        juce::AudioBuffer<float> in (2, c.block), out (c.outputs, c.block);
        for (int i = 0; i < c.block; ++i)
            in.setSample (0, i, 0.1f);

        std::vector<float*> outputs ((size_t) c.outputs);
        const float* inputs[] = { in.getReadPointer (0), in.getReadPointer (1) };
        int rendered = 0;
        float loudest = 0.0f;
        // The probe above or the case before may have left a count, so each case starts from zero.
        allocationsSeen = 0;

        for (int b = 0; b < 200; ++b)
        {
            // These calls run outside the counting scope, so they may allocate. Only the blocks
            // that follow them are measured.
            if (b == 100)
            {
                rig.engine.seek (0.15); // a jump, then the rest from the buffers
                rig.engine.play();
                rig.engine.startTestTone (AudioEngine::testTonePA);
            }

            rig.engine.waitForReadAhead (c.block, 2000);

            for (int ch = 0; ch < c.outputs; ++ch)
                outputs[(size_t) ch] = out.getWritePointer (ch);

            {
                // Covers the callback alone. The wait, the channel pointers and the peak stay
                // outside, so that whatever they allocate cannot fail the test.
                const CountingScope counting;
                rig.engine.audioDeviceIOCallbackWithContext (inputs, 2, outputs.data(), c.outputs, c.block, {});
            }

            rendered += c.block;
            loudest = juce::jmax (loudest, peak (out, 0));
        }

        EXPECT_EQ (allocationsSeen.load(), 0) << "after " << rendered << " samples";
        // A callback that gave out only silence could pass the allocation check without doing its
        // work.
        EXPECT_GT (loudest, 0.0f);
        EXPECT_TRUE (rig.engine.stopRecording().valid) << "the take was captured as well";

        // Takes the host back on this thread, and a non-null result shows it was still installed.
        // It is declared after the rig and so destroyed before it.
        auto old = rig.engine.installDrumHost (nullptr);
        EXPECT_NE (old, nullptr);
    }
}

TEST_F (EngineRealtime, TheFirstBlockOfANewSongStartsAtItsFullLevel)
{
    // The ramp state of a voice is set while the voice is still private to the loader: the
    // first block plays at the mixer's level, and a muted sub starts muted.
    EngineRig rig;
    // In the first round A gives 0.5 x 0.5 = 0.25 and the muted B nothing; if heard, B would add
    // 0.125. The second round reaches 0.25 with the track at 1 and A at 0.5, while B is unmuted at
    // volume 0. The first and last samples of the block must agree, so a ramp from the previous
    // round's gains would show.
    auto flat = makeSong ({ makeTrack ("A", { makeSub ("A", writeConstantWav (temp / "a.wav", 0.5f, 0.5f, 48000)), makeSub ("B", writeConstantWav (temp / "b.wav", 0.25f, 0.25f, 48000)) }) });
    flat.tracks[0].volume = 0.5f;
    flat.tracks[0].subs[1].mute = true;

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        rig.engine.loadSong (flat);
        rig.engine.play();
        auto out = rig.render (512);
        EXPECT_EQ (out.getSample (0, 0), 0.25f);
        EXPECT_EQ (out.getSample (0, 511), 0.25f);
        flat.tracks[0].volume = 1.0f;
        flat.tracks[0].subs[1].mute = false;
        flat.tracks[0].subs[0].volume = 0.5f;
        flat.tracks[0].subs[1].volume = 0.0f;
    }
}

// Apart from the block count at the end nothing is compared: the test passes by getting through
// all rounds without a crash or a hang.
TEST_F (EngineRealtime, TheMessageThreadReloadsRemixesAndReroutesWhileTheCallbackRuns)
{
    auto other = song;
    other.id = "outra";
    other.tracks[0].subs[0].volume = 0.5f;
    other.tracks[0].subs[1].mute = true;

    FakeDevice fake (4, 48000.0, 256);
    AudioEngine engine;
    engine.audioDeviceAboutToStart (&fake);
    engine.setCountInBars (1);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread device ([&]
                        {
        juce::AudioBuffer<float> in (1, 256), out (4, 256);
        in.clear();
        const float* inputs[] = { in.getReadPointer (0) };
        float* outputs[] = { out.getWritePointer (0), out.getWritePointer (1), out.getWritePointer (2), out.getWritePointer (3) };

        while (running)
        {
            engine.audioDeviceIOCallbackWithContext (inputs, 1, outputs, 4, 256, {});
            ++blocks;
            // A block of 256 at 48 kHz lasts about 5.3 ms, so a pause of 0.2 ms makes callbacks
            // far denser than on a real device and gives them more chances to meet the calls
            // below.
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        } });

    // The fixed seed repeats the same values in each run, though the way the two threads
    // interleave still varies.
    juce::Random random (42);

    for (int i = 0; i < 40; ++i)
    {
        const auto& current = (i % 2 == 0) ? song : other;
        engine.loadSong (current);
        engine.setCueList (current.id, { cue });

        // Takes start at rounds 0, 3, 6 and stop at 2, 5, 8, so songs are reloaded while
        // recording. The take begun in round 39 is still open when the device stops.
        if (i % 3 == 0)
            engine.startRecording (temp / ("take" + juce::String (i % 2) + ".wav"), false);

        engine.play();

        for (int j = 0; j < 5; ++j)
        {
            auto remix = current;
            remix.tracks[0].subs[0].volume = random.nextFloat();
            remix.tracks[0].subs[0].regions.push_back (Region { "r", "r", 0.0, random.nextDouble(), 6.0f, 10.0 });
            engine.updateMix (remix);
            engine.setOutputs (0, (j % 3 == 0) ? -2 : 2);
            engine.setMasterGain (random.nextFloat());
            engine.setMonitorMusicLevel (random.nextFloat());
            engine.setClickAlone (j == 4);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        if (i % 7 == 0)
        {
            engine.seek (random.nextDouble());
            engine.startTestTone (1 + i % 2);
            engine.installDrumHost (std::make_unique<GroovanaHost>());
        }

        if (i % 3 == 2)
            engine.stopRecording();

        if (i % 5 == 4)
            engine.startPreview (temp / "banda.wav", random.nextDouble(), {});

        // The different divisors make the actions meet in changing combinations. In round 0, for
        // example, the song is unloaded while the take started above is still running.
        if (i % 11 == 0)
        {
            engine.stopPreview();
            engine.setTempo (60.0 + i, 3, 0.0);
            engine.installDrumHost (nullptr);
            engine.unloadSong();
        }
    }

    running = false;
    // The callback thread has to be finished before the engine is told that the device stopped,
    // and before the buffers and engine it uses go away.
    device.join();
    engine.audioDeviceStopped();
    EXPECT_GT (blocks.load(), 0);
}

// Pausing during the count-in while a block is being rendered: the block must not bring the
// count-in back, or the next press of the play key would pause again instead of playing.
TEST_F (EngineRealtime, APauseDuringTheCountInIsNeverUndoneByTheBlockInFlight)
{
    FakeDevice fake (4, 48000.0, 512);
    AudioEngine engine;
    engine.audioDeviceAboutToStart (&fake);
    ASSERT_TRUE (engine.loadSong (song).isEmpty());
    // A long count-in, so that a pause only a few blocks after play still falls within it.
    engine.setCountInBars (8);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread device ([&]
                        {
        juce::AudioBuffer<float> out (4, 512);
        float* outputs[] = { out.getWritePointer (0), out.getWritePointer (1), out.getWritePointer (2), out.getWritePointer (3) };

        while (running)
        {
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 4, 512, {});
            ++blocks;
        } });

    int countInsLeftBehind = 0;

    for (int i = 0; i < 300; ++i)
    {
        engine.play();
        const int started = blocks;

        // Waits for one, two or three finished blocks in turn, so the pause does not come at the
        // same point of the count-in each time.
        while (blocks < started + 1 + i % 3)
            std::this_thread::yield();

        engine.pause();
        const int paused = blocks;

        // The first block to finish may have been in flight during the pause. The second began
        // after it, so by then anything the earlier block wrote back is visible.
        while (blocks < paused + 2)
            std::this_thread::yield();

        if (engine.isCountingIn())
        {
            // Counted rather than failed at once, so the device thread is still joined. The stop
            // clears the leftover count-in, so that one occurrence does not spoil the next round.
            ++countInsLeftBehind;
            engine.stop();
        }
    }

    running = false;
    device.join();
    engine.audioDeviceStopped();
    EXPECT_EQ (countInsLeftBehind, 0);
}

} // namespace tra::test
