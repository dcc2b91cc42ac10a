// Time per chart of a 200-line chord chart: transposition of the whole text, parsing as a
// pasted chart, and both together (10,000 charts per run).
#include "tests/trilhora/cifras/ChartFixtures.h"
#include "trilhora/cifras/ChordText.h"

#include <benchmark/benchmark.h>

namespace
{
    const juce::String& chart200()
    {
        static const juce::String text = tra::test::longChart (200);
        return text;
    }

    void transposeAndParse (benchmark::State& state)
    {
        const auto& chart = chart200();
        int semitones = 0;

        for (auto _ : state)
        {
            semitones = semitones % 11 + 1;
            auto moved = tra::transposeChart (chart, semitones, semitones > 6);
            auto parsed = tra::parsePastedChart (moved);
            benchmark::DoNotOptimize (parsed.parts.data());
        }

        state.counters["lines"] = (double) juce::StringArray::fromLines (chart).size();
    }

    void transposeOnly (benchmark::State& state)
    {
        const auto& chart = chart200();

        for (auto _ : state)
        {
            auto moved = tra::transposeChart (chart, 2, false);
            benchmark::DoNotOptimize (moved.getCharPointer().getAddress());
        }
    }

    void parseOnly (benchmark::State& state)
    {
        const auto& chart = chart200();

        for (auto _ : state)
        {
            auto parsed = tra::parsePastedChart (chart);
            benchmark::DoNotOptimize (parsed.parts.data());
        }
    }

    void normaliseOnly (benchmark::State& state)
    {
        const auto& chart = chart200();

        for (auto _ : state)
        {
            auto text = tra::normaliseChartText (chart);
            benchmark::DoNotOptimize (text.getCharPointer().getAddress());
        }
    }
} // namespace

BENCHMARK (transposeAndParse)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (transposeOnly)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (parseOnly)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (normaliseOnly)->Iterations (10000)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
