// The studio timeline: gestures (seek, select, right button), zoom and scrolling limits, the
// length floor, the play head and page following; the studio's data for it (MIDI label, stale
// peaks dropped); and a snapshot of a zoomed view with two rows of markers and a selection.
#include "StudioTestSupport.h"

#include "trilhora/audio/DrumEvents.h"
#include "trilhora/audio/MidiPartFile.h"

namespace tra::test
{

namespace
{
// One point serves as both the position and the mouse-down position, and the event says the mouse
// was not dragged. A drag therefore shows only through the positions of successive calls. x and y
// are in the target's own coordinates.
juce::MouseEvent mouseAt (juce::Component& target, float x, float y, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> at (x, y);
    return juce::MouseEvent (source, at, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

// JUCE gives the fields of this struct no default values, so each is set here; one left out would
// be indeterminate.
juce::MouseWheelDetails wheel (float deltaY)
{
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

/** A 1000 x 300 timeline of 100 s that records what its callbacks were told. */
struct TimelineRig
{
    TimelineRig()
    {
        // 1000 px for 100 s makes 10 px a second while unzoomed, so x = 100 is 10 s. The gesture
        // cases rest on this scale.
        timeline.setSize (1000, 300);
        timeline.setTotalLength (100.0);
        timeline.onSeek = [this] (double t)
        { seeks.push_back (t); };
        timeline.onSelectionChanged = [this]
        { ++selectionChanges; };
        timeline.onNewMarkerAt = [this] (double t)
        { newMarkers.push_back (t); };
        timeline.onMarkerMenu = [this] (int i)
        { markerMenus.push_back (i); };
    }

    StudioTimeline timeline;
    std::vector<double> seeks, newMarkers;
    std::vector<int> markerMenus;
    int selectionChanges = 0;
};
} // namespace

TEST (StudioTimelineView, GesturesInTheStripsAndTheRuler)
{
    struct Case
    {
        const char* name;
        // y picks the strip. Each press is at x = 100, and moveTo is the x of both the drag and
        // the release.
        float y, moveTo;
        bool right;
        bool selects;
        int seeks;
    };

    // The recording strip starts at 24 + 0.42 * 276 = 139.9 pixels.
    for (auto c : { Case { "click moving 3 px in the recording strip", 200.0f, 103.0f, false, false, 1 },
                    Case { "drag of 4 px in the recording strip", 200.0f, 104.0f, false, true, 0 },
                    Case { "drag in the mix strip scrubs", 80.0f, 150.0f, false, false, 2 },
                    Case { "right-button drag", 200.0f, 300.0f, true, false, 0 } })
    {
        SCOPED_TRACE (c.name);
        TimelineRig rig;
        auto& t = rig.timeline;
        // An old selection far from the gesture shows whether the gesture replaces it, clears it
        // or leaves it alone.
        t.setSelection (50.0, 60.0);
        const auto mods = c.right ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) : juce::ModifierKeys();

        t.mouseDown (mouseAt (t, 100.0f, c.y, mods));
        t.mouseDrag (mouseAt (t, c.moveTo, c.y, mods));
        t.mouseUp (mouseAt (t, c.moveTo, c.y, mods));

        EXPECT_EQ ((int) rig.seeks.size(), c.seeks);

        if (c.selects)
        {
            // The range starts at the press, not where the drag was recognised: 100 px is 10.0 s
            // and 104 px is 10.4 s.
            EXPECT_NEAR (t.getSelectionStart(), 10.0, 1e-9);
            EXPECT_NEAR (t.getSelectionEnd(), 10.4, 1e-9);
        }
        else if (c.right)
        {
            EXPECT_DOUBLE_EQ (t.getSelectionStart(), 50.0);
            EXPECT_DOUBLE_EQ (t.getSelectionEnd(), 60.0);
            EXPECT_EQ (rig.newMarkers.size(), 1u);
            // The count covers the setSelection call above too: setting a selection from code must
            // not fire the callback.
            EXPECT_EQ (rig.selectionChanges, 0);
        }
        else if (c.y > 139.9f)
        {
            // A click clears the old selection, which then reads as an end of 0, and seeks to the
            // release point: 103 px is 10.3 s.
            EXPECT_DOUBLE_EQ (t.getSelectionEnd(), 0.0);
            EXPECT_NEAR (rig.seeks.back(), 10.3, 1e-9);
        }
        else
            EXPECT_NEAR (rig.seeks.back(), 15.0, 1e-9);
    }

    // A right click on a marker's line opens its menu instead.
    TimelineRig rig;
    Marker m;
    m.id = "m";
    m.text = juce::String::fromUTF8 (u8"Refrão");
    m.time = 20.0;
    rig.timeline.setMarkers ({ m });
    // The line of a marker at 20 s is at x = 200, so 4 px beside it still counts as a hit. The
    // callback gets the marker's index in the list.
    rig.timeline.mouseDown (mouseAt (rig.timeline, 204.0f, 250.0f, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (rig.markerMenus, std::vector<int> { 0 });
    EXPECT_TRUE (rig.newMarkers.empty());
}

TEST (StudioTimelineView, ZoomScrollLengthAndPlayHead)
{
    TimelineRig rig;
    auto& t = rig.timeline;

    // A factor of 1000 would leave 0.1 s of the 100 s; the span stops at its floor of 1 s.
    t.zoomAround (1000.0, 50.0);
    EXPECT_TRUE (t.isZoomed());
    EXPECT_DOUBLE_EQ (t.getViewSpan(), 1.0);
    EXPECT_NEAR (t.getViewStart(), 49.5, 1e-9); // 50 s keeps its pixel (the middle)

    // Ctrl + wheel zooms about the time under the mouse; the wheel alone scrolls while zoomed.
    t.zoomAround (0.1, 50.0);
    // The factor 0.1 has widened the view from 1 s to 10 s, which leaves the wheel room to zoom
    // in: 10 / 1.25 = 8 s, clear of the 1 s floor.
    const double before = t.getViewSpan();
    t.mouseWheelMove (mouseAt (t, 500.0f, 100.0f, juce::ModifierKeys::ctrlModifier), wheel (1.0f));
    EXPECT_NEAR (t.getViewSpan(), before / 1.25, 1e-9);
    const double start = t.getViewStart();
    t.mouseWheelMove (mouseAt (t, 500.0f, 100.0f), wheel (0.5f));
    // With 8 s in view, half a wheel step moves it 0.5 * 8 * 0.3 = 1.2 s earlier, from 46.0 to
    // 44.8 s.
    EXPECT_NEAR (t.getViewStart(), start - 0.5 * t.getViewSpan() * 0.3, 1e-9);

    // The factor asks for 8000 s; the view stops at the whole length, goes back to 0 and no longer
    // counts as zoomed.
    t.zoomAround (0.001, 50.0);
    EXPECT_FALSE (t.isZoomed());
    EXPECT_DOUBLE_EQ (t.getViewStart(), 0.0);
    EXPECT_DOUBLE_EQ (t.getViewSpan(), 100.0);
    t.mouseWheelMove (mouseAt (t, 500.0f, 100.0f), wheel (-1.0f));
    EXPECT_DOUBLE_EQ (t.getViewStart(), 0.0);

    t.setTotalLength (4.0);
    EXPECT_DOUBLE_EQ (t.getTotalLength(), 10.0);
    // The view was unzoomed, so it follows the new length instead of keeping its 100 s.
    EXPECT_DOUBLE_EQ (t.getViewSpan(), 10.0);

    // With 10 s across 1000 px, 0.004 s is less than half a pixel and needs no repaint. The next
    // step is shorter still, 0.002 s, but must repaint: skipped steps add up and are not lost.
    const int repaints = t.getRepaintCount();
    t.setPlayHead (0.004);
    EXPECT_EQ (t.getRepaintCount(), repaints);
    t.setPlayHead (0.006);
    EXPECT_EQ (t.getRepaintCount(), repaints + 1);

    // Page following: at 98 % of a zoomed view the play head goes to 5 % of it.
    t.setTotalLength (100.0);
    t.zoomAround (10.0, 0.0);
    ASSERT_DOUBLE_EQ (t.getViewSpan(), 10.0);
    t.followPlayHead (9.8);
    // 9.8 s has to sit 5 % into a 10 s view, so the view starts at 9.8 - 0.5 = 9.3 s.
    EXPECT_NEAR (t.getViewStart(), 9.3, 1e-9);
    // 12 s is inside the new page, 9.3 to 19.3 s, and short of its 98 % mark at 19.1 s, so the
    // view stays still.
    t.followPlayHead (12.0);
    EXPECT_NEAR (t.getViewStart(), 9.3, 1e-9);
}

//==============================================================================
TEST (StudioTimelineData, TheMidiPartShowsItsNotes)
{
    StudioRig rig;
    auto song = rig.song();
    auto& studio = rig.open (song);
    studio.selectMidiPart();
    EXPECT_EQ (studio.getTimeline().getRecordingLabel(), "GROOVANA (MIDI)  0 notas");
    EXPECT_TRUE (studio.getTimeline().getMidiNotes().empty());

    // Two notes in beats: at 120 bpm beat 2 is 1 s.
    std::vector<drums::Event> events;
    events.push_back (drums::makeEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0.0));
    events.push_back (drums::makeEvent (juce::MidiMessage::noteOff (10, 36), 0.5));
    events.push_back (drums::makeEvent (juce::MidiMessage::noteOn (10, 38, (juce::uint8) 90), 2.0));
    events.push_back (drums::makeEvent (juce::MidiMessage::noteOff (10, 38), 2.5));
    const auto midi = rig.files.getChildFile ("bateria.mid");
    ASSERT_TRUE (writeMidiFile (events, 120.0, 4, 4, midi));
    song.tracks[0].midi = midi.getFullPathName();
    song.clickOffsetMs = 100.0;

    auto& withNotes = rig.open (song);
    withNotes.selectMidiPart();
    EXPECT_EQ (withNotes.getTimeline().getRecordingLabel(), "GROOVANA (MIDI)  2 notas");
    const auto& notes = withNotes.getTimeline().getMidiNotes();
    ASSERT_EQ (notes.size(), 2u);
    // Beat 2 is 1.0 s, and the click offset of 100 ms moves the note to 1.1 s.
    EXPECT_NEAR (notes[1].time, 1.1, 1e-6);
    EXPECT_DOUBLE_EQ (notes[1].height, 38.0);
}

TEST (StudioTimelineData, PeaksOfAnEarlierChoiceNeverShowUnderALaterOne)
{
    StudioRig rig;
    // The first take is fifteen times as long as the second, so the number of peaks tells them
    // apart: 6000 points against 400.
    auto song = rig.song ({ { "Voz 1", 30.0 }, { "Voz 2", 2.0 } });
    auto& studio = rig.open (song);

    studio.selectSub (0);
    const int generation = studio.getPeaksGeneration();
    studio.selectSub (1);
    EXPECT_GT (studio.getPeaksGeneration(), generation);

    auto& timeline = studio.getTimeline();
    ASSERT_TRUE (pumpUntil ([&timeline]
                            { return timeline.getRecordingPeaks() != nullptr; }));
    // The right peaks may already be there. Waiting on gives a late result of the first choice
    // time to arrive and replace them, which the size check would show.
    pumpFor (300);
    EXPECT_EQ (timeline.getRecordingLabel(), "Voz 2");
    EXPECT_EQ (timeline.getRecordingPeaks()->size(), 400u); // 2 s at 200 points per second
}

TEST (StudioTimelineView, TheLineOfAMarkerOnTheSecondRowStaysOutOfTheFirstRowsLabel)
{
    // "SOLO" one second after "PREPARAÇÃO" goes to the second row; its line crosses the height
    // of the first row inside that label, which must look as it does alone.
    const auto draw = [] (bool withSolo)
    {
        TimelineRig rig;
        std::vector<Marker> markers (withSolo ? 2 : 1);
        markers[0].text = juce::String::fromUTF8 (u8"PREPARAÇÃO");
        markers[0].time = 10.0;

        if (withSolo)
        {
            markers[1].text = "SOLO";
            markers[1].time = 11.0;
        }

        rig.timeline.setMarkers (markers);
        return std::pair { rig.timeline.createComponentSnapshot (rig.timeline.getLocalBounds(), true, 1.0f), rig.timeline.xOfTime (11.0) };
    };

    const auto [alone, soloX] = draw (false);
    const auto [both, unused] = draw (true);
    int differing = 0;

    // The first row starts 18 px below the ruler's 24 and is compared over 18 px, y = 42 to 59,
    // which ends above the second row's label at 63. Three pixels on each side take in the edges
    // of the line.
    for (int y = 24 + 18; y < 24 + 18 + 18; ++y)
        for (int x = (int) soloX - 3; x <= (int) soloX + 3; ++x)
            differing += alone.getPixelAt (x, y) != both.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
    savePng (both, "studio-timeline-second-row-marker");
}

//==============================================================================
TEST (StudioTimelineView, SnapshotOfAZoomedViewWithTwoRowsOfMarkersAndASelection)
{
    StudioRig rig;
    auto song = rig.song();
    const char* names[] = { u8"Intro", u8"Verso", u8"Pré-refrão", u8"Refrão", u8"Ponte" };
    const double times[] = { 0.5, 0.7, 0.9, 4.0, 4.2 };

    for (int i = 0; i < 5; ++i)
    {
        Marker m;
        m.id = "m" + juce::String (i);
        m.text = juce::String::fromUTF8 (names[i]);
        m.time = times[i];
        song.markers.push_back (m);
    }

    auto& studio = rig.open (song, 0, 0);
    studio.setSize (1300, 840);
    auto& timeline = studio.getTimeline();
    pumpUntil ([&timeline]
               { return timeline.getRecordingPeaks() != nullptr && timeline.getMixPeaks() != nullptr; });
    studio.setSelection (2.0, 3.5);
    timeline.zoomAround (8.0, 0.0);
    // The studio picks up the engine's position in its tick, so the seek has to come before it for
    // the picture to show 2.5 s.
    rig.engine.seek (2.5);
    studio.tick();

    const auto image = timeline.createComponentSnapshot (timeline.getLocalBounds(), true, 1.0f);
    savePng (image, "studio-timeline-zoomed");

    // Labels that would overlap go to the second row: the first row's label colour shows at both heights.
    auto markerPixel = [&] (double time, float y)
    {
        // Four pixels right of a marker's line is past the line and inside its label.
        const float x = timeline.xOfTime (time) + 4.0f;
        return image.getPixelAt ((int) x, (int) y);
    };
    const juce::Colour markerColour (0xfffbbf24);
    EXPECT_COLOUR_NEAR (markerPixel (0.5, 24.0f + 18.0f + 2.0f), markerColour, 8);
    // The label at 0.7 s would run into the one from 0.5 s and moves down; the one at 0.9 s finds
    // the first row free again.
    EXPECT_COLOUR_NEAR (markerPixel (0.7, 24.0f + 39.0f + 2.0f), markerColour, 8);
    EXPECT_COLOUR_NEAR (markerPixel (0.9, 24.0f + 18.0f + 2.0f), markerColour, 8);
    EXPECT_TRUE (timeline.isZoomed());
}

} // namespace tra::test
