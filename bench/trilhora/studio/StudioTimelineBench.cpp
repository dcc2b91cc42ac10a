// One paint of the studio timeline, 1300 x 420 pixels, over a 40-minute song: the mix overview
// (1600 points), the sub-track's peaks at 200 points per second (480000 points), 24 markers,
// a selection and the play head. Zoomed out (the whole song) and zoomed in (10 s in the middle).
// The studio repaints it every 33 ms while the play head moves.
#include "trilhora/studio/StudioTimeline.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double songSeconds = 40.0 * 60.0;

tra::PeakList makePeaks (size_t count)
{
    auto values = std::make_shared<std::vector<float>> (count);

    for (size_t i = 0; i < count; ++i)
        (*values)[i] = 0.5f + 0.4f * std::sin ((float) i * 0.013f);

    return values;
}

struct Fixture
{
    Fixture()
    {
        timeline.setSize (1300, 420);
        timeline.setTotalLength (songSeconds);
        timeline.setMixPeaks (makePeaks (1600), songSeconds);
        timeline.setRecordingStrip (makePeaks ((size_t) (songSeconds * 200.0)), songSeconds, "VOZ 1");
        std::vector<tra::Marker> markers;

        for (int i = 0; i < 24; ++i)
        {
            tra::Marker m;
            m.id = juce::String (i);
            m.text = "PARTE " + juce::String (i + 1);
            m.time = i * 100.0;
            markers.push_back (m);
        }

        timeline.setMarkers (markers);
        timeline.setSelection (1200.0, 1203.0);
        timeline.setPlayHead (1201.0);
    }

    tra::StudioTimeline timeline;
    juce::Image image { juce::Image::ARGB, 1300, 420, true };
};

void paintOnce (benchmark::State& state, bool zoomed)
{
    Fixture f;

    if (zoomed)
        f.timeline.zoomAround (songSeconds / 10.0, 1200.0);

    for (auto _ : state)
    {
        juce::Graphics g (f.image);
        f.timeline.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (f.image.getPixelAt (650, 200));
    }
}

void BM_PaintZoomedOut (benchmark::State& state)
{
    paintOnce (state, false);
}
void BM_PaintZoomedIn (benchmark::State& state)
{
    paintOnce (state, true);
}
} // namespace

BENCHMARK (BM_PaintZoomedOut)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_PaintZoomedIn)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
