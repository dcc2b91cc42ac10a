// What the stage costs the message thread on a big song: one 33 ms tick of the screen (meters of
// 64 track strips and their 192 sub-track strips, play button, beat) and building and writing the
// control state the phones poll; and the lyrics view's layout and one paint at 1920 x 1080.
#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/live/LiveScreen.h"
#include "trilhora/live/LyricsView.h"
#include "trilhora/model/Library.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include "trilhora/audio/engine/FakeDevice.h"

#include <benchmark/benchmark.h>

namespace
{
// The stage benchmarks run on a BigStage, which writes a one-second tone to a temporary folder,
// points all 192 sub-tracks at it, opens the screen on the song and starts playback. Its render
// method plays the part of the audio device by calling the engine's callback by hand, so the
// screen has a playing song behind it before timing starts. The lyrics benchmarks use no engine:
// they give LyricsView a state built from plain JUCE objects. In main, the look and feel is
// installed before any benchmark creates a component and is taken out again before it is
// destroyed.
juce::File writeTone (const juce::File& file)
{
    const int n = 48000;
    juce::AudioBuffer<float> buffer (2, n);

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.3f * std::sin ((float) i * 0.03f));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), 48000.0, 2, 16, {}, 0));
    // From here the writer owns the stream and deletes it; keeping the unique_ptr's claim as well
    // would delete it twice.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, n);
    // The writer is destroyed on return, which completes the WAV header and closes the file, so
    // the caller gets a path that is ready to read.
    return file;
}

/** A library holding one song of 64 tracks of three sub-tracks, every track expanded. */
struct BigStage
{
    BigStage()
    {
        folder.createDirectory();
        library.file = folder.getChildFile ("library.json");
        const auto tone = writeTone (folder.getChildFile ("tone.wav"));

        tra::Song song;
        song.id = "big";
        song.title = "Grande";

        for (int t = 0; t < 64; ++t)
        {
            tra::Track track;
            track.name = "Faixa " + juce::String (t + 1);
            track.instrument = t % 2 == 0 ? "Baixo" : "Metais";
            track.expanded = true;

            for (int s = 0; s < 3; ++s)
            {
                tra::Sub sub;
                sub.name = "Sub " + juce::String (s + 1);
                sub.file = tone.getFullPathName();
                track.subs.push_back (sub);
            }

            song.tracks.push_back (track);
        }

        // Markers every 10 s, from 0 to 230 s.
        for (int m = 0; m < 24; ++m)
            song.markers.push_back ({ "m" + juce::String (m), "Parte " + juce::String (m), m * 10.0, "la la la", "G  D", {} });

        library.songs.push_back (song);
        context.library = &library;
        context.engine = &engine;
        // The engine has to know its device before the song opens and play is called. The
        // destructor makes the matching audioDeviceStopped call.
        engine.audioDeviceAboutToStart (&device);
        screen = std::make_unique<tra::LiveScreen> (&context);
        screen->setSize (1920, 1080);
        screen->openShow ({}, 0);
        engine.setCountInBars (0);
        engine.play();
        // 0.2 s is 9,600 frames, which the loop in render rounds up to 19 blocks of 512, or 9,728
        // frames.
        render (0.2);
    }

    ~BigStage()
    {
        // The screen goes first because it was given a pointer to the context, which points on to
        // the library and the engine. The folder goes last, once the device has been stopped.
        screen.reset();
        engine.audioDeviceStopped();
        folder.deleteRecursively();
    }

    void render (double seconds)
    {
        juce::AudioBuffer<float> out (4, 512);
        float* outputs[4] = { out.getWritePointer (0), out.getWritePointer (1), out.getWritePointer (2), out.getWritePointer (3) };

        for (int done = 0; done < (int) (seconds * 48000.0); done += 512)
        {
            // This loop runs faster than real time, so it waits for the file reader before each
            // block; otherwise a block could be asked for before its audio had been read.
            engine.waitForReadAhead (512, 2000);
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 4, 512, {});
        }
    }

    // The Uuid gives each stage a folder of its own, so deleting one cannot touch the files of
    // another.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-live-bench-" + juce::Uuid().toString());
    tra::Library library;
    tra::test::FakeDevice device { 4 };
    tra::AudioEngine engine;
    tra::AppContext context;
    std::unique_ptr<tra::LiveScreen> screen;
};

void BM_StageTick (benchmark::State& state)
{
    BigStage stage;

    // One strip for the track and three for its sub-tracks makes 4 per track, 256 in all. A mixer
    // with fewer strips would give a time that looks better than it is.
    if (stage.screen->strips.size() != 64 * 4)
        state.SkipWithError ("the mixer did not build every strip");

    for (auto _ : state)
        stage.screen->timerCallback();
}

void BM_ControlState (benchmark::State& state)
{
    BigStage stage;

    for (auto _ : state)
    {
        // The true asks for JSON on a single line, and the time covers both collecting the state
        // and writing it as text.
        auto text = juce::JSON::toString (stage.screen->getControlState(), true);
        benchmark::DoNotOptimize (text);
    }
}

// Makes 15 parts of 10 lyric lines, each with a line of chords, so 150 of each. The DynamicObjects
// are reference counted: the juce::var wrapped around each one keeps it alive and frees it, so
// none is deleted by hand.
juce::var longLyricsState()
{
    juce::Array<juce::var> parts;
    const auto lyric = juce::String::fromUTF8 (u8"quando a manhã chegar no céu de são joão eu vou cantar até o sol raiar");

    for (int p = 0; p < 15; ++p)
    {
        juce::StringArray lyrics, chords;

        for (int l = 0; l < 10; ++l)
        {
            lyrics.add (lyric);
            chords.add ("E          B            C#m       A      F#m7        B7");
        }

        auto* part = new juce::DynamicObject();
        part->setProperty ("n", "Parte " + juce::String (p + 1));
        part->setProperty ("l", lyrics.joinIntoString ("\n"));
        part->setProperty ("c", chords.joinIntoString ("\n"));
        parts.add (juce::var (part));
    }

    auto* song = new juce::DynamicObject();
    song->setProperty ("id", "long");
    song->setProperty ("title", "Longa");
    auto* root = new juce::DynamicObject();
    root->setProperty ("song", juce::var (song));
    root->setProperty ("parts", parts);
    // Counting from 0, part 7 is the middle of the 15, with seven parts before it and seven after.
    root->setProperty ("partIdx", 7);
    return juce::var (root);
}

void BM_LyricsLayout (benchmark::State& state)
{
    tra::LyricsView view (nullptr);
    view.setSize (1920, 1080);
    view.setState (longLyricsState(), {});
    int width = 1920;

    for (auto _ : state)
    {
        // JUCE does not call resized() when the size stays the same, so the width alternates. The
        // view starts at 1920, so the first pass already changes it to 1919.
        width = width == 1920 ? 1919 : 1920; // a new size lays every line out again
        view.setSize (width, 1080);
    }
}

void BM_LyricsPaint (benchmark::State& state)
{
    tra::LyricsView view (nullptr);
    view.setSize (1920, 1080);
    view.setState (longLyricsState(), {});
    juce::Image image (juce::Image::ARGB, 1920, 1080, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Paints into an image in memory, so no window is needed.
        view.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (BM_StageTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ControlState)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LyricsLayout)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_LyricsPaint)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    tra::TraLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // lookAndFeel is a local of main, so JUCE must let go of it before it is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return 0;
}
