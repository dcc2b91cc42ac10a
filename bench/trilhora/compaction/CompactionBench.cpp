// FLAC and MP3 compaction of a 5-minute stereo 48 kHz song, and MP3 compaction of a
// 60-minute stereo stem with the peak memory it took. The real-time factor is seconds of
// audio converted per second.
#include "trilhora/audio/Compaction.h"
#include "common/util/AudioWriter.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <juce_events/juce_events.h>

namespace
{
constexpr double songSeconds = 300.0;
constexpr double rate = 48000.0;

const juce::File& songFile()
{
    static const juce::File file = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-bench-compaction-song.wav");
        const int length = (int) (songSeconds * rate);
        juce::AudioBuffer<float> buffer (2, length);
        juce::Random random (7);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, 0.3f * std::sin ((float) i * (0.01f + 0.003f * (float) c)) + 0.05f * (random.nextFloat() - 0.5f));

        f.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, new juce::FileOutputStream (f), rate, 2, 24, {}, 0));
        writer->writeFromAudioSampleBuffer (buffer, 0, length);
        return f;
    }();
    return file;
}

void compact (benchmark::State& state, bool toMp3)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (toMp3 ? "tra-bench-out.mp3" : "tra-bench-out.flac");
    const auto& in = songFile();

    if (toMp3)
        tra::measureMp3EncoderDelay (formats, rate, 2); // measured once per process, not part of a file's cost

    for (auto _ : state)
    {
        const bool ok = toMp3 ? tra::encodeMp3File (formats, in, out) : tra::writeFlacFile (formats, in, out);

        if (! ok)
            state.SkipWithError ("conversion failed");
    }

    state.counters["realTimeFactor"] = benchmark::Counter (songSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    out.deleteFile();
}

/** A 60-minute stereo 16-bit 48 kHz WAV, written in blocks (it is never whole in memory). */
juce::File hourFile()
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-bench-compaction-hour.wav");
    f.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, new juce::FileOutputStream (f), rate, 2, 16, {}, 0));
    juce::AudioBuffer<float> block (2, 48000);
    juce::Random random (11);

    for (int second = 0; second < 3600; ++second)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, 0.3f * std::sin ((float) i * (0.01f + 0.003f * (float) c)) + 0.05f * (random.nextFloat() - 0.5f));

        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }

    return f;
}

/** The resident-set high-water mark of this process in bytes, after resetPeakMemory. */
double peakMemoryBytes()
{
    juce::StringArray lines;
    lines.addLines (juce::File ("/proc/self/status").loadFileAsString());

    for (auto& line : lines)
        if (line.startsWith ("VmHWM:"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue() * 1024.0;

    return 0.0;
}

void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5"; // Linux: resets VmHWM to the current size
}

void BM_CompactMp3Hour (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto in = hourFile();
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-bench-hour.mp3");
    tra::measureMp3EncoderDelay (formats, rate, 2);
    double peakAbove = 0.0;

    for (auto _ : state)
    {
        resetPeakMemory();
        const auto before = peakMemoryBytes();

        if (! tra::encodeMp3File (formats, in, out))
            state.SkipWithError ("conversion failed");

        peakAbove = std::max (peakAbove, peakMemoryBytes() - before);
    }

    state.counters["realTimeFactor"] = benchmark::Counter (3600.0 * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["peakMiB"] = peakAbove / (1024.0 * 1024.0); // goal: under 64 MiB
    in.deleteFile();
    out.deleteFile();
}

void BM_CompactFlac (benchmark::State& state) { compact (state, false); }
void BM_CompactMp3 (benchmark::State& state) { compact (state, true); }
} // namespace

BENCHMARK (BM_CompactFlac)->Unit (benchmark::kSecond)->Iterations (2)->UseRealTime();
BENCHMARK (BM_CompactMp3)->Unit (benchmark::kSecond)->Iterations (2)->UseRealTime();
BENCHMARK (BM_CompactMp3Hour)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    songFile().deleteFile();
    return 0;
}
