// The studio window: opening (title, size on a work area, invalid track), the engine as the stage
// had it after closing, the 33 ms tick (timeline length, tempo clamps, bar label), the settings
// the controls keep, the keys, the tempo tools and the layout at nominal and smallest size.
#include "StudioTestSupport.h"

namespace tra::test
{

namespace
{
// Counts the dialog windows on the desktop whose name starts the way studioWindowTitle builds it,
// so alerts and other top-level windows are left out.
int countStudioWindows()
{
    int n = 0;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i))
            if (dynamic_cast<juce::DialogWindow*> (c) != nullptr && c->getName().startsWith ("Gravar e editar - "))
                ++n;

    return n;
}

/** A song without audio files (tempo changes do not ask). */
Song songWithoutAudio (double bpm = 100.0)
{
    Song s;
    s.id = "song-1";
    s.title = "Sem audio";
    s.bpm = bpm;
    // The studio opens over a track, so the song needs one; without sub-tracks that track brings
    // no audio file.
    Track t;
    t.id = "voz";
    t.name = "Voz";
    s.tracks.push_back (t);
    return s;
}
} // namespace

//==============================================================================
TEST (StudioWindow, TitleAndSizeOnAWorkArea)
{
    StudioRig rig;
    auto song = rig.song();
    // An empty title falls back to NOVA MÚSICA. The accented lower-case names check that upper
    // case works beyond ASCII: ã has to become Ã.
    song.title = "";
    song.tracks[0].name = utf8 (u8"violão");
    EXPECT_EQ (studioWindowTitle (song, 0), utf8 (u8"Gravar e editar - NOVA MÚSICA / VIOLÃO"));
    song.title = utf8 (u8"canção");
    EXPECT_EQ (studioWindowTitle (song, 0), utf8 (u8"Gravar e editar - CANÇÃO / VIOLÃO"));

    struct Case
    {
        // area is the work area on offer; bounds and minimum are what the window has to make of
        // it.
        juce::Rectangle<int> area;
        juce::Rectangle<int> bounds;
        juce::Point<int> minimum;
    };

    // The nominal 1300 x 840 is centred where it fits: (1920 - 1300) / 2 = 310 and (1080 - 840) /
    // 2 = 120. An area too small for it is filled whole from its own origin. Where not even 1100 x
    // 640 fits, the minimum shrinks to the area, here 1000 x 600.
    for (auto c : { Case { { 0, 0, 1280, 720 }, { 0, 0, 1280, 720 }, { 1100, 640 } },
                    Case { { 0, 0, 1920, 1080 }, { 310, 120, 1300, 840 }, { 1100, 640 } },
                    Case { { 100, 50, 1000, 600 }, { 100, 50, 1000, 600 }, { 1000, 600 } } })
    {
        const auto g = studioWindowGeometry (c.area);
        EXPECT_EQ (g.bounds, c.bounds) << c.area.toString();
        EXPECT_EQ (g.minimum, c.minimum) << c.area.toString();
    }
}

TEST (StudioWindow, OpensModalOverAValidTrackOnlyAndConcluirClosesIt)
{
    StudioRig rig;
    const auto song = rig.song();
    // One counter serves the three openings, so its final value of 1 also shows that the two
    // refused ones never reported a song.
    int calls = 0;

    // The song has a single track, so index 1 is just past the end; the next call tries the other
    // side with -1.
    openStudioWindow (
        rig.context, song, 1, [&calls] (const Song&)
        { ++calls; },
        -1);
    openStudioWindow (
        rig.context, song, -1, [&calls] (const Song&)
        { ++calls; },
        -1);
    EXPECT_EQ (countStudioWindows(), 0);

    openStudioWindow (
        rig.context, song, 0, [&calls] (const Song&)
        { ++calls; },
        1);
    auto* window = findStudioWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Gravar e editar - TESTE / VOZ");
    EXPECT_TRUE (window->isCurrentlyModal());
    EXPECT_TRUE (window->isResizable());

    // xvfb's screen is 1920 x 1080: the nominal size fits.
    EXPECT_EQ (window->getWidth(), 1300);
    EXPECT_EQ (window->getHeight(), 840);
    // The constrainer is what holds resizing by the user to the minimum size.
    auto* constrainer = window->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 1100);
    EXPECT_EQ (constrainer->getMinimumHeight(), 640);

    auto* studio = dynamic_cast<RecordStudio*> (window->getContentComponent());
    ASSERT_NE (studio, nullptr);
    // The last argument of the opening call picks the sub-track, counted from 0, so 1 is the
    // second one.
    EXPECT_EQ (studio->getCurrentItemId(), "voz-2");

    // The window goes away on the message loop, not inside finish(), so the check has to pump
    // messages. The studio pointer must not be used after this.
    studio->finish();
    EXPECT_TRUE (pumpUntil ([]
                            { return countStudioWindows() == 0; }));
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (rig.engine.isStudioMode());
}

