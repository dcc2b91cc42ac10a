// The region editor: gestures on the waveform at known pixels, snapping, limits, fields, the
// hand-over to the engine, zoom, keys, the preview and a snapshot.
#include "EditorTestSupport.h"
#include "common/util/ExactlyEqual.h"

using namespace tra;
using namespace tra::test;

namespace
{
/** An editor open on a sub-track of a 10 s song whose file is missing: the wave view is 1000 px
    wide, so 100 px are one second. */
struct RegionFixture : EditorFixture
{
    // Without a file name the sub-track points to a file that does not exist, so the editor takes
    // its length from the song's duration.
    explicit RegionFixture (const juce::String& file = {}, double duration = 10.0)
    {
        auto& s = makeScreen();
        auto song = songWith ("HINO", { file.isNotEmpty() ? file : (temp / "sumiu.wav").getFullPathName() });
        song.durationSec = duration;
        // At 120 bpm a beat lasts 0.5 s, which is 50 px in the 10 s view.
        song.bpm = 120.0;
        // The song must be in the library before openSong() looks it up by id.
        library.songs.push_back (song);
        s.openSong (song.id);
        s.openRegionEditor (0, 0);
        // The capture copies the screen's own handler before the assignment replaces it. The
        // wrapper counts and then calls that handler, so the screen still hears of each change.
        editor().onChange = [this, markChanged = editor().onChange]
        {
            ++changes;
            markChanged();
        };
        // Fixes the pixel scale the gestures count on. 100 px are one second only with a length of
        // 10 s; at 60 s the same width covers the whole minute.
        editor().wave.setBounds (0, 0, 1000, 200);
        editor().showAll();
    }

    RegionEditor& editor() { return screen->regionEditor; }
    // The screen's live list, not a copy. Tests that replace its contents call sortAndReselect()
    // afterwards so that the editor catches up.
    std::vector<Region>& regions() { return screen->editedSong.tracks[0].subs[0].regions; }

    // Positions are relative to the wave view, at half its height of 200 px. The event counts as
    // dragged when x differs from the press position.
    juce::MouseEvent event (float x, float downX, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, 100.0f }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &editor().wave, &editor().wave, now, { downX, 100.0f }, now, clicks, ! common::exactlyEqual (x, downX));
    }

    /** Press at x0, drag through the given pixels, release at the last. */
    void drag (float x0, std::initializer_list<float> path)
    {
        auto& wave = editor().wave;
        wave.mouseDown (event (x0, x0, juce::ModifierKeys::leftButtonModifier));
        // With an empty path the release stays at x0, which makes a plain click.
        float last = x0;

        for (float x : path)
        {
            wave.mouseDrag (event (x, x0, juce::ModifierKeys::leftButtonModifier));
            last = x;
        }

        // Released without a button modifier, as the button is no longer down.
        wave.mouseUp (event (last, x0));
    }

    // With Ctrl the wheel zooms, without it the view scrolls.
    void wheel (float x, float dy, bool ctrl)
    {
        juce::MouseWheelDetails d {};
        d.deltaY = dy;
        editor().wave.mouseWheelMove (event (x, x, ctrl ? juce::ModifierKeys::ctrlModifier : juce::ModifierKeys()), d);
    }

    int changes = 0;
};
} // namespace

