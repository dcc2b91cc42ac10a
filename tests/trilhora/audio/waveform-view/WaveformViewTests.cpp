// The waveform view: geometry, seeking, marker picking and dragging, and how it looks.
#include "TestSupport.h"
#include "trilhora/audio/ui/WaveformView.h"

#include <gtest/gtest.h>

namespace tra
{
namespace
{
// Drives the waveform view without a window by calling its mouse handlers directly with events
// made here, then reading its state and what its callbacks report. A position and a length must be
// set first, since the length gives the scale between pixels and seconds; with length 0 the view
// neither maps nor seeks. The last test paints the view into PNG files for people to look at and
// checks one pixel of the play head.
Marker marker (const char* id, double time, const char* text)
{
    Marker m;
    m.id = id;
    m.time = time;
    // JUCE's plain constructor from a char pointer expects ASCII, so names with accents have to be
    // converted from UTF-8.
    m.text = juce::String::fromUTF8 (text);
    return m;
}

// The press position in each event equals its current position, so the drag distance JUCE works
// out from it is 0. The view has to remember by itself what the earlier press took hold of.
juce::MouseEvent mouseAt (juce::Component& c, float x, float y = 30.0f)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, { x, y }, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), { x, y }, juce::Time::getCurrentTime(), 1, false);
}

std::shared_ptr<const std::vector<float>> demoPeaks()
{
    // The values run from 0.2 to 1.0 and come from a fixed formula, so the pictures do not change
    // from run to run.
    auto v = std::make_shared<std::vector<float>> (1600);

    for (size_t i = 0; i < v->size(); ++i)
        (*v)[i] = 0.2f + 0.8f * (float) std::abs (std::sin ((double) i * 0.02) * std::sin ((double) i * 0.0031));

    return v;
}
} // namespace

TEST (WaveformViewGeometry, TimeAndXMapAcrossTheWidth)
{
    WaveformView view (true);
    view.setSize (1000, 120);
    EXPECT_EQ (view.timeToX (5.0), 0.0f) << "no length yet";
    // 100 s across 1000 pixels makes 10 pixels a second.
    view.setPosition (0.0, 100.0);
    EXPECT_FLOAT_EQ (view.timeToX (25.0), 250.0f);
    EXPECT_FLOAT_EQ (view.timeToX (200.0), 1000.0f);
    EXPECT_DOUBLE_EQ (view.xToTime (-50.0f), 0.0);
    EXPECT_DOUBLE_EQ (view.xToTime (2000.0f), 100.0) << "a drag outside clamps";

    // The markers are at 100, 106 and 500 pixels. A click at 103 is 3 pixels from both of the
    // first two, and one at 494 is exactly 6 from the last, which is already too far.
    view.setMarkers ({ marker ("a", 10.0, "A"), marker ("b", 10.6, "B"), marker ("c", 50.0, "C") });
    EXPECT_EQ (view.markerAt (103.0f), 0) << "a tie goes to the earlier marker";
    EXPECT_EQ (view.markerAt (105.0f), 1);
    EXPECT_EQ (view.markerAt (494.0f), -1) << "only closer than 6 pixels";
}

TEST (WaveformViewMouse, SeeksOnReleaseAndDragsMarkersInMarkerMode)
{
    WaveformView live (false);
    live.setSize (1000, 80);
    std::vector<double> seeks;
    live.onSeek = [&] (double t)
    { seeks.push_back (t); };

    live.mouseDown (mouseAt (live, 500.0f));
    EXPECT_TRUE (seeks.empty()) << "nothing with length 0";
    live.mouseUp (mouseAt (live, 500.0f));

    live.setPosition (0.0, 200.0);
    live.mouseDown (mouseAt (live, 100.0f));
    live.mouseDrag (mouseAt (live, 300.0f));
    live.setPosition (5.0, 200.0);
    EXPECT_DOUBLE_EQ (live.getPosition(), 60.0) << "the engine's position is ignored during a drag";
    EXPECT_TRUE (seeks.empty()) << "not during the drag";
    live.mouseUp (mouseAt (live, 300.0f));
    // At 5 pixels a second, x 300 is 60 s. The single entry also shows that the release made while
    // the length was 0 did not seek.
    EXPECT_EQ (seeks, std::vector<double> { 60.0 });

    WaveformView editor (true);
    editor.setSize (1000, 120);
    editor.setPosition (0.0, 100.0);
    editor.setMarkers ({ marker ("m1", 20.0, "Verso"), marker ("m2", 60.0, "Refrão") });
    juce::String selected, moved;
    double movedTo = -1;
    editor.onMarkerSelected = [&] (const juce::String& id)
    { selected = id; };
    editor.onMarkerMoved = [&] (const juce::String& id, double t)
    { moved = id; movedTo = t; };
    editor.onSeek = [&] (double t)
    { seeks.push_back (t); };

    editor.mouseDown (mouseAt (editor, 602.0f));
    EXPECT_EQ (selected, "m2");
    EXPECT_EQ (editor.selectedMarkerId, "m2");
    // The marker was grabbed 2 pixels to the right of its place at 600, but it goes to the pointer
    // itself: 75.0 s, not 74.8.
    editor.mouseDrag (mouseAt (editor, 750.0f));
    editor.mouseUp (mouseAt (editor, 750.0f));
    EXPECT_EQ (moved, "m2");
    EXPECT_DOUBLE_EQ (movedTo, 75.0);
    // Both views add to the same list, so the one entry is the seek of the live view above.
    EXPECT_EQ (seeks.size(), 1u) << "a marker drag does not seek";
}

TEST (WaveformViewLooks, SnapshotsOfBothModes)
{
    WaveformView editor (true), live (false), empty (false);
    // At 7.5 pixels a second the markers at 14 and 15 s are 7.5 pixels apart, which shows how
    // crowded labels are drawn.
    std::vector<Marker> markers { marker ("1", 0.0, "Intro"), marker ("2", 14.0, "Verso 1"), marker ("3", 15.0, "Pré"), marker ("4", 46.0, u8"Refrão"), marker ("5", 78.0, "Ponte"), marker ("6", 118.0, "Final") };
    for (auto* v : { &editor, &live })
    {
        v->setSize (900, v == &editor ? 140 : 70);
        v->setPeaks (demoPeaks());
        v->setMarkers (markers);
        v->setRegionSpans ({ { 46.0, 60.0 }, { 100.0, 100.2 } });
        v->setPosition (52.0, 120.0);
    }
    editor.selectedMarkerId = "3";
    empty.setSize (900, 70);
    empty.setStatusText ("calculando a onda sonora...");

    for (auto [view, name] : { std::pair<WaveformView*, const char*> { &editor, "waveform-marker-mode.png" },
                               { &live, "waveform-live-mode.png" },
                               { &empty, "waveform-empty.png" } })
    {
        const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
        const auto file = test::artifactFolder().getChildFile (name);
        // A JUCE file stream appends to an existing file, so a picture from an earlier run has to
        // go first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out)) << name;

        // The play head is drawn white at the play position.
        if (view != &empty)
        {
            // The position 52 of 120 s falls at 390 of 900 pixels, the same in both views because
            // their widths match.
            EXPECT_EQ (image.getPixelAt (390, view->getHeight() - 5).getBrightness(), 1.0f) << name;
        }
    }
}

} // namespace tra