TEST (StudioWindow, ClosingGivesTheEngineBackAsTheStageHadItOnlyOnce)
{
    // There are two ways out, finish() or destruction alone, and both have to give the engine
    // back.
    for (bool viaFinish : { true, false })
    {
        SCOPED_TRACE (viaFinish ? "Concluir" : "destructor");
        StudioRig rig;
        // The saved studio values differ from those put in the engine below, so each check shows
        // which side a value came from: gain 1.2 against 0.3, count-in 2 against 1.
        rig.settings.user().setValue (settingsKeys::recInputChannel, 1);
        rig.settings.user().setValue (settingsKeys::studioClickGain, 1.2);
        rig.settings.user().setValue (settingsKeys::studioCountIn, 2);
        rig.engine.setClickEnabled (false);
        rig.engine.setClickGain (0.3f);
        rig.engine.setCountInBars (1);

        auto& studio = rig.open (rig.song());
        EXPECT_TRUE (rig.engine.isStudioMode());
        EXPECT_TRUE (rig.engine.isClickEnabled());
        EXPECT_FLOAT_EQ (rig.engine.getClickGain(), 1.2f);
        EXPECT_EQ (rig.engine.getCountInBars(), 2);
        // In the studio the engine has a cue list that exists but holds no clips.
        EXPECT_TRUE (rig.engine.getCueList() != nullptr && rig.engine.getCueList()->clips.empty());

        // These differ from what is expected after closing, so a restore that skipped the monitor
        // or the input would show.
        rig.engine.setInputMonitor (true, 1.4f);
        rig.engine.setRecordInput (0, 2);

        if (viaFinish)
        {
            studio.finish();
            EXPECT_TRUE (studio.isEngineRestored());
            EXPECT_EQ (rig.changes.size(), 1u);
            rig.engine.setClickGain (0.5f); // a second restore would put 0.3 back
        }

        // After finish() the destructor has nothing left to restore and must keep the 0.5 set
        // above; without finish() it is the one that puts 0.3 back.
        rig.studio.reset();

        EXPECT_FALSE (rig.engine.isStudioMode());
        EXPECT_FALSE (rig.engine.isClickEnabled());
        EXPECT_FLOAT_EQ (rig.engine.getClickGain(), viaFinish ? 0.5f : 0.3f);
        EXPECT_EQ (rig.engine.getCountInBars(), 1);
        EXPECT_FALSE (rig.engine.isInputMonitorOn());
        EXPECT_FLOAT_EQ (rig.engine.getInputMonitorGain(), 1.0f);
        // The input comes back from the recInputChannel setting, 1, not from the channel 0 set
        // during the session, and the width drops from two channels to one.
        EXPECT_EQ (rig.engine.getRecordInputChannel(), 1);
        EXPECT_EQ (rig.engine.getRecordChannels(), 1);
        EXPECT_FALSE (rig.engine.isPlaying());
    }
}