TEST (RegionEditor, DrawingNeedsMoreThanFourPixelsAndNamesByCount)
{
    RegionFixture f;
    // 3 px is still a click: no region is made and no change reported.
    f.drag (100, { 103 });
    EXPECT_TRUE (f.regions().empty());
    EXPECT_EQ (f.changes, 0);

    // Snapping off, so that the beat grid plays no part in the drawn times.
    f.editor().snapButton.setToggleState (false, juce::dontSendNotification);
    // The first step is 5 px, just over the threshold; the region ends up from 1.0 to 3.0 s.
    f.drag (100, { 105, 300 });
    ASSERT_EQ (f.regions().size(), 1u);
    EXPECT_EQ (f.regions()[0].name, juce::String::fromUTF8 (u8"Ênfase 1"));
    EXPECT_FLOAT_EQ (f.regions()[0].gainDb, 3.0f);
    EXPECT_DOUBLE_EQ (f.regions()[0].fadeMs, 80.0);
    EXPECT_EQ (f.regions()[0].id.length(), 32);

    // Pressed at 5.0 s, outside the first region; a press inside it would move that region instead
    // of drawing one.
    f.drag (500, { 600 });
    EXPECT_EQ (f.regions()[1].name, juce::String::fromUTF8 (u8"Ênfase 2"));

    f.editor().selectRegion (0);
    f.editor().deleteSelected();
    f.drag (700, { 800 });
    ASSERT_EQ (f.regions().size(), 2u);
    EXPECT_EQ (f.regions()[1].name, juce::String::fromUTF8 (u8"Ênfase 2")); // the count plus one: a name can repeat
}

// Each end goes to its nearest beat on its own, on a grid that starts at the click offset.
TEST (RegionEditor, SnappingFollowsTheBeatOnlyWhenOnAndWithATempo)
{
    struct Case
    {
        bool snap;
        double bpm, offsetMs;
        double start, end;
    };

    // Pressed at 1.12 s, released at 2.37 s.
    const Case cases[] = { { true, 120.0, 0.0, 1.0, 2.5 },
                           { true, 120.0, 100.0, 1.1, 2.6 },
                           { false, 120.0, 0.0, 1.12, 2.37 },
                           { true, 0.0, 0.0, 1.12, 2.37 } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bpm) + " " + juce::String (c.offsetMs) + (c.snap ? " snap" : ""));
        RegionFixture f;
        // Set after the editor was opened, so the gesture has to use the song's current tempo and
        // offset.
        f.screen->editedSong.bpm = c.bpm;
        f.screen->editedSong.clickOffsetMs = c.offsetMs;
        f.editor().snapButton.setToggleState (c.snap, juce::dontSendNotification);
        f.drag (112, { 200, 237 });
        ASSERT_EQ (f.regions().size(), 1u);
        EXPECT_NEAR (f.regions()[0].start, c.start, 1e-6);
        EXPECT_NEAR (f.regions()[0].end, c.end, 1e-6);
    }
}

TEST (RegionEditor, MovesAndEdgesStayInsideTheFile)
{
    RegionFixture f;
    f.editor().snapButton.setToggleState (false, juce::dontSendNotification);
    // 2.0 to 4.0 s is 200 to 400 px, so a press at 300 px is well away from both edges and moves
    // the region.
    f.regions() = { { "r", "SOLO", 2.0, 4.0, 3.0f, 80.0 } };
    f.editor().sortAndReselect();

    f.drag (300, { 100, -200 }); // grabbed in the middle, moved left past 0
    // The pointer ends 5 s left of the press. The start stops at 0 and the end at 2.0, so the
    // region keeps its length instead of being cut.
    EXPECT_DOUBLE_EQ (f.regions()[0].start, 0.0);
    EXPECT_DOUBLE_EQ (f.regions()[0].end, 2.0);

    f.drag (100, { 900, 1400 }); // and right past the end
    // The same on the right: the end stops at 10.0 and the start follows at 8.0.
    EXPECT_DOUBLE_EQ (f.regions()[0].end, 10.0);
    EXPECT_DOUBLE_EQ (f.regions()[0].start, 8.0);

    f.drag (800, { 999 }); // left edge onto the right one
    // The edge was pulled to 9.99 s, but a region keeps at least 0.05 s, so the start stops at
    // 9.95.
    EXPECT_NEAR (f.regions()[0].start, 10.0 - 0.05, 1e-9);
    // Put back by hand, so that the right edge is tested on a region of normal length.
    f.regions()[0].start = 8.0;
    f.drag (1000, { 700 }); // right edge onto the left one
    EXPECT_NEAR (f.regions()[0].end, 8.05, 1e-9);

    // A drawn region shorter than 0.05 s is dropped on release.
    f.drag (300, { 306, 302 });
    // Going to 306 px passed the four-pixel threshold and began a region. Released at 302 px it is
    // only 0.02 s long, so it is dropped, the old region stays and nothing is selected.
    EXPECT_EQ (f.regions().size(), 1u);
    EXPECT_EQ (f.editor().getSelected(), -1);
}

