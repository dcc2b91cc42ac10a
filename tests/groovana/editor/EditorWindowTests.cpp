// The editor window: note labels, layout at the nominal and the smallest size, in the plug-in and
// in the standalone program, section switching, keys, the shared look and feel and its release.
#include "EditorTestSupport.h"

#include "groovana/editor/GroovanaLookAndFeel.h"

using namespace groovana;
using namespace groovana::test;

// The octave is the note divided by 12, less 2, so middle C (60) reads C3: 60 / 12 = 5, and 5 - 2
// = 3. In the same way 49 is 4 * 12 + 1, which gives C# in octave 2. Outside 0 to 127 the number
// stays and the brackets are empty, so the label still shows what arrived.
TEST (GroovanaEditorNoteLabel, NumberAndSharpNameWithOctave)
{
    const std::pair<int, const char*> cases[] = {
        { 38, "38 (D1)" },
        { 62, "62 (D3)" },
        { 0, "0 (C-2)" },
        { 127, "127 (G8)" },
        { 60, "60 (C3)" },
        { 49, "49 (C#2)" },
        { 128, "128 ()" },
        { -1, "-1 ()" },
    };

    for (const auto& [note, text] : cases)
        EXPECT_EQ (midiNoteLabel (note), text) << note;
}

TEST (GroovanaEditorPadGrid, RowsOfAtMostFiveInCellsAsSquareAsTheAreaAllows)
{
    // The pad area of the 1240 x 780 window. Twelve pads fill it exactly with 4 columns of 305
    // (1220) and 3 rows of 126 (378).
    const juce::Rectangle<int> area (10, 116, 1220, 378);

    const auto twelve = padGridCells (12, area);
    ASSERT_EQ (twelve.size(), 12u);
    EXPECT_EQ (twelve[0], juce::Rectangle<int> (10, 116, 305, 126));
    EXPECT_EQ (twelve[3], juce::Rectangle<int> (10 + 3 * 305, 116, 305, 126));
    // Cells run row by row from the top left: index 3 ends the first row, and index 11 is column 3
    // of row 2, the last one.
    EXPECT_EQ (twelve[11], juce::Rectangle<int> (10 + 3 * 305, 116 + 2 * 126, 305, 126));

    const auto five = padGridCells (5, area);
    ASSERT_EQ (five.size(), 5u);
    // Five pads share one row of 1220 / 5 = 244 each. The height stops at the width, 244, although
    // 378 is available, so a lone row is not stretched downwards.
    EXPECT_EQ (five[4], juce::Rectangle<int> (10 + 4 * 244, 116, 244, 244));

    EXPECT_TRUE (padGridCells (0, area).empty());
    // With an empty area the result still holds cells, so a caller may index it by pad without
    // checking the size of the window first.
    EXPECT_TRUE (padGridCells (12, {}).front().isEmpty()); // no room: empty tiles, no failure
}

//==============================================================================
using GroovanaEditorWindow = EditorFixture;

