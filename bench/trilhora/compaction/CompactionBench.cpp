// FLAC and MP3 compaction of a 5-minute stereo 48 kHz song, and MP3 compaction of a
// 60-minute stereo stem with the peak memory it took. The real-time factor is seconds of
// audio converted per second. The MP3 of the song is set beside lame's command line
// ("lame -q 2 --cbr -b 320") on the same file in the same run: "xLame" is how many times
// faster ours is, "sizeVsLame" our file's size over lame's. The formats are the program's own
// (MP3 decoded through mpg123).
#include "PeerTool.h"
#include "common/input/AudioReaders.h"
#include "common/util/AudioWriter.h"
#include "trilhora/audio/Compaction.h"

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
    common::registerAudioFormats (formats);
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    const auto out = temp.getChildFile (toMp3 ? "tra-bench-out.mp3" : "tra-bench-out.flac");
    const auto lameOut = temp.getChildFile ("tra-bench-lame.mp3");
    const auto& in = songFile();
    double ours = 0.0, lame = 0.0;
    int runs = 0;

    if (toMp3)
        tra::measureMp3EncoderDelay (formats, rate, 2); // measured once per process, not part of a file's cost

    for (auto _ : state)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        const bool ok = toMp3 ? tra::encodeMp3File (formats, in, out) : tra::writeFlacFile (formats, in, out);
        const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        state.SetIterationTime (seconds);
        ours += seconds;
        ++runs;

        if (! ok)
            state.SkipWithError ("conversion failed");

        if (toMp3 && lame >= 0.0)
        {
            const auto took = bench::peerSeconds ({ "lame", "--silent", "-q", "2", "--cbr", "-b", "320", in.getFullPathName().toStdString(), lameOut.getFullPathName().toStdString() });
            lame = took < 0.0 ? -1.0 : lame + took;
        }
    }

    state.counters["realTimeFactor"] = songSeconds * (double) state.iterations() / ours;

    if (toMp3 && lame > 0.0)
    {
        bench::reportAgainstPeer (state, "lame", ours, lame, runs);
        state.counters["sizeVsLame"] = (double) out.getSize() / (double) juce::jmax ((juce::int64) 1, lameOut.getSize());
    }

    out.deleteFile();
    lameOut.deleteFile();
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
    common::registerAudioFormats (formats);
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

void BM_CompactFlac (benchmark::State& state)
{
    compact (state, false);
}
void BM_CompactMp3 (benchmark::State& state)
{
    compact (state, true);
}
} // namespace

BENCHMARK (BM_CompactFlac)->Unit (benchmark::kSecond)->Iterations (2)->UseManualTime();
BENCHMARK (BM_CompactMp3)->Unit (benchmark::kSecond)->Iterations (2)->UseManualTime();
BENCHMARK (BM_CompactMp3Hour)->Unit (benchmark::kSecond)->Iterations (1)->UseRealTime();

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    songFile().deleteFile();
    return 0;
}