TEST (RegionEditor, FieldsAndSliders)
{
    RegionFixture f;
    f.regions() = { { "r", "SOLO", 2.0, 4.0, 3.0f, 80.0 } };
    f.editor().sortAndReselect();
    f.editor().selectRegion (0);
    EXPECT_EQ (f.editor().startField.getText(), "0:02.0");

    // Minutes and seconds: 1:10 is 70 s and 1:05,5 is 65.5 s, with a comma as the decimal sign.
    // Both fields are applied together.
    f.editor().endField.setText ("1:10", false);
    f.editor().startField.setText ("1:05,5", false);
    f.editor().applyFields();
    EXPECT_DOUBLE_EQ (f.regions()[0].start, 65.5);
    EXPECT_DOUBLE_EQ (f.regions()[0].end, 70.0);

    // 1:20 is 80 s, past the end at 70 s.
    f.editor().startField.setText ("1:20", false); // not before the end: both stay
    f.editor().applyFields();
    EXPECT_DOUBLE_EQ (f.regions()[0].start, 65.5);
    EXPECT_DOUBLE_EQ (f.regions()[0].end, 70.0);

    auto& gain = f.editor().gainSlider;
    // Sent synchronously, so the region already has the new gain on the next line.
    gain.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.regions()[0].gainDb, -30.0f);
    // The lowest value reads as mute rather than as a number, and typing it back works in capitals
    // too.
    EXPECT_EQ (gain.getTextFromValue (-30.0), "Mudo");
    EXPECT_EQ (gain.getValueFromText ("MUDO"), -30.0);
    EXPECT_EQ (gain.getTextFromValue (4.5), "+4.5 dB");
    // A double click gives 0 dB, not the 3 dB a drawn region starts with; the fade goes back to
    // the 80 ms of a new region.
    EXPECT_EQ (gain.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (f.editor().fadeSlider.getDoubleClickReturnValue(), 80.0);
    EXPECT_EQ (f.editor().fadeSlider.getTextFromValue (80.0), "80 ms");
}

