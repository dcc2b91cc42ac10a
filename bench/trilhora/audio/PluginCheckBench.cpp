// What the instrument check costs before a load: one check of the drum machine's bundle in the
// child process (cold), and the same check answered from the cache.
#include "trilhora/audio/PluginCheck.h"

#include <benchmark/benchmark.h>

namespace
{
void checkOnce (benchmark::State& state, bool cold)
{
    tra::plugincheck::setCheckerPath (juce::File (TRA_PLUGIN_CHECKER));
    tra::plugincheck::clearCache();
    tra::plugincheck::check (TRA_GROOVANA_BUNDLE);

    for (auto _ : state)
    {
        if (cold)
            tra::plugincheck::clearCache();

        if (tra::plugincheck::check (TRA_GROOVANA_BUNDLE) != tra::plugincheck::Verdict::opens)
            state.SkipWithError ("the drum machine's bundle did not pass the check");
    }
}
} // namespace

BENCHMARK_CAPTURE (checkOnce, cold, true)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK_CAPTURE (checkOnce, cached, false)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