//==============================================================================
TEST (StudioWindow, TheTickGrowsTheTimelineClampsTheTempoAndShowsTheBar)
{
    StudioRig rig;
    auto song = rig.song ({});
    Sub longSub;
    longSub.id = "longa";
    longSub.name = "Longa";
    // 100 * 8000 frames at 8000 Hz make 100 s; the low rate keeps the file small.
    longSub.file = writeWav24 (
                       rig.files.getChildFile ("longa.wav"), 1, 100 * 8000, [] (int, int)
                       { return 0.1f; },
                       8000.0)
                       .getFullPathName();
    song.tracks[0].subs.push_back (longSub);

    auto& studio = rig.open (song);
    auto& timeline = studio.getTimeline();
    // Opening leaves the timeline at 60 s. The tick is what lengthens it to hold the 100 s
    // sub-track.
    EXPECT_DOUBLE_EQ (timeline.getTotalLength(), 60.0);
    studio.tick();
    EXPECT_DOUBLE_EQ (timeline.getTotalLength(), 120.0);
    EXPECT_DOUBLE_EQ (timeline.getViewSpan(), 120.0);

    // 106 s would still fit into 120 s, yet the length goes to 150 s: the timeline grows before
    // the play head gets to its end.
    rig.engine.seek (106.0);
    studio.tick();
    EXPECT_DOUBLE_EQ (timeline.getTotalLength(), 150.0);

    rig.engine.seek (5.0);
    studio.tick();
    // At 120 BPM a beat lasts 0.5 s, so 5 s is 10 beats: two full bars of 4 and 2 beats more,
    // which is bar 3, beat 3, both counted from 1.
    EXPECT_EQ (studio.getBarLabel().getText(), "Compasso 3.3     120 BPM  4/4");
    EXPECT_EQ (studio.getTimeLabel().getText(), formatTime (5.0));

    rig.engine.setCountInBars (1);
    rig.engine.play();
    // The label and buttons checked next belong to the count-in, so the test stops here if none is
    // running.
    ASSERT_TRUE (rig.engine.isCountingIn());
    studio.tick();
    EXPECT_EQ (studio.getBarLabel().getText(), "CONTAGEM...");
    EXPECT_FALSE (studio.getClickPreviewButton().isEnabled());
    EXPECT_TRUE (studio.getPauseButton().isVisible());

    // A song can bring values outside the limits: 500 BPM is held to 400 and 0 beats a bar to 1,
    // since a bar of no beats would have no length.
    auto fast = songWithoutAudio (500.0);
    fast.beatsPerBar = 0;
    auto& clamped = rig.open (fast);
    EXPECT_DOUBLE_EQ (clamped.getTimeline().getBpm(), 400.0);
    EXPECT_EQ (clamped.getTimeline().getBeatsPerBar(), 1);
}