TEST (RegionEditor, EachFinishedGestureHandsOverANewListOnce)
{
    RegionFixture f;
    f.editor().snapButton.setToggleState (false, juce::dontSendNotification);
    auto& wave = f.editor().wave;
    const auto before = f.engine.getPreviewRegions();

    // Sent one by one instead of through drag(), to look at the engine between the drag and the
    // release.
    wave.mouseDown (f.event (100, 100, juce::ModifierKeys::leftButtonModifier));
    wave.mouseDrag (f.event (200, 100, juce::ModifierKeys::leftButtonModifier));
    wave.mouseDrag (f.event (300, 100, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (f.engine.getPreviewRegions(), before); // nothing during the drag
    EXPECT_EQ (f.changes, 0);
    wave.mouseUp (f.event (300, 100));

    const auto first = f.engine.getPreviewRegions();
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (first->size(), 1u);
    EXPECT_EQ (f.changes, 1);

    // Pressed at 2.0 s, in the middle of the region from 1.0 to 3.0 s; 50 px move it by 0.5 s.
    f.drag (200, { 250 }); // move it
    // Another list object, not the first one edited in place, so whoever still holds the first
    // sees no change.
    const auto second = f.engine.getPreviewRegions();
    EXPECT_NE (second, first);
    EXPECT_EQ (f.changes, 2);
    EXPECT_NEAR ((*first)[0].start, 1.0, 1e-6); // the list handed over earlier is untouched
    EXPECT_NEAR ((*second)[0].start, 1.5, 1e-6);

    f.editor().deleteSelected();
    EXPECT_EQ (f.changes, 3);
    // After the last region is deleted the engine holds an empty list, not a null pointer.
    EXPECT_TRUE (f.engine.getPreviewRegions()->empty());
}

TEST (RegionEditor, RegionsReachTheLoadedSongAtOnce)
{
    // Only its temporary folder is used: the file has to exist before RegionFixture opens the
    // editor on it.
    EditorFixture base;
    const auto file = writeTestWav (base.temp / "baixo.wav", 3.0);
    RegionFixture f (file.getFullPathName());
    f.screen->toggleListen();
    ASSERT_TRUE (f.screen->isListening());
    // Shows that the song is heard before the mute; otherwise silence below would prove nothing.
    EXPECT_GT (f.renderPeak(), 0.05f);

    f.editor().snapButton.setToggleState (false, juce::dontSendNotification);
    f.drag (0, { 500, 1000 });                                          // one region over the whole file
    f.editor().gainSlider.setValue (-30.0, juce::sendNotificationSync); // "Mudo"
    // A plain -30 dB would be a factor of about 0.032 and leave more than 0.0015 of a peak above
    // 0.05, so staying under 0.001 shows real silence.
    EXPECT_LT (f.renderPeak (8), 0.001f);
}

TEST (RegionEditor, MissingFileShortFileAndZoomLimits)
{
    {
        RegionFixture f ({}, 0.0);
        EXPECT_DOUBLE_EQ (f.editor().getTotalLength(), 1.0); // never below 1 s
        f.wheel (500, 5.0f, true);                           // zooming a 1 s file never inverts the range
        // Zooming in normally stops at 2 s, as tested below, but the view may not be longer than
        // the file, so here it stays at 1 s.
        EXPECT_DOUBLE_EQ (f.editor().wave.visibleLength, 1.0);

        f.editor().togglePreview();
        const auto alert = waitForAlert();
        EXPECT_EQ (alert.title, juce::String::fromUTF8 (u8"Prévia"));
        EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Não foi possível abrir o arquivo de áudio desta sub-faixa."));
    }

    RegionFixture f ({}, 60.0);
    EXPECT_DOUBLE_EQ (f.editor().getTotalLength(), 60.0);

    // More steps than needed, so that the zoom runs into its limit of 2 s instead of landing near
    // it.
    for (int i = 0; i < 20; ++i)
        f.wheel (500, 1.0f, true);

    EXPECT_DOUBLE_EQ (f.editor().wave.visibleLength, 2.0);
    f.wheel (500, -3.0f, false); // scrolling stays inside the file
    EXPECT_GE (f.editor().wave.viewStart, 0.0);
    EXPECT_LE (f.editor().wave.viewStart + f.editor().wave.visibleLength, 60.0 + 1e-9);

    for (int i = 0; i < 40; ++i)
        f.wheel (500, -1.0f, true);

    // Zoomed all the way out, the view is the whole file again and starts at 0, wherever it was
    // scrolled to.
    EXPECT_DOUBLE_EQ (f.editor().wave.visibleLength, 60.0);
    EXPECT_DOUBLE_EQ (f.editor().wave.viewStart, 0.0);
}

TEST (RegionEditor, KeysAndPreview)
{
    EditorFixture base;
    const auto file = writeTestWav (base.temp / "guitarra.wav", 3.0);
    RegionFixture f (file.getFullPathName());
    auto& editor = f.editor();
    f.regions() = { { "r", "SOLO", 1.0, 2.0, 3.0f, 80.0 } };
    editor.sortAndReselect();

    const juce::KeyPress space (juce::KeyPress::spaceKey), del (juce::KeyPress::deleteKey), escape (juce::KeyPress::escapeKey);
    // The key counts as handled even with no selection.
    EXPECT_TRUE (editor.keyPressed (del)); // nothing selected: nothing happens
    EXPECT_EQ (f.regions().size(), 1u);

    EXPECT_TRUE (editor.keyPressed (space));
    EXPECT_TRUE (f.engine.isPreviewPlaying());
    // The button's label is refreshed from the message loop, not by the key press itself.
    pumpFor (80);
    EXPECT_EQ (editor.listenButton.getLabel(), "Parar");
    EXPECT_TRUE (editor.keyPressed (space));
    EXPECT_FALSE (f.engine.isPreviewPlaying());
    pumpFor (80);
    EXPECT_EQ (editor.listenButton.getLabel(), "Ouvir");

    // Typed into a field, Space and Delete belong to the field.
    auto* window = new juce::DocumentWindow ("t", Palette::background, 0);
    // The screen still belongs to the fixture. The window is needed because keyboard focus
    // requires a component that is on the desktop.
    window->setContentNonOwned (f.screen.get(), true);
    window->addToDesktop();
    window->setVisible (true);
    editor.selectRegion (0);
    editor.nameField.grabKeyboardFocus();
    pumpFor (50);

    // The window system may refuse the focus; these checks are then skipped and the rest of the
    // test goes on.
    if (editor.nameField.hasKeyboardFocus (false))
    {
        // Returning false leaves the key to the text field instead of deleting the region being
        // named.
        EXPECT_FALSE (editor.keyPressed (del));
        EXPECT_FALSE (editor.keyPressed (space));
        EXPECT_EQ (f.regions().size(), 1u);
    }

    editor.grabKeyboardFocus();
    pumpFor (20);
    EXPECT_TRUE (editor.keyPressed (del));
    EXPECT_TRUE (f.regions().empty());

    int closed = 0;
    // Replaces the screen's own handler, so only the count shows that Escape closed the editor.
    editor.onClose = [&closed]
    { ++closed; };
    EXPECT_TRUE (editor.keyPressed (escape));
    EXPECT_FALSE (editor.isVisible());
    EXPECT_EQ (closed, 1);
    // The screen is taken out before the window is deleted, as it lives on in the fixture.
    window->setContentNonOwned (nullptr, false);
    delete window;
}

TEST (RegionEditor, Snapshot)
{
    EditorFixture base;
    const auto file = writeTestWav (base.temp / "guitarra solo.wav", 20.0, 2);
    RegionFixture f (file.getFullPathName());
    f.regions() = { { "a", "SOLO 1", 2.0, 5.0, 4.0f, 80.0 }, { "b", "BREAK", 8.0, 9.5, -6.0f, 80.0 }, { "c", "FINAL", 14.0, 18.0, 2.0f, 300.0 } };
    f.screen->editedSong.tracks[0].instrument = "Guitarra";
    auto& editor = f.editor();
    editor.sortAndReselect();
    editor.selectRegion (1);
    editor.setBounds (0, 0, 1280, 800);
    // setBounds() lays out only when the size changes; calling this directly makes sure the wave
    // view loses the 1000 px bounds set by the fixture.
    editor.resized();
    // The thumbnail is read in the background. An empty one can also count as fully loaded, hence
    // the check on its length.
    ASSERT_TRUE (pumpUntil ([&editor]
                            { return editor.thumbnail.isFullyLoaded() && editor.thumbnail.getTotalLength() > 0.0; },
                            10000));
    pumpFor (50);
    // Fits the view again now that the file's length is known.
    editor.showAll();
    EXPECT_TRUE (savePng (snapshot (editor), "editor-regions-nominal").existsAsFile());

    editor.setBounds (0, 0, 1000, 640);
    EXPECT_TRUE (savePng (snapshot (editor), "editor-regions-small").existsAsFile());
}
