// Drum-machine data: decoding a 60-second sample, loading a whole kit selection (12 kit pieces,
// 12 percussion and 12 effect pads of 2 s stereo each), listing and sorting a folder of 6,000
// audio files, and the preset document's text round trip.
#include "common/util/AudioWriter.h"
#include "groovana/engine/AudioFolder.h"
#include "groovana/engine/KitLoader.h"
#include "groovana/engine/PresetState.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

namespace
{
using namespace groovana;

// Writes a 16-bit test tone at half of full scale and returns false when no writer could be made
// or the write failed. Missing parent folders are created first, so callers can name a nested path
// directly.
bool writeWav (const juce::File& file, int numSamples, int numChannels, double rate)
{
    file.getParentDirectory().createDirectory();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, (unsigned int) numChannels, 16, {}, 0));
    if (writer == nullptr)
        return false;
    // The writer owns the stream from here on, so the unique_ptr must let go of it or it would be
    // deleted twice. Before this point a null writer leaves the stream with the unique_ptr, which
    // frees it.
    stream.release();

    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The phase step grows with the channel, so the two sides of a stereo file differ: at sample
    // 100 channel 0 holds 0.5 * sin (1.0) and channel 1 holds 0.5 * sin (2.0).
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, 0.5f * std::sin ((float) i * 0.01f * (float) (c + 1)));
    return writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
}

struct Fixtures
{
    Fixtures()
    {
        root.createDirectory();
        writeWav (root.getChildFile ("longo.wav"), 60 * 44100, 2, 44100.0);

        for (int p = 0; p < numKitPieces; ++p)
            writeWav (root.getChildFile ("Kit").getChildFile (pieceTable[(size_t) p].folder).getChildFile ("a.wav"), 96000, 2, 48000.0);
        for (int i = 1; i <= 12; ++i)
        {
            // Padding to two digits makes text order match number order: "02 p.wav" sorts before
            // "10 p.wav", which "2 p.wav" would not.
            writeWav (root.getChildFile ("Percussao/Cat/" + juce::String (i).paddedLeft ('0', 2) + " p.wav"), 96000, 2, 48000.0);
            writeWav (root.getChildFile ("Efeitos/" + juce::String (i).paddedLeft ('0', 2) + " fx.wav"), 96000, 2, 48000.0);
        }

        const auto many = root.getChildFile ("Muitos");
        many.createDirectory();
        // 7919 shares no factor with 6000, so the remainders visit each number once, in scattered
        // order (0, 1919, 3838, ...). A multiplier with a common factor would repeat names and
        // leave fewer files. The files are empty, which is enough for listing.
        for (int i = 0; i < 6000; ++i)
            many.getChildFile ("Som " + juce::String ((i * 7919) % 6000) + ".wav").create();

        setConfiguredAudioFolder (root.getFullPathName());
    }

    ~Fixtures() { root.deleteRecursively(); }

    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("groovana-bench-" + juce::Uuid().toString());
};

// Built on the first call and removed at program exit. Benchmarks call it before their timed loop,
// so writing the files stays out of the figures.
Fixtures& fixtures()
{
    static Fixtures f;
    return f;
}

void decodeSixtySeconds (benchmark::State& state)
{
    const auto path = fixtures().root.getChildFile ("longo.wav").getFullPathName();
    for (auto _ : state)
    {
        juce::String error;
        auto layer = loadSampleLayer (path, error);
        benchmark::DoNotOptimize (layer);
    }
}
BENCHMARK (decodeSixtySeconds)->Unit (benchmark::kMillisecond);

void loadWholeKit (benchmark::State& state)
{
    const auto& f = fixtures();
    const KitSelection selection { "Kit", f.root.getChildFile ("Kit").getFullPathName(), "Cat", f.root.getChildFile ("Percussao/Cat").getFullPathName() };
    for (auto _ : state)
    {
        juce::String error;
        // The kit goes out of scope inside the loop, so releasing it is timed along with loading.
        auto kit = loadKitForSelection (selection, error);
        benchmark::DoNotOptimize (kit);
    }
}
BENCHMARK (loadWholeKit)->Unit (benchmark::kMillisecond);

void listSixThousandFiles (benchmark::State& state)
{
    const auto folder = fixtures().root.getChildFile ("Muitos");
    for (auto _ : state)
    {
        auto files = listAudioFiles (folder, loadFileLimit);
        benchmark::DoNotOptimize (files);
    }
}
BENCHMARK (listSixThousandFiles)->Unit (benchmark::kMillisecond);

void presetTextRoundTrip (benchmark::State& state)
{
    PresetState s;
    s.kit = "Acustico";
    for (auto& p : s.pads)
        p.sampleFolder = "/home/usuario/Documentos/Groovana/Audios/Acustico/Caixa";

    for (auto _ : state)
    {
        PresetState back;
        const auto ok = presetFromJson (presetToJson (s), back);
        benchmark::DoNotOptimize (ok);
    }
}
BENCHMARK (presetTextRoundTrip)->Unit (benchmark::kMicrosecond);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
