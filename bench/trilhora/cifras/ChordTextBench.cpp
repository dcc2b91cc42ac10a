// Time per chart of a 200-line chord chart: transposition of the whole text, parsing as a
// pasted chart, and both together (10,000 charts per run). Then one paste of a single chord
// line of bars ("| A | B | ...") over an indented lyric, at growing sizes up to 540 KB, through
// the two readers the chart screen runs after a paste: the time per KB stays flat when they are
// linear.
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

juce::String barLinePaste (int kilobytes)
{
    const juce::String bar ("| A | B ");
    return juce::String::repeatedString (bar, kilobytes * 1024 / bar.length()) + "|\n    uma letra recuada\n";
}

void pasteLongBarLine (benchmark::State& state)
{
    const auto text = barLinePaste ((int) state.range (0));
    juce::String title, artist, key;

    for (auto _ : state)
    {
        auto parsed = tra::parsePastedChart (text);
        tra::keyFromChartText (text, title, artist, key);
        benchmark::DoNotOptimize (parsed.parts.data());
    }

    state.counters["KB"] = (double) state.range (0);
    // Seconds per MB of pasted text, both readers together.
    state.counters["sPerMB"] = benchmark::Counter ((double) state.iterations() * (double) state.range (0) / 1024.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (transposeAndParse)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (transposeOnly)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (parseOnly)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (normaliseOnly)->Iterations (10000)->Unit (benchmark::kMicrosecond);
BENCHMARK (pasteLongBarLine)->Arg (64)->Arg (135)->Arg (270)->Arg (540)->Unit (benchmark::kMillisecond)->Iterations (3);

BENCHMARK_MAIN();