//==============================================================================
TEST (StudioWindow, SettingsAreReadAsTheTableSaysAndComeBackInTheNextOpening)
{
    {
        StudioRig rig ({ "A", "B", "C" });

        // The stored value is a number of bars held to 0 to 2, so 5 reads as two bars and -1 as no
        // count-in.
        for (auto [stored, text] : { std::pair<int, const char*> { 5, "2 compassos" }, { -1, "Sem contagem" }, { 1, "1 compasso" } })
        {
            rig.settings.user().setValue (settingsKeys::studioCountIn, stored);
            EXPECT_EQ (rig.open (rig.song()).getCountInBox().getText(), text) << stored;
        }

        // The stored input is an index from 0, while item ids start at 1 because JUCE keeps id 0
        // for no selection. 9 is past the four items and ends on the last one, id 4.
        rig.settings.user().setValue (settingsKeys::studioInput, 9);
        auto& studio = rig.open (rig.song());
        auto& box = studio.getInputBox();
        ASSERT_EQ (box.getNumItems(), 4);
        // The single inputs come first, then the stereo pair. C has no partner after it, and B + C
        // is not offered.
        const char* expected[] = { "A  (mono)", "B  (mono)", "C  (mono)", u8"A + B  (estéreo)" };

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (box.getItemText (i), utf8 (expected[i]));
            EXPECT_EQ (box.getItemId (i), i + 1);
        }

        EXPECT_EQ (box.getSelectedId(), 4);
        // The pair "A + B" means two channels starting at channel 0.
        EXPECT_EQ (rig.engine.getRecordInputChannel(), 0);
        EXPECT_EQ (rig.engine.getRecordChannels(), 2);

        // The cast matters: a bare 0 is also a null pointer constant, and JUCE's setValue has an
        // overload taking an XmlElement pointer that would win over the one taking a var.
        rig.settings.user().setValue (settingsKeys::studioInput, (int) 0);
        EXPECT_EQ (rig.open (rig.song()).getInputBox().getSelectedId(), 1);
    }

    {
        StudioRig rig (juce::StringArray {});
        auto& studio = rig.open (rig.song());
        EXPECT_EQ (studio.getInputBox().getNumItems(), 0);
        EXPECT_EQ (studio.getInputBox().getText(), "");
        // This text stands in for an empty list and is not an item, so the box itself has neither
        // items nor text.
        EXPECT_EQ (studio.getInputBox().getTextWhenNoChoicesAvailable(), utf8 (u8"Nenhuma entrada ativa (veja Configurações)"));
    }

    // Every control changed in one opening is back in the next; the engine follows each.
    StudioRig rig ({ "A", "B" });
    auto& first = rig.open (rig.song());
    // A synchronous notification runs the control's handlers before the next line, so the engine
    // and the settings can be read straight after. With two inputs, id 3 is the stereo pair.
    first.getInputBox().setSelectedId (3, juce::sendNotificationSync);
    first.getClickToggle().setToggleState (false, juce::sendNotificationSync);
    first.getClickSlider().setValue (0.4, juce::sendNotificationSync);
    first.getCountInBox().setSelectedId (1, juce::sendNotificationSync);
    first.getSnapToggle().setToggleState (true, juce::sendNotificationSync);
    first.getMonitorToggle().setToggleState (true, juce::sendNotificationSync);
    first.getMonitorSlider().setValue (1.5, juce::sendNotificationSync);

    EXPECT_FALSE (rig.engine.isClickEnabled());
    EXPECT_FLOAT_EQ (rig.engine.getClickGain(), 0.4f);
    EXPECT_EQ (rig.engine.getCountInBars(), 0);
    // Id 1 is no count-in and is stored as 0 bars. The default of -9 keeps a key that was never
    // written from passing as 0.
    EXPECT_EQ (rig.settings.user().getIntValue (settingsKeys::studioCountIn, -9), 0);
    EXPECT_TRUE (rig.engine.isInputMonitorOn());
    EXPECT_FLOAT_EQ (rig.engine.getInputMonitorGain(), 1.5f);
    EXPECT_EQ (rig.engine.getRecordChannels(), 2);

    // The rig keeps its settings while the studio is opened anew. From here on first refers to the
    // earlier opening and must not be used.
    auto& second = rig.open (rig.song());
    EXPECT_EQ (second.getInputBox().getSelectedId(), 3);
    EXPECT_FALSE (second.getClickToggle().getToggleState());
    EXPECT_NEAR (second.getClickSlider().getValue(), 0.4, 1e-9);
    EXPECT_EQ (second.getCountInBox().getSelectedId(), 1);
    EXPECT_TRUE (second.getSnapToggle().getToggleState());
    EXPECT_TRUE (second.getMonitorToggle().getToggleState());
    EXPECT_NEAR (second.getMonitorSlider().getValue(), 1.5, 1e-9);
    // Closing the first opening took the monitor gain back to 1.0, so 1.5 can only come from the
    // second one reading the setting.
    EXPECT_FLOAT_EQ (rig.engine.getInputMonitorGain(), 1.5f);
}

TEST (StudioWindow, TheSubTrackChooserListsTheSubsAndTheMidiPart)
{
    StudioRig rig;
    auto song = rig.song();
    song.tracks[0].subs.push_back ({});
    song.tracks[0].subs.back().id = "sem-nome";
    auto& studio = rig.open (song);
    auto& chooser = studio.getSubChooser();

    ASSERT_EQ (chooser.getNumItems(), 4); // the nameless sub-track is left out
    EXPECT_EQ (chooser.getItemText (0), "+ Nova sub-faixa (gravar)");
    EXPECT_EQ (chooser.getItemText (1), "VOZ 1");
    // A sub-track's id is its index plus 2, as id 1 belongs to the item for a new one: index 1 has
    // id 3.
    EXPECT_EQ (chooser.getItemId (2), 3);
    EXPECT_EQ (chooser.getItemText (3), "GROOVANA (MIDI) - tocada pelo Groovana");
    EXPECT_EQ (chooser.getItemId (3), RecordStudio::midiItemId);
    EXPECT_TRUE (studio.getNameField().isVisible());
    // The suggested number counts the nameless sub-track too: three are there, so the next is 4.
    EXPECT_EQ (studio.getNameField().getText(), "Voz 4");

    // selectSub takes the index in the track's list, not the item id: 0 is "voz-1", whose id in
    // the chooser is 2.
    studio.selectSub (0);
    EXPECT_EQ (studio.getCurrentItemId(), "voz-1");
    EXPECT_FALSE (studio.getNameField().isVisible());
    EXPECT_TRUE (studio.getEditButton (0).isVisible());
    EXPECT_FALSE (studio.getDrumEditorButton().isVisible());

    studio.selectMidiPart();
    EXPECT_EQ (studio.getCurrentItemId(), groovanaTrackId);
    EXPECT_FALSE (studio.getEditButton (0).isVisible());
    EXPECT_TRUE (studio.getDrumEditorButton().isVisible());
    EXPECT_TRUE (studio.getRenderButton().isVisible());
    EXPECT_EQ (studio.getLastHeading().getText(), utf8 (u8"EDITAR A BATERIA (MIDI): notas, força e quantizar na grade"));

    // Going back to a recording checks that the buttons switch in this direction as well, and do
    // not just pile up.
    studio.selectSub (1);
    EXPECT_TRUE (studio.getEditButton (0).isVisible());
    EXPECT_FALSE (studio.getRenderButton().isVisible());
}

