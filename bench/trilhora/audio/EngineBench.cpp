// The audio engine rendering a song of 64 stereo 48 kHz stems with regions through its
// callback, offline: CPU time of the callback per second of audio at 128- and 512-sample
// blocks, and the time from loadSong to the first non-silent output sample.
//
// The stems are written once into a temporary folder (so they sit in the page cache: the load
// figure is that of a warm disk). The read-ahead thread's own work is not part of the callback
// figure; before every block the render waits until the read-ahead holds that block.
#include "tests/trilhora/audio/engine/FakeDevice.h"
#include "common/util/AudioWriter.h"
#include "common/util/ExactlyEqual.h"
#include "trilhora/audio/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{

constexpr int numStems = 64;
constexpr double stemSeconds = 12.0;
constexpr double rate = 48000.0;

/** 64 stems of noise-like content, 24-bit, each with three regions; one in four on the monitor. */
const tra::Song& benchSong()
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("tra-engine-bench-" + juce::String (juce::Time::currentTimeMillis()));
    static tra::Song song = []
    {
        folder.createDirectory();
        tra::Song s;
        s.id = "bench";
        s.bpm = 120.0;
        const int n = (int) (stemSeconds * rate);
        juce::AudioBuffer<float> buffer (2, n);
        juce::WavAudioFormat wav;
        juce::Random random (7);

        for (int t = 0; t < numStems / 4; ++t)
        {
            tra::Track track;
            track.name = "Faixa " + juce::String (t + 1);

            for (int k = 0; k < 4; ++k)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        buffer.setSample (c, i, 0.05f * (random.nextFloat() * 2.0f - 1.0f));

                auto file = folder.getChildFile ("stem-" + juce::String (t * 4 + k) + ".wav");
                std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
                std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), rate, 2, 24, {}, 0));
                stream.release();
                writer->writeFromAudioSampleBuffer (buffer, 0, n);
                writer.reset();

                tra::Sub sub;
                sub.name = "Stem " + juce::String (k + 1);
                sub.file = file.getFullPathName();
                sub.monitor = k == 3;

                for (int r = 0; r < 3; ++r)
                    sub.regions.push_back (tra::Region { {}, {}, 1.0 + r * 3.5, 3.0 + r * 3.5, 3.0f, 80.0 });

                track.subs.push_back (sub);
            }

            s.tracks.push_back (track);
        }

        return s;
    }();

    static const struct Cleanup
    {
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup;
    return song;
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

struct Render
{
    explicit Render (int block) :
        device (4, rate, block), out (4, block)
    {
        engine.audioDeviceAboutToStart (&device);
        engine.setOutputs (0, 2);
        engine.setCountInBars (0);
        engine.setMonitorMusicLevel (0.3f);
        engine.loadSong (benchSong());
        engine.play();

        for (int c = 0; c < 4; ++c)
            outputs[c] = out.getWritePointer (c);
    }

    ~Render() { engine.audioDeviceStopped(); }

    void block (int n) { engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 4, n, {}); }

    tra::test::FakeDevice device;
    tra::AudioEngine engine;
    juce::AudioBuffer<float> out;
    float* outputs[4] {};
};

/** One iteration renders one second of audio; the reported time is the callback's CPU time. */
void renderSecond (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    Render render (blockSize);
    const int blocksPerSecond = (int) (rate / blockSize);
    double cpu = 0.0, audio = 0.0;

    for (auto _ : state)
    {
        double spent = 0.0;

        for (int b = 0; b < blocksPerSecond; ++b)
        {
            if (render.engine.getPositionSamples() + blockSize >= render.engine.getLengthSamples() - blockSize)
                render.engine.seek (0.5);

            render.engine.waitForReadAhead (blockSize, 2000);
            const double before = threadCpuSeconds();
            render.block (blockSize);
            spent += threadCpuSeconds() - before;
        }

        state.SetIterationTime (spent);
        cpu += spent;
        audio += blocksPerSecond * blockSize / rate;
    }

    state.counters["rtf"] = cpu / audio;
    state.counters["core%"] = 100.0 * cpu / audio;
}

/** From loadSong (voices opened, read-ahead prefilled) to the first non-silent output block. */
void loadToFirstSound (benchmark::State& state)
{
    const int blockSize = 512;
    tra::test::FakeDevice device (4, rate, blockSize);
    tra::AudioEngine engine;
    engine.audioDeviceAboutToStart (&device);
    engine.setCountInBars (0);
    juce::AudioBuffer<float> out (4, blockSize);
    float* outputs[4] = { out.getWritePointer (0), out.getWritePointer (1), out.getWritePointer (2), out.getWritePointer (3) };
    const auto& song = benchSong();

    for (auto _ : state)
    {
        engine.unloadSong();
        const auto start = juce::Time::getHighResolutionTicks();
        engine.loadSong (song);
        engine.play();
        int blocks = 0;

        do
        {
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 4, blockSize, {});
            ++blocks;
        } while (common::exactlyEqual (out.getMagnitude (0, 0, blockSize), 0.0f) && blocks < 1000);

        state.SetIterationTime (juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start));
        state.counters["silentBlocks"] = blocks - 1;
    }

    engine.audioDeviceStopped();
}

} // namespace

BENCHMARK (renderSecond)->Arg (128)->Arg (512)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (3.0);
BENCHMARK (loadToFirstSound)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the engine's release pool runs on a message-thread timer
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
