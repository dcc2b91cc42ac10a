// The note editor repaints its grid from a 33 ms timer: one paint of a 1200 x 600 grid holding
// 5,000 notes, in the drum grid and in the piano roll, into an image.
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/studio/midi/DrumEditor.h"

#include <benchmark/benchmark.h>

using namespace tra;

namespace
{
std::vector<drums::Event> manyNotes (bool piano)
{
    static const int drumNotes[] = { 36, 38, 42, 46, 49, 51, 45, 43, 37 };
    std::vector<drums::Event> events;
    // The fixed seed gives every run the same notes, so paint times can be compared.
    juce::Random random (42);

    for (int i = 0; i < 5000; ++i)
    {
        // The integer division comes before the cast, so notes 0 to 3 start at 0.0, notes 4 to 7
        // at 0.25 and the last four at 1249 * 0.25 = 312.25.
        const auto start = (double) (i / 4) * 0.25; // four notes per sixteenth: 312 beats
        const auto note = piano ? 36 + random.nextInt (48) : drumNotes[random.nextInt (9)];
        drums::Event on, off;
        on.time = start;
        on.data = { { (std::uint8_t) (piano ? 0x90 : 0x99), (std::uint8_t) note, (std::uint8_t) (40 + random.nextInt (87)) } };
        on.size = 3;
        off = on;
        // Piano notes last two steps and so overlap the next group; drum hits end before it
        // starts.
        off.time = start + (piano ? 0.5 : 0.1);
        off.data[0] = (std::uint8_t) (piano ? 0x80 : 0x89);
        off.data[2] = 0;
        events.push_back (on);
        events.push_back (off);
    }

    // The pairs were appended as on, off, on, off, so before this call the times run 0.0, 0.1,
    // 0.0.
    drums::sortEvents (events);
    return events;
}

void paintGrid (benchmark::State& state, bool piano)
{
    AudioEngine engine;
    DrumEditor editor (engine, manyNotes (piano), 120.0, 4, 0.0, 600.0, {}, {}, {}, piano, "Teclado");
    auto& grid = editor.getGrid();
    grid.setBounds (0, 0, 1200, 600);
    grid.setFirstBeat (-0.25);
    juce::Image image (juce::Image::ARGB, 1200, 600, true);

    for (auto _ : state)
    {
        // Engine, editor and image are built before the loop, so the measured time covers just
        // this context and the paint.
        juce::Graphics g (image);
        grid.paintEntireComponent (g, false);
    }

    state.counters["notes"] = (double) editor.getNotes().size();
}

void drumGridPaint (benchmark::State& state)
{
    paintGrid (state, false);
}
void pianoRollPaint (benchmark::State& state)
{
    paintGrid (state, true);
}
BENCHMARK (drumGridPaint)->Unit (benchmark::kMillisecond);
BENCHMARK (pianoRollPaint)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    // Must outlive the benchmarks, which build JUCE components that need its message manager.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