//==============================================================================
TEST (StudioWindow, KeysSelectionAndEscape)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);

    // 4 ms is too short to count as a selection, so the label says there is none and editing stays
    // disabled.
    studio.setSelection (2.0, 2.004);
    EXPECT_EQ (studio.getSelectionLabel().getText(), utf8 (u8"sem seleção"));
    EXPECT_FALSE (studio.getEditButton (0).isEnabled());

    // The ends may come in either order; they are sorted, and the length is 3.5 - 2.0 = 1.5 s,
    // written with a decimal comma.
    studio.setSelection (3.5, 2.0);
    EXPECT_EQ (studio.getSelectionLabel().getText(), formatTime (2.0) + " a " + formatTime (3.5) + "  (1,50 s)");
    EXPECT_TRUE (studio.getEditButton (0).isEnabled());

    const juce::KeyPress esc (juce::KeyPress::escapeKey);
    // Esc works in two steps: with a selection it only clears it, and the next press finishes.
    // Both presses count as used.
    EXPECT_TRUE (studio.keyPressed (esc));
    EXPECT_FALSE (studio.hasSelection());
    EXPECT_FALSE (studio.isEngineRestored());
    EXPECT_TRUE (studio.keyPressed (esc));
    EXPECT_TRUE (studio.isEngineRestored());
    EXPECT_EQ (rig.changes.size(), 1u);

    auto& again = rig.open (rig.song(), 0, 0);
    EXPECT_TRUE (again.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (rig.engine.isPlaying());
    EXPECT_TRUE (again.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (rig.engine.isPlaying());
    // False tells JUCE that the key was not used, so it can go on to other components.
    EXPECT_FALSE (again.keyPressed (juce::KeyPress (juce::KeyPress::F5Key)));
}

TEST (StudioWindow, KeysGoToTheFocusedTextFields)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song());
    studio.setBounds (0, 0, 1300, 840);
    // The key presses below go in through the native window's peer and on to the focused
    // component, so the studio needs a window of its own here.
    studio.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    studio.setVisible (true);
    auto* peer = studio.getPeer();
    ASSERT_NE (peer, nullptr);

    auto& name = studio.getNameField();
    name.setText ("VOZ", juce::dontSendNotification);
    // The caret goes to the end so that the typed characters are appended to "VOZ".
    name.moveCaretToEnd();
    name.grabKeyboardFocus();

    if (! pumpUntil ([&name]
                     { return name.hasKeyboardFocus (true); }))
        GTEST_SKIP() << "the display gave the window no keyboard focus";

    // The third argument is the typed character, which is what a text field inserts. Space is also
    // the play key, so playback would start if the press got past the field.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    peer->handleKeyPress (juce::KeyPress ('r', {}, 'r'));
    EXPECT_EQ (name.getText(), "VOZ r");
    EXPECT_FALSE (rig.engine.isPlaying());
    EXPECT_FALSE (studio.isRecording());

    auto& bpm = studio.getBpmField();
    bpm.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&bpm]
                            { return bpm.hasKeyboardFocus (true); }));
    // The field refuses the space as text, but it must still keep the press from reaching the
    // studio's play key.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' '));
    EXPECT_FALSE (rig.engine.isPlaying());
    EXPECT_EQ (bpm.getText(), "120"); // the field takes digits, "." and "," only

    // Esc leaves a field to the studio's own handler: it finishes.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (studio.isEngineRestored());
    studio.removeFromDesktop();
}