TEST_F (GroovanaEditorWindow, NominalLayoutPlacesTwelvePadsAndThePadEditor)
{
    AssertionGuard assertions;
    MainComponent editor (*processor);

    EXPECT_EQ (editor.getWidth(), 1240);
    EXPECT_EQ (editor.getHeight(), 780);

    const auto kitPads = piecesInGroup (PieceGroup::kit);
    ASSERT_EQ (kitPads.size(), 12u);
    // These are the cells of the padGridCells test seen through the real window: the last pad sits
    // at 10 + 3 * 305 = 925 and 116 + 2 * 126 = 368. A change to the header height or margins
    // moves both sets of numbers.
    EXPECT_EQ (editor.getPad (kitPads[0]).getBounds(), juce::Rectangle<int> (10, 116, 305, 126));
    EXPECT_EQ (editor.getPad (kitPads[11]).getBounds(), juce::Rectangle<int> (925, 368, 305, 126));
    // The pad area ends at 116 + 378 = 494 and the pad editor starts 10 below it. The loop panel,
    // from 110 to 750, lies over both, so the two views must not be visible together.
    EXPECT_EQ (editor.getPadEditor().getBounds(), juce::Rectangle<int> (10, 504, 1220, 242));
    EXPECT_EQ (editor.getEmptyLabel().getBounds(), juce::Rectangle<int> (10, 116, 1220, 378));
    EXPECT_EQ (editor.getLoopPanel().getBounds(), juce::Rectangle<int> (0, 110, 1240, 640));

    // The window holds a component for the pads of the other sections too; a section is shown by
    // visibility, not by creating and deleting tiles.
    for (int pad = 0; pad < numPieces; ++pad)
        EXPECT_EQ (editor.getPad (pad).isVisible(), groupOfPad (pad) == PieceGroup::kit) << pad;

    EXPECT_FALSE (editor.getEmptyLabel().isVisible());
    EXPECT_TRUE (editor.getHiHatButton().isVisible());
    EXPECT_FALSE (editor.getCategoryBox().isVisible());
    EXPECT_EQ (editor.getInstrumentButton().getButtonText(), juce::String::fromUTF8 (u8"Bateria  \u25be"));
    EXPECT_EQ (editor.getLastNoteLabel().getText(), juce::String::fromUTF8 (u8"Última nota: -"));
    // No sample rate or block size has been set on this processor yet, so the status is the format
    // name alone. StatusTextsOfThePlugIn checks the longer text.
    EXPECT_EQ (editor.getAudioStatusLabel().getText(), "VST3");

    savePng (snapshot (editor), "groovana-editor-1240x780");
}

TEST (GroovanaEditorEmptySection, TheNoticeTakesABandAboveThePadsAndCoversNoTile)
{
    ignoreXErrors();
    AssertionGuard assertions;
    // Declared before the processor, so the temporary home is in place when the processor is built
    // and goes away after it.
    TempHome home; // no audio: every section is without sound
    GroovanaProcessor processor;
    EditorFixture::waitForKit (processor);
    MainComponent editor (processor);
    auto& notice = editor.getEmptyLabel();

    for (const auto& [width, height] : { std::pair { 1240, 780 }, std::pair { 1100, 700 } })
    {
        editor.setSize (width, height);

        for (const int section : { PieceGroup::kit, PieceGroup::percussion, PieceGroup::effects })
        {
            SCOPED_TRACE (juce::String (width) + "x" + juce::String (height) + ", section " + juce::String (section));
            // The Session's change message needs a running message loop, and none is pumped here.
            // refreshFromSession brings the editor up to date at once, so the checks below see the
            // new section.
            processor.getSession().setSection (section);
            editor.refreshFromSession();
            ASSERT_TRUE (notice.isVisible());
            EXPECT_TRUE (notice.getText().startsWith ("Nenhum")) << notice.getText();

            // Its lines fit its band, and the band lies above every tile of the section.
            const auto lines = juce::StringArray::fromLines (notice.getText()).size();
            // The text is split at its line breaks, so a notice of two lines needs a band at least
            // twice the font height. Otherwise its last line would be cut.
            EXPECT_GE ((float) notice.getHeight(), (float) lines * notice.getFont().getHeight()) << notice.getText();
            int tiles = 0;

            for (int pad = 0; pad < numPieces; ++pad)
                if (auto& tile = editor.getPad (pad); tile.isVisible())
                {
                    ++tiles;
                    EXPECT_FALSE (tile.getBounds().intersects (notice.getBounds())) << pad << ": " << tile.getBounds().toString() << " under " << notice.getBounds().toString();
                    EXPECT_GE (tile.getHeight(), 60) << pad;
                }

            // Without this count the loop above would also pass when no tile is visible at all. It
            // also fixes the number of pads at twelve for the three sections.
            EXPECT_EQ (tiles, 12);
        }
    }

    // Goes back to the kit and the nominal size, because the bounds checked at the end of the test
    // belong to that section and that size.
    processor.getSession().setSection (PieceGroup::kit);
    editor.refreshFromSession();
    editor.setSize (1240, 780);
    savePng (snapshot (editor), "groovana-editor-without-audio");

    // Once the section has sound, the pads take the whole area again.
    home.writeKit ("Groovana 1");
    // The kit was written after the processor had looked for kits, so it has to look again. The
    // load goes on after the call returns, hence the wait before the editor is refreshed.
    processor.getSession().rescanAndReload();
    EditorFixture::waitForKit (processor);
    editor.refreshFromSession();
    EXPECT_FALSE (notice.isVisible());
    EXPECT_EQ (editor.getPad (piecesInGroup (PieceGroup::kit).front()).getBounds(), juce::Rectangle<int> (10, 116, 305, 126));
}

