// What an edit of the loop in use costs on the message thread: a beat-grid result replacing one
// part (filter, sort, new snapshot for the engine), the save of a full loop, and a rename in a
// large library (save, move, write and the reload's library scan).
#include "groovana/engine/AudioFolder.h"
#include "groovana/rhythm/LoopSession.h"
#include "groovana/rhythm/RhythmFile.h"

#include <benchmark/benchmark.h>

using namespace groovana;

namespace
{
std::vector<RhythmHit> sixteenths (int bars)
{
    std::vector<RhythmHit> hits;
    for (int s = bars * 16 - 1; s >= 0; --s) // reversed: the sort has work to do
        for (int pad : { 0, 2, 4, 16 })
            hits.push_back ({ s * 0.25, pad, 100 });
    return hits;
}

/** An audio folder with 7 categories of `perCategory` loops; every part of each holds hits. */
struct Library
{
    explicit Library (int perCategory)
    {
        setConfiguredAudioFolder (root.getFullPathName());

        for (const auto& category : fixedLoopCategories())
            for (int i = 0; i < perCategory; ++i)
            {
                Rhythm r;
                r.name = "Loop " + juce::String (i);
                r.category = category;
                for (auto& part : r.padroes)
                    part.notas = sixteenths (1);
                for (auto& part : r.padroes)
                    sortHits (part);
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

void replacePartOf4BarsWith256Hits (benchmark::State& state)
{
    Library library (1);
    DrumEngine engine;
    LoopSession loops (&engine);
    loops.stopTimer();
    loops.loadLoop ("Rock/Loop 0.ritmo");
    loops.setPartBars (0, 4);
    const auto hits = sixteenths (4);

    for (auto _ : state)
    {
        loops.setPartHits (0, hits);
        engine.freeRetired();
    }
    loops.saveLoop();
}
BENCHMARK (replacePartOf4BarsWith256Hits)->Unit (benchmark::kMicrosecond);

void saveLoopOf13Parts (benchmark::State& state)
{
    Library library (1);
    DrumEngine engine;
    LoopSession loops (&engine);
    loops.stopTimer();
    loops.loadLoop ("Rock/Loop 0.ritmo");
    for (int p = 0; p < LoopParts::count; ++p)
    {
        loops.setPartBars (p, 4);
        loops.setPartHits (p, sixteenths (4));
    }

    for (auto _ : state)
        loops.saveLoop();
}
BENCHMARK (saveLoopOf13Parts)->Unit (benchmark::kMillisecond);

void renameIn490Loops (benchmark::State& state)
{
    Library library (70);
    DrumEngine engine;
    LoopSession loops (&engine);
    loops.stopTimer();
    loops.loadLoop ("Reggae/Loop 69.ritmo");
    bool flip = false;

    for (auto _ : state)
    {
        loops.setTempo (flip ? 100.0 : 101.0); // a pending edit is saved before the move
        loops.renameCurrentLoop ("Reggae", flip ? "Loop 69" : "Loop 69 b");
        engine.freeRetired();
        flip = ! flip;
    }
}
BENCHMARK (renameIn490Loops)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // The session's timer and change broadcasts need JUCE's message manager.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
