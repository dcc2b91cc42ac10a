// Cost of one audio block through the instrument host with the test drum machine: the
// pattern lookup (a binary search per chunk) against parts of growing size, and an offline
// render of ten seconds.
#include "trilhora/audio/GroovanaHost.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// Member order matters: JUCE is initialised before the host is constructed and shut down after the
// host is destroyed.
struct Fixture
{
    Fixture()
    {
        juce::String error;
        loaded = host.load (TRA_FIXTURE_GROOVANA, rate, block, error, false);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    tra::GroovanaHost host;
    bool loaded = false;
};

// One host serves both benchmarks, so the drum machine loads once and whatever a benchmark sets on
// the host stays for the next one.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

tra::GroovanaHost::Pattern makePattern (int count)
{
    auto events = std::make_shared<std::vector<tra::drums::Event>>();

    // Note-on (0x99) and note-off (0x89) of key 36 alternate 0.25 apart, in ascending time as a
    // binary search needs: 80 events end at 19.75.
    for (int i = 0; i < count; ++i)
        events->push_back ({ i * 0.25, { { (std::uint8_t) (i % 2 == 0 ? 0x99 : 0x89), 36, 100 } }, 3 });

    return events;
}
} // namespace

static void BM_HostProcessBlock (benchmark::State& state)
{
    auto& f = fixture();

    if (! f.loaded)
    {
        state.SkipWithError ("the test drum machine did not load");
        return;
    }

    f.host.setPattern (makePattern ((int) state.range (0)));
    std::vector<float> left (block), right (block);
    tra::GroovanaHost::Transport t;
    t.playing = true;
    juce::int64 position = 0;

    for (auto _ : state)
    {
        t.timeSamples = position;
        t.timeSeconds = (double) position / rate;
        f.host.processBlock (left.data(), right.data(), block, t);
        // Wraps after 600 s, which is 28,800,000 samples or exactly 56,250 blocks, so the position
        // returns to 0 and stays on a block boundary.
        position = (position + block) % (juce::int64) (rate * 600.0);
    }

    // The host outlives this benchmark, so the pattern is taken off it again.
    f.host.setPattern (nullptr);
    // Items are sample frames: 48,000 items per second would be exactly real time.
    state.SetItemsProcessed (state.iterations() * block);
}
BENCHMARK (BM_HostProcessBlock)->Arg (0)->Arg (1000)->Arg (100000);

static void BM_HostRenderTenSeconds (benchmark::State& state)
{
    auto& f = fixture();

    if (! f.loaded)
    {
        state.SkipWithError ("the test drum machine did not load");
        return;
    }

    const auto pattern = makePattern (80);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tra-bench-" + juce::Uuid().toString() + ".wav");

    for (auto _ : state)
        benchmark::DoNotOptimize (f.host.renderToWav (*pattern, {}, 10.0, file, nullptr));

    file.deleteFile();
}
BENCHMARK (BM_HostRenderTenSeconds)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
