// End to end: the engine opens a JACK device through its device manager and plays a song on a
// PA pair and a monitor pair. scripts/test.sh starts a JACK server on its dummy driver and
// exports JACK_DEFAULT_SERVER; without a reachable server the case is skipped, or fails under CI.
#include "JackSupport.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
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

TEST (EngineJack, SixtyFourStemsPlayFromTheFirstBlockWithoutMissingAFrame)
{
    // Playing starts once every voice holds what its first buses need; the disk thread must
    // fill the rest of all 64 read-aheads before they run dry, on a device running in real
    // time, from 64 different files that are not in the page cache.

    AudioEngine engine;
    auto& manager = engine.getDeviceManager();
    engine.initialise (nullptr);
    TRA_OPEN_JACK_DEVICE_OR_SKIP (manager, 4, 0);
    engine.setOutputs (0, 2);
    engine.setCountInBars (0);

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
            dropFromPageCache (file);
            Sub sub;
            sub.name = "Stem " + juce::String (k + 1);
            sub.file = file.getFullPathName();
            sub.volume = 1.0f / 64.0f;
            track.subs.push_back (sub);
        }

        song.tracks.push_back (track);
    }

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
    EXPECT_EQ (engine.getReadAheadMisses(), 0);
    EXPECT_GT (loudest, 0.4f);
    engine.unloadSong();
}

} // namespace tra::test
