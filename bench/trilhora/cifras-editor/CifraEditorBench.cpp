// Costs of the chord editor's main paths on a long song (24 markers of 8 lyric lines each),
// measured off the screen: what one keystroke, one half-step and one paste cost the message thread.
#include "trilhora/cifras/editor/CifraEditor.h"

#include <benchmark/benchmark.h>

namespace
{
std::vector<tra::Marker> longSong()
{
    std::vector<tra::Marker> markers;
    const auto lyric = juce::String::fromUTF8 (u8"quando a manhã chegar no céu de são joão eu vou cantar");

    for (int i = 0; i < 24; ++i)
    {
        tra::Marker m;
        m.text = "Parte " + juce::String (i + 1);
        juce::StringArray lyrics, chords;

        for (int j = 0; j < 8; ++j)
        {
            lyrics.add (lyric);
            chords.add ("E          B            C#m       A      F#m7");
        }

        m.lyrics = lyrics.joinIntoString ("\n");
        m.chords = chords.joinIntoString ("\n");
        markers.push_back (m);
    }

    return markers;
}

void BM_Keystroke (benchmark::State& state)
{
    const auto markers = longSong();
    tra::CifraEditor editor ("E", markers, {});
    editor.setSize (1240, 860);
    int row = 0;

    for (auto _ : state)
    {
        // "7" typed after the "E" of a row: the spaces behind it absorb it, nothing moves.
        editor.typeAt (row, 1, "7");

        if (++row == editor.getNumRows())
        {
            state.PauseTiming();
            editor.replaceMarkers (markers);
            row = 0;
            state.ResumeTiming();
        }
    }
}

void BM_HalfStep (benchmark::State& state)
{
    tra::CifraEditor editor ("E", longSong(), {});
    editor.setSize (1240, 860);

    for (auto _ : state)
        editor.transposeBy (1);
}

void BM_ReplaceMarkers (benchmark::State& state)
{
    tra::CifraEditor editor ("E", longSong(), {});
    editor.setSize (1240, 860);
    const auto markers = longSong();

    for (auto _ : state)
        editor.replaceMarkers (markers);
}
} // namespace

BENCHMARK (BM_Keystroke)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_HalfStep)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ReplaceMarkers)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
