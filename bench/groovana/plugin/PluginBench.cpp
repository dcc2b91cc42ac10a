// The loop library is read from disk at every load: how long a scan and a load take for a large
// library, and what one audio block of the whole processor costs (host values, render, MIDI swap).
#include "groovana/engine/AudioFolder.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/LoopSession.h"
#include "groovana/rhythm/RhythmFile.h"

#include <benchmark/benchmark.h>

using namespace groovana;

namespace
{
/** An audio folder with 7 categories of 70 loops each (one bar of sixteenths per groove). */
struct Library
{
    Library()
    {
        setConfiguredAudioFolder (root.getFullPathName());

        for (const auto& category : fixedLoopCategories())
            for (int i = 0; i < 70; ++i)
            {
                Rhythm r;
                r.name = "Loop " + juce::String (i);
                r.category = category;
                for (int p = 0; p < LoopParts::numGrooves; ++p)
                    for (int s = 0; s < 16; ++s)
                        r.padroes[(size_t) p].notas.push_back ({ s * 0.25, s % 4 == 0 ? 0 : 2, 100 });
                writeRhythmFile (r, loopFileIn (category, r.name));
            }
    }

    ~Library()
    {
        setConfiguredAudioFolder ({});
        root.deleteRecursively();
    }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groovana-bench-" + juce::Uuid().toString()) };
};

void scanLibraryOf490Loops (benchmark::State& state)
{
    Library library;
    for (auto _ : state)
        benchmark::DoNotOptimize (scanLoopLibrary());
}
BENCHMARK (scanLibraryOf490Loops)->Unit (benchmark::kMillisecond);

void loadLoopFrom490 (benchmark::State& state)
{
    Library library;
    DrumEngine engine;
    LoopSession loops (&engine);
    loops.stopTimer();

    for (auto _ : state)
    {
        loops.loadLoop ("Reggae/Loop 69.ritmo");
        engine.freeRetired();
    }
}
BENCHMARK (loadLoopFrom490)->Unit (benchmark::kMillisecond);

void processorBlock128 (benchmark::State& state)
{
    GroovanaProcessor processor;
    processor.prepareToPlay (48000.0, 128);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (auto _ : state)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (processorBlock128)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    // The processor, its timers and the loop session need JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groovana-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
