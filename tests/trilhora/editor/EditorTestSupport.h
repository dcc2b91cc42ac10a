// Fixture of the editor suites: the program-wide objects in a temporary folder (library file,
// VS folder, settings), an engine started on a fake device so songs load and play, and WAV files
// written at run time.
#pragma once

#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/audio/engine/FakeDevice.h"
#include "trilhora/editor/EditorRows.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/UiTestSupport.h"

namespace tra::test
{

// Writes the same sine to every channel, with peaks close to level. A failure is reported to the
// running test and the file is still returned, so callers need not check for it.
inline juce::File writeTestWav (const juce::File& file, double seconds, int channels = 1, int bits = 16, double rate = 48000.0, float level = 0.25f)
{
    file.getParentDirectory().createDirectory();
    // A JUCE output stream on an existing file continues at its end, so an old file has to go
    // first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, (unsigned int) channels, bits, {}, 0));

    if (writer == nullptr)
    {
        ADD_FAILURE() << "could not write " << file.getFullPathName();
        return file;
    }

    // The writer owns the stream from here on. Releasing it only after the null check lets the
    // unique_ptr close the stream when no writer could be made.
    stream.release();
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (channels, n);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (c, i, level * std::sin ((float) i * 0.05f));

    // The writer is destroyed on return, which completes the WAV header, so the caller receives a
    // finished file.
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    return file;
}

// Use one at a time: the VS folder override lives outside the fixture, and a second instance would
// redirect the first.
struct EditorFixture
{
    EditorFixture()
    {
        // Inside the (per-process) home folder, so originals go to the home trash.
        vsFolder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("VS-" + juce::Uuid().toString());
        vsFolder.createDirectory();
        currentVsFolderOverride = vsFolder.getFullPathName();
        library.setFile (temp / "library.json");
        context.library = &library;
        context.engine = &engine;
        context.properties = &settings.properties;
        // Without count-in bars, playback starts straight at the song.
        engine.setCountInBars (0);
        // Plays the part of the audio system opening a device, so the engine knows its format
        // before a song is loaded.
        engine.audioDeviceAboutToStart (&device);
    }

    // The screen goes before the engine stops, and the folder is deleted last, when nothing should
    // still be using its files.
    ~EditorFixture()
    {
        closeAllAlerts();
        screen = nullptr;
        engine.stopRecording();
        engine.audioDeviceStopped();
        currentVsFolderOverride = {};
        vsFolder.deleteRecursively();
    }

    SongEditorScreen& makeScreen (int width = 1280, int height = 800)
    {
        screen = std::make_unique<SongEditorScreen> (&context);
        screen->setSize (width, height);
        // A fixed clock makes texts that contain the time repeatable. juce::Time counts months
        // from 0, so 11 is December.
        screen->clock = []
        { return juce::Time (2026, 11, 24, 19, 5, 0, 0, true); };
        return *screen;
    }

    /** A song with one track of one sub-track per file. */
    static Song songWith (const juce::String& title, const juce::StringArray& files)
    {
        Song song;
        song.id = createUniqueId();
        song.title = title;
        song.style = "ROCK";
        Track track;
        track.id = createUniqueId();
        track.name = "BAIXO";
        track.instrument = "Baixo";

        // A path such as "a/baixo.wav" gives the name "baixo" and is kept whole in file. An empty
        // list leaves the track without sub-tracks.
        for (auto& f : files)
        {
            Sub sub;
            sub.id = createUniqueId();
            sub.name = juce::File (f).getFileNameWithoutExtension();
            sub.file = f;
            track.subs.push_back (sub);
        }

        song.tracks.push_back (track);
        return song;
    }

    /** Renders blocks through the engine's callback; returns the peak of the last block. */
    float renderPeak (int blocks = 2)
    {
        juce::AudioBuffer<float> out (device.numOutputs, device.blockSize);
        float peak = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            // Waits for the read-ahead, because rendering faster than real time could otherwise
            // outrun it and measure silence.
            engine.waitForReadAhead (device.blockSize, 2000);
            out.clear();
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, out.getArrayOfWritePointers(), out.getNumChannels(), device.blockSize, {});
            // Overwritten in each pass, so earlier blocks do not count; zero blocks give 0.
            peak = out.getMagnitude (0, device.blockSize);
        }

        return peak;
    }

    // Queries the saved file, so unsaved changes in memory do not appear.
    juce::String jq (const juce::String& filter) const
    {
        return runTool ({ "jq", "-r", filter, library.file.getFullPathName() }).trim();
    }

    ScopedLookAndFeel lookAndFeel;
    TempFolder temp;
    juce::File vsFolder;
    TempSettings settings;
    Library library;
    FakeDevice device { 4, 48000.0, 512, 2 };
    AudioEngine engine;
    AppContext context;
    std::unique_ptr<SongEditorScreen> screen;
};

} // namespace tra::test
