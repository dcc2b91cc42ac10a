// The audio engine mixing a folder of stems offline, as fast as the disk thread and the callback
// go: every WAV file of the folder is one sub of one song (volume 1, so the mix is their sum),
// rendered in blocks of TRA_MIX_BLOCK samples (512 by default: the stage runs 128 to 512) to a
// 32-bit float WAV file. bench/trilhora/audio/mix-side-by-side.sh runs it next to sox and
// ecasound on the same stems.
//
//   tra_offline_mix_bench [benchmark flags] [STEM_FOLDER OUTPUT.wav]
//
// Without a folder it mixes 64 stereo 24-bit stems of TRA_MIX_SECONDS seconds (10 by default)
// that it writes into a temporary folder first. The reported time is the wall time from
// loadSong to the last block written.
#include "common/util/AudioWriter.h"
#include "tests/trilhora/audio/engine/FakeDevice.h"
#include "trilhora/audio/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{

constexpr double rate = 48000.0;
int block = 512;

juce::File stemFolder;
juce::File outputFile;

/** 64 stereo 24-bit stems of different tones and noise in a new temporary folder. */
juce::File writeStems (double seconds)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tra-mix-bench-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    const int n = (int) (seconds * rate);
    juce::AudioBuffer<float> buffer (2, 48000);
    juce::WavAudioFormat wav;
    juce::Random random (3);

    for (int stem = 0; stem < 64; ++stem)
    {
        auto file = folder.getChildFile ("stem-" + juce::String (stem).paddedLeft ('0', 2) + ".wav");
        std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, 2, 24, {}, 0));
        stream.release();
        const double step = juce::MathConstants<double>::twoPi * (110.0 + 20.0 * stem) / rate;

        for (int done = 0; done < n; done += buffer.getNumSamples())
        {
            const int count = juce::jmin (buffer.getNumSamples(), n - done);

            for (int i = 0; i < count; ++i)
            {
                const auto tone = (float) (0.3 * std::sin (step * (done + i)));
                buffer.setSample (0, i, tone + 0.05f * (random.nextFloat() - 0.5f));
                buffer.setSample (1, i, tone * 0.5f + 0.05f * (random.nextFloat() - 0.5f));
            }

            writer->writeFromAudioSampleBuffer (buffer, 0, count);
        }
    }

    return folder;
}

tra::Song songOf (const juce::File& folder)
{
    tra::Song song;
    song.id = "mix";
    tra::Track track;
    track.name = "Stems";

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.wav"))
    {
        tra::Sub sub;
        sub.name = file.getFileNameWithoutExtension();
        sub.file = file.getFullPathName();
        track.subs.push_back (sub);
    }

    std::sort (track.subs.begin(), track.subs.end(), [] (const tra::Sub& a, const tra::Sub& b)
               { return a.name < b.name; });
    song.tracks.push_back (track);
    return song;
}

void mixOffline (benchmark::State& state)
{
    const auto song = songOf (stemFolder);

    if (song.tracks[0].subs.empty())
    {
        state.SkipWithError ("no WAV files in the stem folder");
        return;
    }

    for (auto _ : state)
    {
        tra::test::FakeDevice device (2, rate, block);
        tra::AudioEngine engine;
        engine.audioDeviceAboutToStart (&device);
        engine.setOutputs (0, -1);
        engine.setCountInBars (0);

        const auto start = juce::Time::getHighResolutionTicks();
        const auto errors = engine.loadSong (song);

        if (! errors.isEmpty())
        {
            state.SkipWithError (errors.joinIntoString ("; ").toRawUTF8());
            return;
        }

        outputFile.deleteFile();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> stream (outputFile.createOutputStream().release());
        std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, 2, 32, {}, 0));

        if (writer == nullptr)
        {
            state.SkipWithError ("cannot write the output file");
            return;
        }

        stream.release();
        juce::AudioBuffer<float> out (2, block);
        float* outputs[2] = { out.getWritePointer (0), out.getWritePointer (1) };
        engine.play();

        while (engine.isPlaying())
        {
            const auto before = engine.getPositionSamples();
            engine.waitForReadAhead (block, 5000);
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 2, block, {});
            writer->writeFromFloatArrays (outputs, 2, (int) (engine.getPositionSamples() - before));
        }

        writer.reset();
        const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        state.SetIterationTime (seconds);
        state.counters["block"] = block;
        state.counters["stems"] = (double) engine.getNumVoices();
        state.counters["audioSeconds"] = engine.getLength();
        state.counters["xRealTime"] = engine.getLength() / seconds;
        state.counters["missedFrames"] = (double) engine.getReadAheadMisses();
        engine.unloadSong();
        engine.audioDeviceStopped();
    }
}

} // namespace

BENCHMARK (mixOffline)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the engine's release pool runs on a message-thread timer
    benchmark::Initialize (&argc, argv);

    bool ownStems = false;
    block = juce::jlimit (16, 8192, juce::SystemStats::getEnvironmentVariable ("TRA_MIX_BLOCK", "512").getIntValue());

    if (argc >= 3)
    {
        stemFolder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
        outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]);
    }
    else
    {
        const auto seconds = juce::SystemStats::getEnvironmentVariable ("TRA_MIX_SECONDS", "10").getDoubleValue();
        stemFolder = writeStems (seconds > 0.0 ? seconds : 10.0);
        outputFile = stemFolder.getChildFile ("mix.wav");
        ownStems = true;
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (ownStems)
        stemFolder.deleteRecursively();

    return 0;
}
