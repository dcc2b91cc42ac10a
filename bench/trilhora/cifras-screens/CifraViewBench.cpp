// One paint of a 300-line chord chart in two columns at 1920 x 1080 into a software image: the
// cost the full-screen chart pays on each auto-scroll repaint (every 16 ms).
#include "trilhora/cifras/screens/CifraView.h"

#include <benchmark/benchmark.h>

namespace
{
// Builds a chart of exactly count lines: two header lines, then whole six-line verses until there
// are enough, then a trim. For 300, 49 verses give 296 lines and the 50th gives 302, so the last
// two are cut.
juce::String chartOfLines (int count)
{
    juce::StringArray lines { "Tom: E", "" };

    for (int verse = 1; lines.size() < count; ++verse)
    {
        lines.add ("[Verso " + juce::String (verse) + "]  E  B  C#m  A");
        lines.add ("E                  B            C#m       A");
        lines.add (juce::String::fromUTF8 (u8"A lua quando brilha sobre o mar de São João"));
        lines.add ("C#m             A        F#m7      B4  B");
        lines.add ("Falo de amor e de saudade no meu violão");
        lines.add ("");
    }

    // The second argument is a number of lines, not an end index; JUCE clamps it to what is left
    // after count.
    lines.removeRange (count, lines.size());
    return lines.joinIntoString ("\n");
}

void BM_PaintTwoColumns (benchmark::State& state)
{
    tra::CifraView view;
    view.setChart (chartOfLines (300));
    view.setFontSize (26.0f);
    view.setColumns (2);
    view.setSize (1920, 1080);
    // A software image keeps the pixels in main memory, so drawing is done by the CPU and needs no
    // window or GPU.
    juce::Image image (juce::Image::ARGB, 1920, 1080, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // The view and image are reused, so only the drawing context and the paint are timed.
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (960, 540));
    }
}
BENCHMARK (BM_PaintTwoColumns)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
