// The offline effect chain with every stage on: fx::render over 5 minutes of stereo at 48 kHz,
// with and without the tail, and fx::applyToFile in range mode (10 s in the middle) over a
// 10-minute stereo file. Counters: the real-time factor (audio seconds per processing second)
// and the process's peak resident memory.
#include "trilhora/studio/fx/EffectChain.h"

#include "trilhora/audio/AudioFileTools.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace
{
// Both benchmarks make their stereo signal with music and their settings with everyStage before
// timing starts. One runs the chain on a buffer in memory, the other from one WAV file to another.
// Each then reports audio seconds per measured second and the peak memory.
constexpr double rate = 48000.0;

tra::fx::Settings everyStage()
{
    auto s = tra::fx::presetSettings ("Voz principal");
    s.gateOn = true;
    // Turns the stages on whatever the preset has chosen, while its other values stay.
    s.lowCutOn = s.eqOn = s.compOn = s.delayOn = s.reverbOn = s.limiterOn = true;
    return s;
}

juce::AudioBuffer<float> music (double seconds)
{
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> b (2, n);
    juce::Random random (7);

    // A sine of a different pitch in each channel, plus noise of at most 0.025, so the peak stays
    // below 0.325. The fixed seed repeats the same noise in every run.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            b.setSample (c, i, 0.3f * std::sin ((float) i * (0.031f + 0.004f * (float) c)) + 0.05f * (random.nextFloat() - 0.5f));

    return b;
}

double peakMemoryMb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB. It is the peak since the process began, so a later benchmark
    // also shows what an earlier one used.
    return (double) usage.ru_maxrss / 1024.0;
}

void BM_Render (benchmark::State& state)
{
    const bool withTail = state.range (0) != 0;
    const auto source = music (300.0);
    const auto settings = everyStage();

    for (auto _ : state)
    {
        state.PauseTiming();
        // render changes the buffer in place, so each pass needs a fresh copy, made while the
        // clock is stopped.
        auto buffer = source;
        state.ResumeTiming();
        tra::fx::render (buffer, rate, settings, 120.0, withTail);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // kIsRate divides by the measured time: 3 passes are 900 audio seconds, and in 4.5 seconds
    // that gives 200.
    state.counters["realtime_x"] = benchmark::Counter (300.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakMemoryMb();
}

void BM_ApplyToFileRange (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-fx-bench");
    folder.createDirectory();
    const auto source = folder.getChildFile ("fonte.wav");
    const auto destination = folder.getChildFile ("saida.wav");

    {
        tra::writeWav24 (music (600.0), rate, source);
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto settings = everyStage();

    for (auto _ : state)
        benchmark::DoNotOptimize (tra::fx::applyToFile (formats, source, settings, 120.0, destination, 300.0, 310.0));

    // Counts the full 600 seconds of the file, although the effects are asked for only from 300 to
    // 310.
    state.counters["realtime_x"] = benchmark::Counter (600.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = peakMemoryMb();
    folder.deleteRecursively();
}
} // namespace

BENCHMARK (BM_Render)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (BM_ApplyToFileRange)->Unit (benchmark::kMillisecond)->Iterations (2);

BENCHMARK_MAIN();