TEST_F (GroovanaEditorWindow, KitBoxAtTheSmallestWidthInPlugInAndStandalone)
{
    AssertionGuard assertions;
    {
        // The inner scope closes the plug-in's editor before the standalone one is made, so the
        // two widths come from separate windows of the same size.
        MainComponent editor (*processor);
        editor.setSize (1100, 700);
        EXPECT_FALSE (editor.getAudioMidiButton().isVisible());
        EXPECT_EQ (editor.getKitBox().getWidth(), 156);
        savePng (snapshot (editor), "groovana-editor-1100x700");
    }

    ScopedStandalone standalone;
    MainComponent editor (*standalone.processor);
    editor.setSize (1100, 700);
    EXPECT_TRUE (editor.getAudioMidiButton().isVisible());
    EXPECT_EQ (editor.getAudioMidiButton().getWidth(), 120);
    // The kit box gives up the room for the audio and MIDI button: 156 in the plug-in, 20 here,
    // where the button takes 120. Any wider header item in the standalone program has to fit into
    // what is left at 1100.
    EXPECT_EQ (editor.getKitBox().getWidth(), 20);
    EXPECT_EQ (editor.getAudioStatusLabel().getText(), juce::String::fromUTF8 (u8"Áudio: nenhum dispositivo de saída"));
    EXPECT_EQ (editor.getMidiStatusLabel().getText(), "MIDI: nenhum dispositivo conectado");
}

TEST_F (GroovanaEditorWindow, SectionsAndTheLoopTabSwitchTheViews)
{
    AssertionGuard assertions;
    MainComponent editor (*processor);
    auto& session = processor->getSession();

    // triggerClick posts the click to the message queue instead of running it, so the loop has to
    // be pumped before the tab can change.
    editor.getLoopButton().triggerClick();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return editor.isLoopTabShown(); }));
    EXPECT_TRUE (editor.getLoopPanel().isVisible());
    EXPECT_FALSE (editor.getPadEditor().isVisible());
    EXPECT_FALSE (editor.getHiHatButton().isVisible());
    EXPECT_TRUE (editor.getLoopButton().getToggleState());
    EXPECT_FALSE (editor.getInstrumentButton().getToggleState());
    for (int pad = 0; pad < numPieces; ++pad)
        EXPECT_FALSE (editor.getPad (pad).isVisible());

    // The current section from the menu leaves the loop tab without touching the Session.
    editor.handleInstrumentMenu (1);
    EXPECT_FALSE (editor.isLoopTabShown());
    EXPECT_TRUE (editor.getPadEditor().isVisible());
    EXPECT_EQ (session.getSection(), PieceGroup::kit);

    // Another section goes through the Session; its change message switches the view.
    editor.handleInstrumentMenu (2);
    // The category box was hidden in the kit section, so its appearance marks the moment the
    // change message has been handled.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return editor.getCategoryBox().isVisible(); }));
    EXPECT_EQ (session.getSection(), PieceGroup::percussion);
    EXPECT_EQ (processor->getEngine().section.load(), PieceGroup::percussion);
    EXPECT_FALSE (editor.getHiHatButton().isVisible());
    // The selection has to move along with the section; otherwise the pad editor would go on
    // editing a pad that is no longer on screen.
    EXPECT_EQ (groupOfPad (editor.getSelectedPad()), PieceGroup::percussion);
    for (int pad = 0; pad < numPieces; ++pad)
        EXPECT_EQ (editor.getPad (pad).isVisible(), groupOfPad (pad) == PieceGroup::percussion) << pad;

    // A further change message with the same section does not switch again.
    const int switches = editor.getShowSectionCount();
    session.sendSynchronousChangeMessage();
    EXPECT_EQ (editor.getShowSectionCount(), switches);

    editor.handleInstrumentMenu (0); // dismissed
    EXPECT_EQ (session.getSection(), PieceGroup::percussion);
}

