// Overview of a 5-minute stereo 48 kHz song as WAV and as MP3: computed cold, then read back
// from the disk cache, then answered from memory. The files are read through the program's own
// formats (MP3 through mpg123). The cold overview is set beside sox reading the same file for
// its level statistics ("sox -q FILE -n stat"; with no effect sox reads nothing at all) in the
// same run: "xSox" is how many times faster ours is.
#include "PeerTool.h"
#include "common/input/AudioReaders.h"
#include "trilhora/audio/AudioFileTools.h"
#include "trilhora/audio/Compaction.h"
#include "trilhora/audio/WaveformService.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
const juce::File& folder()
{
    static const juce::File f = []
    {
        auto dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-bench-waveform");
        dir.deleteRecursively();
        dir.createDirectory();
        return dir;
    }();
    return f;
}

juce::File songFile (bool mp3)
{
    static juce::File wav, compressed;

    if (wav == juce::File())
    {
        constexpr double rate = 48000.0;
        const int length = (int) (300 * rate);
        juce::AudioBuffer<float> buffer (2, length);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                buffer.setSample (c, i, 0.4f * std::sin ((float) i * 0.013f) * std::sin ((float) i * 0.00002f));

        wav = folder().getChildFile ("song.wav");
        tra::writeWav24 (buffer, rate, wav);
        compressed = folder().getChildFile ("song.mp3");
        juce::AudioFormatManager formats;
        common::registerAudioFormats (formats);
        tra::encodeMp3File (formats, wav, compressed);
    }

    return mp3 ? compressed : wav;
}

void BM_OverviewCold (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    common::registerAudioFormats (formats);
    const juce::StringArray files { songFile (state.range (0) != 0).getFullPathName() };
    double ours = 0.0, sox = 0.0;
    int runs = 0;

    for (auto _ : state)
    {
        const auto start = juce::Time::getHighResolutionTicks();
        benchmark::DoNotOptimize (tra::WaveformService::computePeaks (formats, files, {}));
        const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        state.SetIterationTime (seconds);
        ours += seconds;
        ++runs;

        if (sox >= 0.0)
        {
            const auto took = bench::peerSeconds ({ "sox", "-q", files[0].toStdString(), "-n", "stat" });
            sox = took < 0.0 ? -1.0 : sox + took;
        }
    }

    bench::reportAgainstPeer (state, "sox", ours, sox, runs);
}

void BM_OverviewFromDiskCache (benchmark::State& state)
{
    juce::AudioFormatManager formats;
    common::registerAudioFormats (formats);
    const juce::StringArray files { songFile (state.range (0) != 0).getFullPathName() };
    const auto cache = folder().getChildFile ("cache.wave");
    tra::writeWaveformCacheFile (cache, *tra::WaveformService::computePeaks (formats, files, {}));

    for (auto _ : state)
    {
        // What a request costs when the file is known: the key (file size and time) plus one read.
        benchmark::DoNotOptimize (tra::waveformCacheKey (files));
        benchmark::DoNotOptimize (tra::readWaveformCacheFile (cache));
    }
}
} // namespace

BENCHMARK (BM_OverviewCold)->Arg (0)->Arg (1)->ArgName ("mp3")->Unit (benchmark::kMillisecond)->Iterations (3)->UseManualTime();
BENCHMARK (BM_OverviewFromDiskCache)->Arg (0)->Arg (1)->ArgName ("mp3")->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    folder().deleteRecursively();
    return 0;
}
