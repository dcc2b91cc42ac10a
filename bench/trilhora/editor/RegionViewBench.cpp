// One paint of the region editor's wave view, as on every drag step: a 10-minute stereo 48 kHz
// file (waveform from its thumbnail), 50 regions, 1600 px wide.
#include "common/util/AudioWriter.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/editor/RegionEditor.h"
#include "trilhora/model/Helpers.h"

#include <benchmark/benchmark.h>

namespace
{
// Writes the WAV once and returns its path; a file already there is reused as it stands, so
// changes to the signal or length show only after it is deleted.
juce::File longFile()
{
    auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-bench-region-view.wav");

    if (! file.existsAsFile())
    {
        constexpr double rate = 48000.0;
        constexpr int seconds = 600, block = 48000;
        juce::WavAudioFormat wav;
        // The writer is destroyed at the end of this block, which completes the WAV header before
        // a caller opens the file.
        std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
        juce::AudioBuffer<float> buffer (2, block);

        for (int b = 0; b < seconds; ++b)
        {
            // The tone restarts its phase every second, while the slow envelope runs on over the
            // whole file through b * block + i, so the waveform's height varies along the view.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.021f) * std::sin ((float) (b * block + i) * 0.00001f));

            writer->writeFromAudioSampleBuffer (buffer, 0, block);
        }
    }

    return file;
}

void BM_RegionWaveViewPaint (benchmark::State& state)
{
    // Declared first so that it is destroyed last: BENCHMARK_MAIN sets up no JUCE, and the
    // components below need its message manager.
    juce::ScopedJuceInitialiser_GUI gui;
    tra::AudioEngine engine;
    tra::AppContext context;
    context.engine = &engine;

    tra::Song song;
    song.id = tra::createUniqueId();
    song.bpm = 120.0;
    tra::Track track;
    track.instrument = "Guitarra";
    tra::Sub sub;
    sub.file = longFile().getFullPathName();

    // Six-second regions start every 12 s: region 0 covers 0 to 6 s and region 49 covers 588 to
    // 594 s, inside the 600 s file.
    for (int i = 0; i < 50; ++i)
        sub.regions.push_back ({ juce::String (i), "SOLO " + juce::String (i + 1), i * 12.0, i * 12.0 + 6.0, i % 3 == 0 ? -3.0f : 3.0f, 80.0 });

    track.subs.push_back (sub);
    song.tracks.push_back (track);

    tra::RegionEditor editor (context);
    editor.setSize (1700, 800);
    // The editor gets a pointer to the local song, which is declared earlier and so outlives it.
    editor.open (&song, 0, 0, {}, {});
    editor.wave.setSize (1600, 300);

    // The thumbnail loads in the background; the loop keeps messages flowing until it is complete,
    // so that no paint is timed on a partial waveform.
    while (! editor.thumbnail.isFullyLoaded())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    editor.showAll();
    editor.selectRegion (25);
    juce::Image image (juce::Image::ARGB, 1600, 300, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        // Calls paint directly, so child components and the rest of the editor stay out of the
        // time.
        editor.wave.paint (g);
        benchmark::ClobberMemory();
    }

    state.counters["regions"] = 50;
    editor.close();
}
} // namespace

BENCHMARK (BM_RegionWaveViewPaint)->Unit (benchmark::kMillisecond);
BENCHMARK_MAIN();