//==============================================================================
TEST (StudioTempo, TapsEstimateTheTempoAndCommitItAfterAPause)
{
    StudioRig rig;
    double now = 10000.0;
    auto& studio = rig.open (songWithoutAudio (100.0));
    // A clock moved by hand makes the gaps between taps exact and spares the test any real
    // waiting.
    studio.setTapClock ([&now]
                        { return now; });

    studio.tapTempo();
    now += 500.0;
    // Two taps give a single gap, which is not yet enough for an estimate, so the field keeps 100.
    studio.tapTempo();
    EXPECT_EQ (studio.getStatusText(), "Tap: continue batendo no ritmo...");
    EXPECT_EQ (studio.getBpmField().getText(), "100");

    // The third tap gives a second gap of 500 ms, and 60000 / 500 = 120 BPM.
    now += 500.0;
    studio.tapTempo();
    EXPECT_EQ (studio.getStatusText(), "Tap: 120 BPM...");
    EXPECT_EQ (studio.getBpmField().getText(), "120");

    // 1400 ms after the last tap the series is still open and the song keeps 100, though the field
    // shows 120. At 1600 ms the tick commits it.
    now += 1400.0;
    studio.tick();
    EXPECT_DOUBLE_EQ (studio.getSong().bpm, 100.0);

    now += 200.0;
    studio.tick();
    EXPECT_DOUBLE_EQ (studio.getSong().bpm, 120.0);
    EXPECT_DOUBLE_EQ (rig.engine.getBpm(), 120.0);
    EXPECT_DOUBLE_EQ (studio.getTimeline().getBpm(), 120.0);
    ASSERT_FALSE (rig.changes.empty());
    EXPECT_DOUBLE_EQ (rig.changes.back().bpm, 120.0);

    // Ten taps 400 ms apart after a pause of 2.5 s: a new series, the last eight count.
    now += 2500.0;
    studio.tapTempo();
    EXPECT_EQ (studio.getStatusText(), "Tap: continue batendo no ritmo...");

    // The gaps are 1000, 1000 and then seven of 400 ms. The last eight taps span just those seven,
    // and 60000 / 400 = 150. Averaging over all ten taps would give 4800 / 9 = 533 ms, or 112.5
    // BPM.
    for (int i = 0; i < 9; ++i)
    {
        now += (i < 2 ? 1000.0 : 400.0);
        studio.tapTempo();
    }

    EXPECT_EQ (studio.getBpmField().getText(), "150");
}

TEST (StudioTempo, TheBpmFieldAndTheMeterBox)
{
    StudioRig rig;
    auto& studio = rig.open (songWithoutAudio (100.0));
    auto& field = studio.getBpmField();

    // The text is set without a notification, so the commit is the direct call below. A value
    // outside the limits changes nothing in the song, and the field returns to the song's tempo.
    field.setText ("500", juce::dontSendNotification);
    studio.commitTempoFields();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Andamento");
    EXPECT_EQ (alert.message, "Informe um BPM entre 20 e 400.");
    closeAllAlerts();
    EXPECT_EQ (field.getText(), "100");
    EXPECT_DOUBLE_EQ (studio.getSong().bpm, 100.0);

    // A decimal comma is accepted. The field then shows a point and two decimals, while a whole
    // tempo such as 100 shows none.
    field.setText ("98,5", juce::dontSendNotification);
    studio.commitTempoFields();
    EXPECT_DOUBLE_EQ (studio.getSong().bpm, 98.5);
    EXPECT_EQ (field.getText(), "98.50");

    // Id 5 is 6/8: the choice sets the number of beats and their unit together.
    studio.getMeterBox().setSelectedId (5, juce::sendNotificationSync);
    EXPECT_EQ (studio.getSong().beatsPerBar, 6);
    EXPECT_EQ (studio.getSong().beatUnit, 8);
    EXPECT_EQ (rig.engine.getBeatsPerBar(), 6);
}

