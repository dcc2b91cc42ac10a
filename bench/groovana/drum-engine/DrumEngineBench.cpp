// Cost of the drum engine's render with many voices sounding (stereo 48 kHz layers).
// Counters: "audio_x" is seconds of audio rendered per second of CPU (real-time factor);
// "cpu_ms_per_audio_s" and "cpu_us_per_voice_s" are its inverse, for the whole mix and per voice.
#include "groovana/engine/DrumEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace groovana;

constexpr double rate = 48000.0;
constexpr int blockSize = 128;

std::shared_ptr<SampleLayer> stereoLayer (double seconds, double hz)
{
    auto layer = std::make_shared<SampleLayer>();
    const auto n = (int) (seconds * rate);
    layer->buffer.setSize (2, n);

    for (int i = 0; i < n; ++i)
    {
        const auto s = (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        layer->buffer.setSample (0, i, s * 0.5f);
        layer->buffer.setSample (1, i, s * 0.4f);
    }

    layer->sampleRate = rate;
    return layer;
}

void retrigger (DrumEngine& engine, int voices)
{
    // At most 8 voices per pad: spread the voices over the pads (pitch 0 on most, some pitched).
    for (int v = 0; v < voices; ++v)
        engine.postPadTrigger (v % numPieces, 100, 1.0f);
}

void renderVoices (benchmark::State& state)
{
    const auto voices = (int) state.range (0);
    DrumEngine engine;
    engine.prepare (rate, blockSize);

    Kit::Ptr kit (new Kit());

    for (int pad = 0; pad < numPieces; ++pad)
        kit->piece (pad).layers = { stereoLayer (12.0, 100.0 + pad * 7.0) };

    for (int pad = 0; pad < numPieces; pad += 3)
        engine.pads[(size_t) pad].pitch = 0.5f; // interpolated playback on a third of the pads

    engine.setKit (kit);

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer in, out;
    out.ensureSize (4096);
    retrigger (engine, voices);
    engine.render (block, in, out);

    if (engine.getNumActiveVoices() != voices)
        state.SkipWithError ("voices did not start");

    int sinceTrigger = 0;

    for (auto _ : state)
    {
        engine.render (block, in, out);
        benchmark::DoNotOptimize (block.getReadPointer (0));

        if (++sinceTrigger == 3000) // 8 s of audio: restart before the 12 s layers end
        {
            sinceTrigger = 0;
            retrigger (engine, voices);
        }
    }

    const auto audioSeconds = (double) blockSize / rate;
    state.counters["audio_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["cpu_ms_per_audio_s"] = benchmark::Counter (audioSeconds / 1000.0,
                                                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cpu_us_per_voice_s"] = benchmark::Counter (audioSeconds * voices / 1.0e6,
                                                               benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["voices"] = voices;
}

BENCHMARK (renderVoices)->Arg (1)->Arg (16)->Arg (64)->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