TEST_F (GroovanaEditorWindow, SpacePlaysTheSelectedPartWhenStoppedAndStopsOtherwise)
{
    AssertionGuard assertions;
    auto& loops = processor->getLoopSession();
    auto& engine = processor->getEngine();
    ASSERT_TRUE (loops.createLoop ("Rock", "Teste"));
    // Part 1 gets the hits and is selected, so the check of currentPart below tells which part
    // space has started.
    loops.setPartHits (1, { { 0.0, 0, 100 }, { 1.0, 1, 100 } });
    loops.selectPart (1);

    processor->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // Plays the host's role for one block of 512 samples, about 10.7 ms at 48 kHz. The test runs
    // one after each command and before it reads playState, which gives the engine its turn to
    // take the command up.
    const auto block = [&]
    { buffer.clear(); midi.clear(); processor->processBlock (buffer, midi); };
    block();

    MainComponent editor (*processor);
    const juce::KeyPress space (juce::KeyPress::spaceKey);

    // Space means start or stop depending on this state, so the first press proves a start only if
    // the engine is stopped here.
    ASSERT_EQ (engine.playState.load(), DrumEngine::stateStopped);
    EXPECT_TRUE (editor.keyPressed (space));
    block();
    EXPECT_EQ (engine.playState.load(), DrumEngine::statePlaying);
    EXPECT_EQ (engine.currentPart.load(), 1);

    EXPECT_TRUE (editor.keyPressed (space));
    block();
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);

    // During a recording's count-in (phase 1) space stops too.
    engine.postRecord (1);
    block();
    // One block is far shorter than a count-in, so the engine must still be counting. If it were
    // not, the press below would test another state.
    ASSERT_EQ (engine.playState.load(), DrumEngine::stateCountIn);
    EXPECT_TRUE (editor.keyPressed (space));
    block();
    EXPECT_EQ (engine.playState.load(), DrumEngine::stateStopped);
    // Stopping in the count-in has to drop the recording as well, not just the transport.
    EXPECT_FALSE (engine.recording.load());
}

TEST_F (GroovanaEditorWindow, DigitKeysPreviewTheSectionsPadsAlsoOnTheLoopTab)
{
    AssertionGuard assertions;
    MainComponent editor (*processor);
    auto& engine = processor->getEngine();
    const auto kitPads = piecesInGroup (PieceGroup::kit);

    for (const bool loopTab : { false, true })
    {
        editor.setLoopTabShown (loopTab);
        // Keys 1 to 9 stand for the first nine pads and 0 for the tenth, so '0' reaches index 9
        // and '1' index 0.
        const int tenth = kitPads[9], first = kitPads[0];
        // The counters keep rising over both rounds of the loop, so each round compares with a
        // value read just before the key. No block is processed in this test: the count changes
        // within keyPressed itself.
        const int before = engine.pads[(size_t) tenth].triggerCount.load();

        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('0', {}, '0')));
        EXPECT_EQ (engine.pads[(size_t) tenth].triggerCount.load(), before + 1);
        EXPECT_FLOAT_EQ (engine.pads[(size_t) tenth].lastVelocity.load(), 110.0f / 127.0f);

        const int firstBefore = engine.pads[(size_t) first].triggerCount.load();
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('1', {}, '1')));
        EXPECT_EQ (engine.pads[(size_t) first].triggerCount.load(), firstBefore + 1);
    }

    // False tells JUCE that the key was not used, so it can go on to other handlers.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('x', {}, 'x')));
}

TEST_F (GroovanaEditorWindow, LastNoteLabelFollowsTheEngineCounter)
{
    AssertionGuard assertions;
    MainComponent editor (*processor);
    auto& engine = processor->getEngine();

    // Note and velocity are stored before the counter goes up, because the counter announces them.
    // The direct call of timerCallback stands in for the timer, so the test waits for nothing.
    engine.lastNote.store (38);
    engine.lastNoteVelocity.store (100);
    engine.velocityCount.fetch_add (1);
    editor.timerCallback();

    EXPECT_EQ (editor.getLastNoteLabel().getText(), juce::String::fromUTF8 (u8"Última nota: 38 (D1)   velocity 100"));
}

