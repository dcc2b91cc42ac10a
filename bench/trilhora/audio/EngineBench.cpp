// The audio engine rendering a song of stereo stems with regions through its callback, offline
// on a 48 kHz device: CPU time of the callback per second of audio for 64 stems at blocks of 64,
// 128, 256 and 512 samples, and for 8 to 128 stems at 128-sample blocks, with 48 kHz stems and
// with 44.1 kHz stems (resampled); "diskCore%" is what the read-ahead thread spent meanwhile.
// Then the time from loadSong to the first non-silent output sample with 64 stems, beside the
// time sox mixing the same 64 files takes to its first output ("sox -m ... -t raw -", "xSox":
// how many times sooner ours is), with the files in the page cache (cold:0) and dropped from it
// before every load and every sox run (cold:1). After the first sound the song plays on for a
// second at the pace of a real device; "missedFrames" counts the frames the read-ahead did not
// hold in time and "leadMs" is the closest the read-ahead came to running dry meanwhile.
//
// The stems are written once per rate into a temporary folder. The read-ahead thread's own work
// is not part of the callback figure; before every block the render waits until the read-ahead
// holds that block.
#include "PeerTool.h"
#include "common/util/AudioWriter.h"
#include "common/util/ExactlyEqual.h"
#include "tests/trilhora/audio/engine/FakeDevice.h"
#include "trilhora/audio/AudioEngine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <map>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr int numStemFiles = 64; // songs of more stems play these files more than once
constexpr double stemSeconds = 12.0;
constexpr double rate = 48000.0; // the device's

const juce::File& benchFolder()
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("tra-engine-bench-" + juce::String (juce::Time::currentTimeMillis()));
    static const struct Cleanup
    {
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup;
    return folder;
}

/** 64 files of noise-like content at fileRate, 24-bit, in a temporary folder removed at exit. */
const juce::StringArray& stemFiles (int fileRate)
{
    static std::map<int, juce::StringArray> written;
    auto& files = written[fileRate];

    if (files.isEmpty())
    {
        const auto folder = benchFolder().getChildFile (juce::String (fileRate));
        folder.createDirectory();
        juce::StringArray paths;
        const int n = (int) (stemSeconds * fileRate);
        juce::AudioBuffer<float> buffer (2, n);
        juce::WavAudioFormat wav;
        juce::Random random (7);

        for (int i = 0; i < numStemFiles; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < n; ++k)
                    buffer.setSample (c, k, 0.05f * (random.nextFloat() * 2.0f - 1.0f));

            auto file = folder.getChildFile ("stem-" + juce::String (i) + ".wav");
            std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
            std::unique_ptr<juce::AudioFormatWriter> writer (common::createWriterFor (wav, stream.get(), fileRate, 2, 24, {}, 0));
            stream.release();
            writer->writeFromAudioSampleBuffer (buffer, 0, n);
            writer.reset();
            paths.add (file.getFullPathName());
        }

        files = paths;
    }

    return files;
}

/** A song of numStems stems in tracks of four, each stem with three regions; one in four on the monitor. */
const tra::Song& benchSong (int numStems, int fileRate)
{
    static std::map<std::pair<int, int>, tra::Song> songs;
    auto& s = songs[{ numStems, fileRate }];

    if (s.tracks.empty())
    {
        const auto& files = stemFiles (fileRate);
        s.id = "bench";
        s.bpm = 120.0;

        for (int t = 0; t < numStems / 4; ++t)
        {
            tra::Track track;
            track.name = "Faixa " + juce::String (t + 1);

            for (int k = 0; k < 4; ++k)
            {
                tra::Sub sub;
                sub.name = "Stem " + juce::String (k + 1);
                sub.file = files[(t * 4 + k) % files.size()];
                sub.monitor = k == 3;

                for (int r = 0; r < 3; ++r)
                    sub.regions.push_back (tra::Region { {}, {}, 1.0 + r * 3.5, 3.0 + r * 3.5, 3.0f, 80.0 });

                track.subs.push_back (sub);
            }

            s.tracks.push_back (track);
        }
    }

    return s;
}

double threadCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

/** CPU seconds of the process's other threads than this one: in a render, the engine's
    read-ahead thread (the framework's own threads sleep). */
double otherThreadsCpuSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9 - threadCpuSeconds();
}