TEST (StudioTempo, ChangingTheMeterOfASongWithAudioAsksFirst)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song());
    ASSERT_TRUE (studio.hasRecordedAudio());
    auto& meter = studio.getMeterBox();

    // The refusal has to come first. It puts the box back to 4/4, so choosing id 5 again is a
    // change and notifies; after an acceptance the box would already hold 5 and no question would
    // come.
    for (auto [answer, expected] : { std::pair<const char*, int> { "Manter 120 BPM", 4 }, { "Mudar mesmo assim", 6 } })
    {
        meter.setSelectedId (5, juce::sendNotificationSync);
        const auto alert = waitForAlert();
        EXPECT_EQ (alert.title, "Mudar o andamento?");
        EXPECT_TRUE (alert.message.startsWith (utf8 (u8"Esta música já tem áudio gravado ou importado.")));
        EXPECT_TRUE (alert.message.contains ("passam para 120 BPM  6/8")) << alert.message;

        // Commits meanwhile are ignored.
        studio.commitTempoFields();
        ASSERT_TRUE (answerAlert (answer));
        EXPECT_EQ (studio.getSong().beatsPerBar, expected) << answer;
        EXPECT_EQ (meter.getText(), expected == 4 ? "4/4" : "6/8");
    }

    // A file path that does not exist is no recorded audio.
    auto song = rig.song();
    // One path names a missing file and the other a folder that does exist; neither may count as
    // audio.
    song.tracks[0].subs[0].file = rig.files.getChildFile ("nada.wav").getFullPathName();
    song.tracks[0].subs[1].file = rig.files.getFullPathName();
    EXPECT_FALSE (rig.open (song).hasRecordedAudio());
}

TEST (StudioTempo, SnapToBar)
{
    StudioRig rig;
    auto& studio = rig.open (songWithoutAudio (120.0));

    struct Case
    {
        bool snap;
        double t, expected;
    };

    // At 120 BPM a 4/4 bar lasts 2 s. Snapping goes down to the start of the bar, not to the
    // nearest one: 5.9 gives 4.0. 6.0 is already on a bar and has to stay, where a small rounding
    // error could drop it to 4.0.
    for (auto c : { Case { true, 5.9, 4.0 }, Case { true, 6.0, 6.0 }, Case { true, 0.3, 0.0 }, Case { false, 5.9, 5.9 }, Case { false, 6.0, 6.0 } })
    {
        // snapToBar reads the toggle when it is called, so no notification is needed.
        studio.getSnapToggle().setToggleState (c.snap, juce::dontSendNotification);
        EXPECT_NEAR (studio.snapToBar (c.t), c.expected, 1e-9) << c.t << (c.snap ? " snap" : "");
    }

    EXPECT_DOUBLE_EQ (studio.barLength(), 2.0);
}

//==============================================================================
TEST (StudioWindow, SnapshotsAtNominalAndSmallestSize)
{
    StudioRig rig;
    auto& studio = rig.open (rig.song(), 0, 0);
    studio.setSelection (1.0, 3.0);
    // The peaks load in the background; the pictures wait for them so that the recording strip is
    // not drawn empty.
    pumpUntil ([&studio]
               { return studio.getTimeline().getRecordingPeaks() != nullptr; });

    for (auto size : { juce::Point<int> { 1300, 840 }, juce::Point<int> { 1100, 640 } })
    {
        // The new size lays out the children, and the tick then refreshes what they show before
        // the picture is taken.
        studio.setSize (size.x, size.y);
        studio.tick();
        const auto image = snapshot (studio);
        savePng (image, "studio-window-" + juce::String (size.x) + "x" + juce::String (size.y));

        // Nothing falls outside the window or under the versions area.
        for (auto* child : studio.getChildren())
        {
            // Hidden controls are not held to the layout, so just the visible ones are checked.
            if (child->isVisible())
            {
                EXPECT_TRUE (studio.getLocalBounds().contains (child->getBounds())) << size.x << " " << child->getBounds().toString();
            }
        }

        EXPECT_GT (studio.getTimeline().getHeight(), 150);
        EXPECT_LT (studio.getTimeline().getBottom(), studio.getVersionsList().getY());
        EXPECT_LE (studio.getEditButton (RecordStudio::numEditButtons - 1).getRight(), studio.getUndoButton().getX());
        // 20 px stay free at the right edge: at the smallest width the button has to end by 1080.
        EXPECT_LE (studio.getRedoButton().getRight(), size.x - 20);
    }
}

} // namespace tra::test