TEST_F (GroovanaEditorWindow, StatusTextsOfThePlugIn)
{
    AssertionGuard assertions;
    MainComponent editor (*processor);

    // Sets the rate and block size on the JUCE processor without preparing it to play, which is
    // enough for the status text.
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    editor.refreshAudioStatus();
    EXPECT_EQ (editor.getAudioStatusLabel().getText(), juce::String::fromUTF8 (u8"VST3  \u00b7  48.0 kHz  \u00b7  bloco 512"));
    EXPECT_EQ (editor.getMidiStatusLabel().getText(), "MIDI: pela faixa do programa"); // a host the framework does not know

    auto& engine = processor->getEngine();
    // Enabled, closed, caption and colour. The first row is closed but switched off: being off
    // takes precedence in the caption. The accent colour marks the open pedal alone.
    const std::tuple<bool, bool, const char*, juce::uint32> pedal[] = {
        { false, true, "Pedal do chimbal: desligado", 0xffe8ecf1 },
        { true, false, "Pedal do chimbal: ABERTO", 0xffff7a1a },
        { true, true, "Pedal do chimbal: fechado", 0xffe8ecf1 },
    };
    for (const auto& [enabled, closed, caption, colour] : pedal)
    {
        engine.pedalEnabled.store (enabled);
        engine.pedalClosed.store (closed);
        editor.timerCallback();
        EXPECT_EQ (editor.getHiHatButton().getButtonText(), caption);
        EXPECT_EQ (editor.getHiHatButton().findColour (juce::TextButton::textColourOffId).getARGB(), colour);
    }
}

//==============================================================================
TEST_F (GroovanaEditorWindow, EditorsShareOneLookAndFeelAndTheLastOneReleasesIt)
{
    AssertionGuard assertions;
    // A weak pointer watches the shared instance without keeping it alive; a shared one here would
    // hide whether the last editor lets go of it.
    std::weak_ptr<GroovanaLookAndFeel> shared;
    {
        auto first = std::make_unique<MainComponent> (*processor);
        auto second = std::make_unique<MainComponent> (*processor);
        shared = first->getSharedLookAndFeel();

        EXPECT_EQ (first->getSharedLookAndFeel(), second->getSharedLookAndFeel());
        EXPECT_EQ (&first->getLookAndFeel(), shared.lock().get());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared.lock().get());
        EXPECT_EQ (MainComponent::getNumLiveEditors(), 2);

        // Closing one of two editors must leave the instance in place, both as JUCE's default and
        // in the editor that stays open.
        first.reset();
        EXPECT_FALSE (shared.expired());
        EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared.lock().get());
        EXPECT_EQ (&second->getLookAndFeel(), shared.lock().get());

        // Closing the last one while it is on the desktop, as a host's window is.
        second->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        second->setVisible (true);
    }

    EXPECT_TRUE (shared.expired());
    EXPECT_EQ (MainComponent::getNumLiveEditors(), 0);
    // JUCE asserts when a look and feel is deleted while something still uses it, so the default
    // has to be set to another one before the last editor releases the shared instance.
    EXPECT_EQ (dynamic_cast<GroovanaLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    // A new editor later gets a new instance.
    MainComponent again (*processor);
    EXPECT_NE (again.getSharedLookAndFeel(), nullptr);
}

