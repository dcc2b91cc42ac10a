// End to end: the engine opens a JACK device through its device manager and plays a song on a
// PA pair and a monitor pair. scripts/test.sh starts a JACK server on its dummy driver and
// exports JACK_DEFAULT_SERVER; without a reachable server the case is skipped, or fails under CI.
#include "JackSupport.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tra::test
{

namespace
{
juce::File writeSong (const juce::File& folder, double seconds, const juce::String& name = "banda.wav", float pitch = 1.0f)
{
    const int n = (int) (seconds * 48000.0);
    juce::AudioBuffer<float> buffer (2, n);

    for (int i = 0; i < n; ++i)
    {
        buffer.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f * pitch));
        buffer.setSample (1, i, 0.5f * std::sin ((float) i * 0.07f * pitch));
    }

    auto file = folder.getChildFile (name);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 48000.0, 2, 24, {}, 0));
    EXPECT_NE (writer, nullptr);

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    }

    return file;
}

/** Writes the file back and drops its pages from the page cache: the next read comes from the
    disk. */
void dropFromPageCache (const juce::File& file)
{
    const int fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (fd, 0);
    fdatasync (fd);
    posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
    close (fd);
}
/** One thread per core spinning at normal priority while it lives, like another program
    keeping every core of the computer busy. */
struct BusyCores
{
    BusyCores()
    {
        for (unsigned i = 0; i < juce::jmax (1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back ([this]
                                  {
                                      volatile juce::uint64 spins = 0;

                                      while (! stop.load (std::memory_order_relaxed))
                                          spins = spins + 1; });
    }

    ~BusyCores()
    {
        stop = true;

        for (auto& t : threads)
            t.join();
    }

    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

/** While it lives, the threads this thread starts have no right to the realtime scheduler,
    like those of a user outside the "audio" group: the right (CAP_SYS_NICE) leaves this
    thread's effective set, which new threads inherit, and the process's realtime limit is 0;
    both come back at the end. */
struct WithoutRealtimeRights
{
    WithoutRealtimeRights()
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        ok = syscall (SYS_capget, &header, saved) == 0 && getrlimit (RLIMIT_RTPRIO, &limit) == 0;
        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        reduced[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
        const rlimit none { 0, limit.rlim_max };
        ok = ok && syscall (SYS_capset, &header, reduced) == 0 && setrlimit (RLIMIT_RTPRIO, &none) == 0;
    }

    ~WithoutRealtimeRights()
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        syscall (SYS_capset, &header, saved);
        setrlimit (RLIMIT_RTPRIO, &limit);
    }

    __user_cap_data_struct saved[2] {};
    rlimit limit {};
    bool ok = false;
};
} // namespace

TEST (EngineJack, PlaysASongEndToEndThroughTheJackDevice)
{
    AudioEngine engine;
    auto& manager = engine.getDeviceManager();
    engine.initialise (nullptr);

    TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 0);

    auto* device = manager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "JACK");
    EXPECT_EQ (engine.getSampleRate(), device->getCurrentSampleRate());
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 4);

    engine.setOutputs (0, 2);
    EXPECT_TRUE (engine.hasMonitorOutput());
    EXPECT_EQ (engine.getOutputPairNames().size(), 2);

    TempFolder temp;
    Song song;
    song.id = "jack";
    Track track;
    track.name = "Banda";
    Sub sub;
    sub.name = "Mix";
    sub.file = writeSong (temp.folder, 1.0).getFullPathName();
    track.subs.push_back (sub);
    song.tracks.push_back (track);

    ASSERT_TRUE (engine.loadSong (song).isEmpty());
    engine.setCountInBars (0);

    auto meter = manager.getOutputLevelGetter();
    engine.play();

    // Patchbays name our ports after the program, not the framework.
    int lspExit = -1;
    const auto ports = runTool ({ "jack_lsp" }, &lspExit);
    EXPECT_EQ (lspExit, 0) << ports;
    EXPECT_TRUE (ports.contains ("TRILHORA:")) << ports;
    EXPECT_FALSE (ports.contains ("JUCEJack")) << ports;
    float loudestEngine = 0.0f;
    double loudestDevice = 0.0;

    const bool ended = pumpUntil ([&]
                                  {
        loudestEngine = juce::jmax (loudestEngine, engine.getOutputLevel());
        loudestDevice = juce::jmax (loudestDevice, meter->getCurrentLevel());
        return engine.takeReachedEnd(); },
                                  10000);

    EXPECT_TRUE (ended) << "the song did not reach its end; position " << engine.getPosition();
    EXPECT_FALSE (engine.isPlaying());
    EXPECT_EQ (engine.getPositionSamples(), engine.getLengthSamples());
    EXPECT_GT (loudestEngine, 0.4f);
    EXPECT_GT (loudestDevice, 0.01); // what the device itself was handed

    engine.unloadSong();
}

TEST (EngineJack, SixtyFourColdStemsPlayFromTheFirstBlockWithoutMissingAFrameWhileEveryCoreIsBusy)
{
    // 64 different files that are not in the page cache, on a device running in real time,
    // while another program keeps every core busy: the disk thread must fill every voice's
    // read-ahead before it runs dry. Once with the realtime rights that root and the "audio"
    // group have (the disk thread then runs ahead of the busy threads), once without them (it
    // then competes with them, and the start's margin must carry it).
    TempFolder temp;
    Song song;
    song.id = "stems";

    for (int t = 0; t < 16; ++t)
    {
        Track track;
        track.name = "Faixa " + juce::String (t + 1);

        for (int k = 0; k < 4; ++k)
        {
            const auto file = writeSong (temp.folder, 3.0, "stem-" + juce::String (t * 4 + k) + ".wav", 1.0f + 0.001f * (float) (t * 4 + k));
            Sub sub;
            sub.name = "Stem " + juce::String (k + 1);
            sub.file = file.getFullPathName();
            sub.volume = 1.0f / 64.0f;
            track.subs.push_back (sub);
        }

        song.tracks.push_back (track);
    }

    for (const bool realtimeRights : { true, false })
    {
        SCOPED_TRACE (realtimeRights ? "with the realtime rights this process has" : "without realtime rights");
        std::unique_ptr<WithoutRealtimeRights> normalUser;

        if (! realtimeRights)
        {
            normalUser = std::make_unique<WithoutRealtimeRights>();
            ASSERT_TRUE (normalUser->ok);
        }

        AudioEngine engine;
        normalUser.reset();

        if (! realtimeRights)
        {
            ASSERT_FALSE (engine.isReadAheadRealtime());
        }

        auto& manager = engine.getDeviceManager();
        engine.initialise (nullptr);
        TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 0);
        engine.setOutputs (0, 2);
        engine.setCountInBars (0);

        for (const auto& track : song.tracks)
            for (const auto& sub : track.subs)
                dropFromPageCache (juce::File (sub.file));

        const BusyCores busy;
        ASSERT_TRUE (engine.loadSong (song).isEmpty());
        ASSERT_EQ (engine.getNumVoices(), 64);
        engine.play();

        float loudest = 0.0f;
        const bool ended = pumpUntil ([&]
                                      {
            loudest = juce::jmax (loudest, engine.getOutputLevel());
            return engine.takeReachedEnd(); },
                                      15000);

        EXPECT_TRUE (ended) << "the song did not reach its end; position " << engine.getPosition();
        EXPECT_EQ (engine.getReadAheadMisses(), 0) << "closest the read-ahead came to running dry: " << engine.getReadAheadLowestLead() * 1000.0 << " ms";
        EXPECT_GT (loudest, 0.4f);
        engine.unloadSong();
    }
}

} // namespace tra::test
