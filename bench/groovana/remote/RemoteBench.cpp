// The phone remote publishes the loop state every 83 ms, and each time it reads the loop library
// from disk to see whether the catalogue changed: one stateJson call on a library of 1,000 loops
// in 20 categories, with a loop loaded and the catalogue unchanged (the common tick), and with
// the catalogue rebuilt (the tick after a loop was added).
#include "groovana/engine/AudioFolder.h"
#include "groovana/remote/RemoteControl.h"
#include "groovana/rhythm/RhythmFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace groovana;

namespace
{
struct Library
{
    Library()
    {
        setConfiguredAudioFolder (root.getFullPathName());

        for (int c = 0; c < 20; ++c)
            for (int i = 0; i < 50; ++i)
            {
                Rhythm r;
                r.name = "Loop " + juce::String (i);
                r.category = "Estilo " + juce::String (c);
                for (int p = 0; p < LoopParts::numGrooves; ++p)
                    for (int s = 0; s < 16; ++s)
                        r.padroes[(size_t) p].notas.push_back ({ s * 0.25, s % 4 == 0 ? 0 : 2, 100 });
                writeRhythmFile (r, loopFileIn (r.category, r.name));
            }
    }

    ~Library()
    {
        setConfiguredAudioFolder ({});
        root.deleteRecursively();
    }

    juce::File root { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groovana-bench-" + juce::Uuid().toString()) };
};

struct Remote
{
    Remote()
    {
        loops.stopTimer();
        loops.loadLoop ("Estilo 7/Loop 12.ritmo");
        remote.stopTimer();
    }

    Library library;
    DrumEngine engine;
    LoopSession loops { &engine };
    RemoteControl remote { engine, loops };
};

void stateJsonWith1000Loops (benchmark::State& state)
{
    Remote r;
    r.remote.stateJson();

    for (auto _ : state)
        r.remote.stateJson();

    state.counters["catV"] = r.remote.getCatalogVersion();
}
BENCHMARK (stateJsonWith1000Loops)->Unit (benchmark::kMillisecond);

void stateJsonRebuildingTheCatalogue (benchmark::State& state)
{
    Remote r;
    int tick = 0;

    for (auto _ : state)
    {
        // A category that comes and goes makes every call rebuild the catalogue.
        state.PauseTiming();
        const auto extra = r.library.root.getChildFile ("Loops").getChildFile ("Extra");
        if (++tick % 2 == 1)
            extra.createDirectory();
        else
            extra.deleteRecursively();
        state.ResumeTiming();

        r.remote.stateJson();
    }
}
BENCHMARK (stateJsonRebuildingTheCatalogue)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // The remote reads and writes "celular.json" under the user's folders: a home of its own.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groovana-bench-home-" + juce::Uuid().toString());
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", (home.getFullPathName() + "/.config").toRawUTF8(), 1);

    const juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
