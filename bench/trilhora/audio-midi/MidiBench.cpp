// Costs of the drum-part event lists and MIDI files: sorting, note splitting and a file
// round trip, for parts of 1 000 to 100 000 events.
#include "trilhora/audio/MidiPartFile.h"

#include <benchmark/benchmark.h>

namespace
{
// Makes count / 2 note pairs in random order of start, so callers that need ascending time sort
// the result. The fixed seed gives the same part on every run.
std::vector<tra::drums::Event> makePart (int count)
{
    juce::Random random (42);
    std::vector<tra::drums::Event> events;
    events.reserve ((size_t) count);

    for (int i = 0; i < count / 2; ++i)
    {
        // The range grows with the count to keep the density equal: 1,000 events are 500 notes
        // over 125, and 10,000 are 5,000 over 1,250, four notes per unit in both.
        const auto start = random.nextDouble() * count / 8.0;
        const auto key = (std::uint8_t) (36 + random.nextInt (12));
        events.push_back ({ start, { { 0x99, key, 100 } }, 3 });
        events.push_back ({ start + 0.1, { { 0x89, key, 0 } }, 3 });
    }

    return events;
}
} // namespace

static void BM_SortEvents (benchmark::State& state)
{
    const auto part = makePart ((int) state.range (0));

    for (auto _ : state)
    {
        // Each pass needs a fresh unsorted copy, since sorting in place would leave later passes
        // an already sorted list. The copy is part of the measured time.
        auto copy = part;
        tra::drums::sortEvents (copy);
        benchmark::DoNotOptimize (copy.data());
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_SortEvents)->Arg (1000)->Arg (10000)->Arg (100000);

static void BM_SplitAndAppendNotes (benchmark::State& state)
{
    auto part = makePart ((int) state.range (0));
    tra::drums::sortEvents (part);

    for (auto _ : state)
    {
        // Both lists start empty on every pass, so notes do not pile up and their allocation is
        // timed too.
        std::vector<tra::drums::Note> notes;
        std::vector<tra::drums::Event> others;
        tra::drums::splitNotesAndEvents (part, notes, others);
        auto back = tra::drums::appendNoteOns (others, notes);
        benchmark::DoNotOptimize (back.data());
    }

    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_SplitAndAppendNotes)->Arg (1000)->Arg (10000);

static void BM_WriteAndReadMidiFile (benchmark::State& state)
{
    auto part = makePart ((int) state.range (0));
    tra::drums::sortEvents (part);
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("tra-bench-" + juce::Uuid().toString() + ".mid");

    // Writing and reading share one figure; the file stays in place between passes and is deleted
    // after the last.
    for (auto _ : state)
    {
        tra::writeMidiFile (part, 120.0, 4, 4, file);
        auto back = tra::readMidiFile (file);
        benchmark::DoNotOptimize (back.data());
    }

    file.deleteFile();
    state.SetItemsProcessed (state.iterations() * state.range (0));
}
BENCHMARK (BM_WriteAndReadMidiFile)->Arg (1000)->Arg (10000)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
