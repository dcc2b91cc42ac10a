// The stage rig of the live suites: a library in a temporary folder, an engine started on a fake
// device whose callback the test drives, a settings store and the screen over them. Songs are
// built from short WAV files written at run time.
#pragma once

#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/model/Library.h"

#include "trilhora/audio/engine/FakeDevice.h"
#include "trilhora/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace tra::test
{

/** A stereo 48 kHz WAV of a quiet tone, seconds long. */
inline juce::File writeToneWav (const juce::File& file, double seconds, float amplitude = 0.25f)
{
    const int n = (int) (seconds * 48000.0);
    juce::AudioBuffer<float> buffer (2, n);

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, amplitude * std::sin ((float) i * 0.05f));

    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 48000.0, 2, 16, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, n);
    }

    return file;
}

struct StageRig
{
    explicit StageRig (int outputs = 4) :
        device (outputs, 48000.0, 512)
    {
        library.file = folder / "library.json";
        library.songs.reserve (32); // the tests keep references to songs they add
        context.library = &library;
        context.engine = &engine;
        context.properties = &settings.properties;
        engine.audioDeviceAboutToStart (&device);
    }

    ~StageRig()
    {
        screen.reset();
        engine.audioDeviceStopped();
    }

    LiveScreen& open (int width = 1280, int height = 800)
    {
        screen = std::make_unique<LiveScreen> (&context);
        screen->setSize (width, height);
        return *screen;
    }

    /** A song of one track "Banda" with one sub-track file of that length (no file when seconds <= 0). */
    Song& addSong (const juce::String& id, const juce::String& title, double seconds = 1.0)
    {
        Song song;
        song.id = id;
        song.title = title;
        song.artist = "Artista " + title;

        Sub sub;
        sub.id = id + "-sub";
        sub.name = "Banda";
        sub.file = (folder / (id + ".wav")).getFullPathName();

        if (seconds > 0.0)
            writeToneWav (juce::File (sub.file), seconds);

        Track track;
        track.id = id + "-track";
        track.name = "Banda";
        track.instrument = "Outros";
        track.subs.push_back (sub);
        song.tracks.push_back (track);
        library.songs.push_back (song);
        return library.songs.back();
    }

    Show& addShow (const juce::String& id, const juce::String& name, std::vector<std::pair<juce::String, juce::StringArray>> blocks)
    {
        Show show;
        show.id = id;
        show.name = name;

        for (auto& [blockName, songs] : blocks)
        {
            ShowBlock block;
            block.id = blockName.toLowerCase();
            block.name = blockName;
            block.songs = songs;
            show.blocks.push_back (block);
        }

        library.shows.push_back (show);
        return library.shows.back();
    }

    /** Drives the engine's callback for that much device time. */
    void render (double seconds)
    {
        const int total = (int) (seconds * device.sampleRate);
        juce::AudioBuffer<float> out (device.numOutputs, device.blockSize);

        for (int done = 0; done < total; done += device.blockSize)
        {
            engine.waitForReadAhead (device.blockSize, 2000);
            std::vector<float*> outputs ((size_t) out.getNumChannels());

            for (int c = 0; c < out.getNumChannels(); ++c)
                outputs[(size_t) c] = out.getWritePointer (c);

            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs.data(), (int) outputs.size(), device.blockSize, {});
        }
    }

    /** Renders until the song-ended flag is up (peeked, not taken), at most maxSeconds. */
    bool playToEnd (double maxSeconds = 5.0)
    {
        for (double t = 0.0; t < maxSeconds; t += 0.05)
        {
            render (0.05);

            if (! engine.isPlaying() && ! engine.isCountingIn())
                return true;
        }

        return false;
    }

    ScopedLookAndFeel lookAndFeel;
    TempFolder folder;
    TempSettings settings;
    Library library;
    FakeDevice device;
    AudioEngine engine;
    AppContext context;
    std::unique_ptr<LiveScreen> screen;
};

} // namespace tra::test