TEST (GroovanaLevelMeter, ScaleAndColours)
{
    // Level, expected colour and filled share of the width. The scale follows decibels: 0.1 is -20
    // dB and fills 0.58 of the bar, not a tenth. The change from red to the accent lies between
    // the second and third rows.
    const std::tuple<float, juce::uint32, float> cases[] = {
        { 1.0f, 0xffe5484d, 1.0f },   // 0 dB: full, red
        { 0.95f, 0xffe5484d, 0.99f }, // about -0.45 dB: red
        { 0.94f, 0xffff7a1a, 0.98f }, // about -0.54 dB: the accent
        { 0.1f, 0xff3ddc97, 0.58f },  // -20 dB: green
        { 2.0f, 0xffe5484d, 1.0f },   // above full scale stays full
    };

    for (const auto& [level, colour, fraction] : cases)
    {
        LevelMeter meter;
        meter.setSize (100, 20);
        meter.setLevel (level);
        const auto image = snapshot (meter);
        const int filled = juce::roundToInt (fraction * 100.0f);
        // Looks 3 pixels inside the expected edge, which leaves room for rounding: a fill of 58 is
        // read at 55. A full bar is read at 97.
        EXPECT_EQ (image.getPixelAt (juce::jlimit (0, 99, filled - 3), 10).getARGB(), colour) << level;
        // Past the edge the background must show. Reading at filled + 3 stays inside the 100 pixel
        // image only below 97, so of these cases just the -20 dB one is checked, at 61.
        if (filled < 97)
        {
            EXPECT_EQ (image.getPixelAt (filled + 3, 10).getARGB(), 0xff2e343eu) << level;
        }
    }
}

TEST_F (GroovanaEditorWindow, ClosingTheWindowClosesItsToolWindows)
{
    // Declared outside the editor's scope. A SafePointer turns null when its component is deleted,
    // so it can tell afterwards whether the window went with the editor.
    juce::Component::SafePointer<juce::Component> hiHat;
    {
        MainComponent editor (*processor);
        editor.openHiHatWindow();
        tra::test::pumpFor (50);
        hiHat = editor.getHiHatWindow();
        ASSERT_NE (hiHat, nullptr);
    }
    EXPECT_EQ (hiHat, nullptr);
}

TEST_F (GroovanaEditorWindow, AudioStatusWhileAKitLoads)
{
    MainComponent editor (*processor);
    processor->getSession().rescanAndReload();
    // rescanAndReload returns while the load is still running. The status is read in that state,
    // so this must hold before the text is checked.
    ASSERT_TRUE (processor->getSession().isLoading());
    editor.refreshAudioStatus();
    EXPECT_EQ (editor.getAudioStatusLabel().getText(), "Carregando kit...");
    EXPECT_EQ (editor.getAudioStatusLabel().findColour (juce::Label::textColourId).getARGB(), 0xff8a93a0u);
    // Lets the load finish before the fixture is taken down.
    waitForKit (*processor);
}

TEST (GroovanaEditorStandaloneStatus, DeviceTypeRateAndLatencyWithTheWarningAbove12ms)
{
    ignoreXErrors();
    TempHome home;
    ScopedStandalone standalone;
    EditorFixture::waitForKit (*standalone.processor);

    // 512 + 64 samples at 48 kHz is exactly 12.0 ms; 512 + 69 is 12.1 ms.
    const std::tuple<int, const char*, juce::uint32> cases[] = {
        { 64, u8"Teste  \u00b7  48.0 kHz  \u00b7  latência ~12.0 ms", 0xff8a93a0 },
        { 69, u8"Teste  \u00b7  48.0 kHz  \u00b7  latência ~12.1 ms", 0xfff7c548 },
    };
    for (const auto& [latency, text, colour] : cases)
    {
        auto& manager = standalone.deviceManager;
        manager.closeAudioDevice();
        // Removes the machine's own device types, and in the second round the one from the first,
        // so that the test type is the only one the manager can pick.
        while (manager.getAvailableDeviceTypes().size() > 0)
            manager.removeAudioDeviceType (manager.getAvailableDeviceTypes().getFirst());
        manager.addAudioDeviceType (std::make_unique<LatencyDeviceType> ("Teste", 512, latency));
        ASSERT_EQ (manager.initialiseWithDefaultDevices (0, 2), juce::String());
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);

        // Created after the device is open: the editor reads the status while it is being built,
        // and nothing here refreshes it later. The warning colour starts above 12.0 ms, so exactly
        // 12.0 keeps the normal grey.
        MainComponent editor (*standalone.processor);
        EXPECT_EQ (editor.getAudioStatusLabel().getText(), juce::String::fromUTF8 (text));
        EXPECT_EQ (editor.getAudioStatusLabel().findColour (juce::Label::textColourId).getARGB(), colour);
        manager.closeAudioDevice();
    }
}