struct Render
{
    Render (int block, int numStems, int fileRate) :
        device (4, rate, block), out (4, block)
    {
        engine.audioDeviceAboutToStart (&device);
        engine.setOutputs (0, 2);
        engine.setCountInBars (0);
        engine.setMonitorMusicLevel (0.3f);
        engine.loadSong (benchSong (numStems, fileRate));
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

/** One iteration renders one second of audio; the reported time is the callback's CPU time.
    Arguments: block size, number of stems, the stems' sample rate. */
void renderSecond (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    const int numStems = (int) state.range (1);
    Render render (blockSize, numStems, (int) state.range (2));
    const int blocksPerSecond = (int) (rate / blockSize);
    double cpu = 0.0, audio = 0.0;
    const double diskBefore = otherThreadsCpuSeconds();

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
    state.counters["diskCore%"] = 100.0 * (otherThreadsCpuSeconds() - diskBefore) / audio;
}

/** Drops the files' pages from the page cache (written back first), so that the next read
    comes from the disk. */
void dropFromPageCache (const juce::StringArray& files)
{
    for (const auto& path : files)
    {
        const int fd = open (path.toRawUTF8(), O_RDONLY);

        if (fd >= 0)
        {
            fdatasync (fd);
            posix_fadvise (fd, 0, 0, POSIX_FADV_DONTNEED);
            close (fd);
        }
    }
}

/** From loadSong (voices opened, first frames read ahead) to the first non-silent output
    block; then one second more at a real device's pace. Arguments: cold page cache, the
    stems' sample rate. */
void loadToFirstSound (benchmark::State& state)
{
    const int blockSize = 512;
    const bool cold = state.range (0) != 0;
    const int fileRate = (int) state.range (1);
    tra::test::FakeDevice device (4, rate, blockSize);
    tra::AudioEngine engine;
    engine.audioDeviceAboutToStart (&device);
    engine.setCountInBars (0);
    juce::AudioBuffer<float> out (4, blockSize);
    float* outputs[4] = { out.getWritePointer (0), out.getWritePointer (1), out.getWritePointer (2), out.getWritePointer (3) };
    const auto& song = benchSong (64, fileRate);
    const auto& files = stemFiles (fileRate);
    std::vector<std::string> soxMix { "sox", "-q", "-m" };

    for (const auto& f : files)
        soxMix.push_back (f.toStdString());

    for (const char* arg : { "-t", "raw", "-e", "floating-point", "-b", "32", "-" })
        soxMix.push_back (arg);

    double ours = 0.0, sox = 0.0;
    int runs = 0;
    juce::int64 missed = 0;
    double lead = 1.0e9;

    for (auto _ : state)
    {
        engine.unloadSong();

        if (cold)
            dropFromPageCache (files);

        const auto start = juce::Time::getHighResolutionTicks();
        engine.loadSong (song);
        engine.play();
        int blocks = 0;

        do
        {
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 4, blockSize, {});
            ++blocks;
        } while (common::exactlyEqual (out.getMagnitude (0, 0, blockSize), 0.0f) && blocks < 1000);

        const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        state.SetIterationTime (seconds);
        ours += seconds;
        ++runs;
        state.counters["silentBlocks"] = blocks - 1;

        // The song plays on as a device would ask for it: the disk thread must keep up.
        const auto paced = std::chrono::steady_clock::now();

        for (int b = 0; b < (int) rate / blockSize; ++b)
        {
            std::this_thread::sleep_until (paced + std::chrono::microseconds ((juce::int64) (b * blockSize * 1.0e6 / rate)));
            engine.audioDeviceIOCallbackWithContext (nullptr, 0, outputs, 4, blockSize, {});
        }

        missed += engine.getReadAheadMisses();
        lead = juce::jmin (lead, engine.getReadAheadLowestLead());

        if (sox >= 0.0)
        {
            if (cold)
                dropFromPageCache (files);

            const auto took = bench::peerFirstOutputSeconds (soxMix);
            sox = took < 0.0 ? -1.0 : sox + took;
        }
    }

    state.counters["missedFrames"] = (double) missed;
    state.counters["leadMs"] = 1000.0 * lead;
    bench::reportAgainstPeer (state, "sox", ours, sox, runs);
    engine.audioDeviceStopped();
}

} // namespace

BENCHMARK (renderSecond)
    ->ArgNames ({ "block", "stems", "fileRate" })
    ->ArgsProduct ({ { 64, 128, 256, 512 }, { 64 }, { 48000, 44100 } })
    ->Args ({ 128, 8, 48000 })
    ->Args ({ 128, 16, 48000 })
    ->Args ({ 128, 32, 48000 })
    ->Args ({ 128, 128, 48000 })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->MinTime (2.0);
BENCHMARK (loadToFirstSound)->ArgNames ({ "cold", "fileRate" })->ArgsProduct ({ { 0, 1 }, { 48000, 44100 } })->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (5);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce; // the engine's release pool runs on a message-thread timer
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
