// Pad tiles, the pad editor, MIDI learn of note and choke note, and the selected pad's sample
// folders and lists (files made with sox in a private audio folder).
#include "EditorTestSupport.h"

#include "groovana/editor/PadUtilities.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// Used as the index into the engine's pads and as the pad argument of the editor and session calls
// in these tests.
const int bumbo = pieceIndexForId ("bumbo");
const int caixa = pieceIndexForId ("caixa");

// Needed for texts with accents or symbols: juce::String's const char* constructor is meant for
// ASCII, so UTF-8 bytes have to be converted explicitly.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

/** A short tone made by sox, the independent tool. */
void soxTone (const juce::File& file, double seconds = 0.05)
{
    // sox writes the file but does not create missing folders, so they are made first.
    file.getParentDirectory().createDirectory();
    int rc = -1;
    // Writes a mono 440 Hz sine at 44.1 kHz. rc starts at -1, so a run that never sets it fails
    // the assertion below as well. That assertion leaves only this helper, not the test that
    // called it.
    tra::test::runTool ({ "sox", "-n", "-r", "44100", "-c", "1", file.getFullPathName(), "synth", juce::String (seconds), "sine", "440" }, &rc);
    ASSERT_EQ (rc, 0) << file.getFullPathName();
}

void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // Builds a press and hands it straight to mouseDown, so neither a window nor the real mouse is
    // involved, and no mouseUp follows.
    const juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    // Halfway across and 10 pixels above the bottom edge, well away from the tile's solo and mute
    // buttons, which sit at its top right.
    const juce::Point<float> at ((float) c.getWidth() / 2.0f, (float) c.getHeight() - 10.0f);
    const juce::MouseEvent event (source, at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    c.mouseDown (event);
}

// Runs the whole MainComponent on the fixture's processor. Tests act through the editor or its pad
// editor and check the engine's channels, which both of them read and write.
struct GroovanaPads : public EditorFixture
{
    GroovanaPads() { editor = std::make_unique<MainComponent> (*processor); }

    DrumEngine& engine() { return processor->getEngine(); }
    Session& session() { return processor->getSession(); }
    PadEditor& padEditor() { return editor->getPadEditor(); }

    /** A note-on that the engine takes from MIDI input, as a controller would send it. */
    void midi (const juce::MidiMessage& m) { engine().handleMidi (m); }

    // Rescans first, so kits created by the test are known, then selects by name. Loading happens
    // in the background, so it waits until the new selection is in place and loading has ended. An
    // unknown name selects nothing and ends in the timeout's assertion.
    void selectKit (const juce::String& name)
    {
        session().rescanFolders();
        const auto& kits = session().getKits();
        for (int i = 0; i < (int) kits.size(); ++i)
            if (kits[(size_t) i].name == name)
                session().selectKit (i);
        ASSERT_TRUE (tra::test::pumpUntil ([&]
                                           { return session().getCurrentSelection().kitName == name && ! session().isLoading(); }));
        // Gives the editor time to react to the loaded kit before the test looks at it.
        tra::test::pumpFor (20);
    }

    std::unique_ptr<MainComponent> editor;
};
} // namespace

//==============================================================================
TEST (GroovanaPadEditorTexts, KnobValueTexts)
{
    // Pan is shown in whole percent, so 0.004 rounds to nothing and reads "Centro". The decay
    // texts fit 30 ms times 100 to the power of the position: 0.76 gives 993 ms, 0.77 gives 1.04 s
    // and 0.998 gives 2.97 s. From 0.999 on the sound is left natural. Dynamics below 0.05 read
    // "Fixa".
    const std::tuple<juce::String (*) (double), double, const char*> cases[] = {
        { &PadKnobText::pan, -0.5, "E 50" },
        { &PadKnobText::pan, 0.25, "D 25" },
        { &PadKnobText::pan, 0.004, "Centro" },
        { &PadKnobText::decay, 1.0, "Natural" },
        { &PadKnobText::decay, 0.999, "Natural" },
        { &PadKnobText::decay, 0.998, "2.97 s" },
        { &PadKnobText::decay, 0.77, "1.04 s" },
        { &PadKnobText::decay, 0.76, "993 ms" },
        { &PadKnobText::decay, 0.0, "30 ms" },
        { &PadKnobText::dynamics, 0.04, "Fixa" },
        { &PadKnobText::dynamics, 0.05, "0.05" },
        { &PadKnobText::volume, 3.0, "+3.0 dB" },
        { &PadKnobText::volume, -12.5, "-12.5 dB" },
        { &PadKnobText::volume, 0.0, "0.0 dB" },
        { &PadKnobText::pitch, 2.5, "+2.5 st" },
    };

    for (const auto& [text, value, expected] : cases)
        EXPECT_EQ (text (value), expected) << value;
}

TEST_F (GroovanaPads, PadEditorShowsAndEditsTheSelectedPad)
{
    AssertionGuard assertions;
    editor->selectPad (bumbo);
    EXPECT_EQ (padEditor().getTitle(), u (u8"Bateria  \u00b7  PAD 1  \u00b7  Bumbo"));
    // The knob is skewed: the middle of its travel is -12 dB, which leaves more travel for the
    // upper part of the range.
    EXPECT_NEAR (padEditor().getKnob (PadEditor::volumeKnob).proportionOfLengthToValue (0.5), -12.0, 0.05);
    EXPECT_EQ (padEditor().getKnob (PadEditor::volumeKnob).getTextFromValue (0.0), "0.0 dB");

    int changes = 0;
    // Replaces the handler with a counter, so from here on the test sees exactly how often the pad
    // editor reports an edit.
    padEditor().onChange = [&]
    { ++changes; };
    auto& channel = engine().pads[(size_t) bumbo];

    // 127 is the highest MIDI note. The button must not step past it, yet the click still counts
    // as one change.
    channel.note.store (127);
    padEditor().getNoteUpButton().triggerClick();
    tra::test::pumpFor (10);
    EXPECT_EQ (channel.note.load(), 127);
    EXPECT_EQ (changes, 1);

    channel.chokeNote.store (49);
    // The channel was written directly, behind the pad editor's back, so the button's text has to
    // be refreshed by hand.
    padEditor().updateChokeButton();
    EXPECT_EQ (padEditor().getChokeButton().getButtonText(), "Abafar: nota 49 (C#2)");
    EXPECT_TRUE (padEditor().getChokeClearButton().isEnabled());
    padEditor().getChokeClearButton().triggerClick();
    tra::test::pumpFor (10);
    EXPECT_EQ (channel.chokeNote.load(), -1);
    EXPECT_FALSE (padEditor().getChokeClearButton().isEnabled());

    // The synchronous notification writes the pan into the channel before the next line reads it.
    padEditor().getKnob (PadEditor::panKnob).setValue (-0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (channel.pan.load(), -0.5f);

    // Showing another pad writes nothing into it.
    const int before = changes;
    // The value is put into the channel before the pad is shown. If selecting it moved the knobs
    // with notification, the previous pad's -0.5 could land here and the change count would rise.
    engine().pads[(size_t) caixa].pan.store (0.25f);
    editor->selectPad (caixa);
    EXPECT_EQ (changes, before);
    EXPECT_FLOAT_EQ (engine().pads[(size_t) caixa].pan.load(), 0.25f);
    EXPECT_EQ (padEditor().getKnob (PadEditor::panKnob).getTextFromValue (padEditor().getKnob (PadEditor::panKnob).getValue()), "D 25");
}

TEST_F (GroovanaPads, PadEditorGeometryAtTheDefaultSize)
{
    auto& pe = padEditor();
    // Every position below holds only at this size, so a different default stops the test here
    // instead of failing line by line.
    ASSERT_EQ (pe.getBounds().getWidth(), 1220);
    ASSERT_EQ (pe.getBounds().getHeight(), 242);

    EXPECT_EQ (pe.getKnob (PadEditor::volumeKnob).getBounds(), juce::Rectangle<int> (30, 74, 102, 152));
    // Knobs stand 110 pixels apart, so the fifth one starts at 30 + 440 = 470.
    EXPECT_EQ (pe.getKnob (PadEditor::dynamicsKnob).getX(), 30 + 4 * 110);
    EXPECT_EQ (pe.getLearnButton().getBounds(), juce::Rectangle<int> (608, 126, 230, 34));
    EXPECT_EQ (pe.getSampleBox().getBounds().getWidth(), 240);
    EXPECT_EQ (pe.getFolderBox().getRight(), 870 + 324);
    // The sample column is 324 wide from x 870: two buttons of 158 leave 8 pixels between them.
    EXPECT_EQ (pe.getReplaceButton().getBounds(), juce::Rectangle<int> (870, 158, 158, 30));
    EXPECT_EQ (pe.getKitSoundButton().getWidth(), 158);
    EXPECT_EQ (pe.getSeparatorX (0), 588);
    EXPECT_EQ (pe.getSeparatorX (1), 854);

    // The separators run from y 54 to 222.
    const auto image = snapshot (pe);
    // The colour is probed just inside both ends, at y 60 and 221, and just outside them, at 52
    // and 223, which pins down the length of the lines as well as their x.
    EXPECT_EQ (image.getPixelAt (588, 60).getARGB(), 0xff2e343eu);
    EXPECT_EQ (image.getPixelAt (854, 221).getARGB(), 0xff2e343eu);
    EXPECT_NE (image.getPixelAt (854, 223).getARGB(), 0xff2e343eu);
    EXPECT_NE (image.getPixelAt (588, 52).getARGB(), 0xff2e343eu);
    savePng (image, "groovana-pad-editor");
}

//==============================================================================
TEST_F (GroovanaPads, TileFlashRisesOnAHitAndDecays)
{
    auto& tile = editor->getPad (bumbo);
    // Plays one hit, takes the flash at the first refresh and then counts refreshes until it is
    // exactly zero. The limit of 100 ends the loop if the flash never gets there.
    const auto ticksToDark = [&] (int velocity)
    {
        engine().triggerPadFromUi (bumbo, velocity, 1.0f);
        tile.refresh();
        const float first = tile.getFlash();
        int ticks = 0;
        while (tile.getFlash() > 0.0f && ticks < 100)
        {
            tile.refresh();
            ++ticks;
        }
        return std::make_pair (first, ticks);
    };

    const auto [flash110, ticks110] = ticksToDark (110);
    // For velocity 110 this is 0.35 + 0.65 * 0.866 = 0.913, so even the softest hit lights the
    // tile to at least 0.35.
    EXPECT_NEAR (flash110, 0.35f + 0.65f * 110.0f / 127.0f, 1.0e-5f);
    // Each tick multiplies the flash by 0.86. From 0.913 it is about 0.0115 after 29 ticks and
    // 0.0099 after 30; from 1.0 it is 0.0108 after 30 and 0.0093 after 31. Both counts fit a cut
    // to zero just below 0.01. Another factor or cut-off changes them.
    EXPECT_EQ (ticks110, 30);
    EXPECT_EQ (ticksToDark (127).second, 31);

    // Two hits between two ticks flash once; a later softer hit never lowers the flash.
    engine().triggerPadFromUi (bumbo, 110, 1.0f);
    engine().triggerPadFromUi (bumbo, 110, 1.0f);
    tile.refresh();
    const float once = tile.getFlash();
    tile.refresh();
    // The second refresh already decays, so the two hits were consumed together and the second did
    // not start a flash of its own.
    EXPECT_NEAR (tile.getFlash(), once * 0.86f, 1.0e-5f);
    engine().triggerPadFromUi (bumbo, 1, 1.0f);
    tile.refresh();
    // Velocity 1 would give only about 0.355 against the current 0.785. A tick with a new hit
    // keeps the larger value and skips the decay, so the flash is the same as before.
    EXPECT_NEAR (tile.getFlash(), once * 0.86f, 1.0e-5f);
}

TEST_F (GroovanaPads, TileClicksSelectAndPlayAndItsToggleMirrorsTheChannel)
{
    auto& tile = editor->getPad (caixa);
    auto& channel = engine().pads[(size_t) caixa];
    const int hits = channel.triggerCount.load();

    // A right click selects and plays too, at the fixed velocity of 110 that is checked below.
    click (tile, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (editor->getSelectedPad(), caixa);
    EXPECT_EQ (channel.triggerCount.load(), hits + 1);
    EXPECT_FLOAT_EQ (channel.lastVelocity.load(), 110.0f / 127.0f);

    // The editor's last tick came before the two clicks and none between them, as on a busy
    // computer whose message thread takes both before its timer comes round: the tile follows
    // at the tick after them.
    editor->stopTimer();
    tile.refresh();
    int reported = 0;
    // The capture copies the editor's own handler before the assignment replaces it. The wrapper
    // counts and then passes the call on, so the mute still reaches the channel.
    tile.onMuteSoloChanged = [&, wired = tile.onMuteSoloChanged]
    {
        ++reported;
        wired();
    };
    tile.getMuteButton().triggerClick();
    // triggerClick is asynchronous, so the channel changes only once the message loop has run.
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return channel.mute.load(); }));
    EXPECT_EQ (reported, 1);

    // Muting from the pad editor: the tile follows within a tick, without reporting again.
    padEditor().getMuteButton().triggerClick(); // caixa is selected: unmutes
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return ! channel.mute.load(); }));
    tile.refresh();
    EXPECT_FALSE (tile.getMuteButton().getToggleState());
    // The channel is muted directly here, as another part of the program might do. refresh()
    // copies it into the button without notification, so the reported count stays at 1 and the
    // change does not echo back.
    channel.mute.store (true);
    tile.refresh();
    EXPECT_TRUE (tile.getMuteButton().getToggleState());
    EXPECT_EQ (reported, 1);
}

TEST (GroovanaPadTile, NumbersInGroupAndTinyTiles)
{
    // Numbers start at 1 in each group, so bumbo and perc1 are both number 1 although their pad
    // indexes differ.
    EXPECT_EQ (PadComponent::numberInGroup (pieceIndexForId ("bumbo")), 1);
    EXPECT_EQ (PadComponent::numberInGroup (pieceIndexForId ("perc1")), 1);
    EXPECT_EQ (PadComponent::numberInGroup (pieceIndexForId ("caixa")), 2);

    // The tile works on a bare channel without an engine. The channel is declared first because
    // the tile refers to it and has to be destroyed before it.
    PadChannel channel;
    PadComponent tile (pieceIndexForId ("perc1"), channel);
    tile.setPadName ("Conga");
    channel.mute.store (true);
    // The card is inset by 6 pixels on each side: size 12 leaves exactly nothing, and 5 and 0
    // would leave a negative size. The mute set above makes paint take the muted look as well.
    for (const int size : { 12, 5, 0 })
    {
        tile.setSize (size, size);
        juce::Image image (juce::Image::ARGB, 16, 16, true);
        juce::Graphics g (image);
        tile.paint (g); // nothing of size, nothing failing
    }

    tile.setSize (305, 126);
    EXPECT_EQ (tile.cardBounds(), juce::Rectangle<float> (6.0f, 6.0f, 293.0f, 114.0f));
    // The disc is 46 percent of the card's height: 114 * 0.46 = 52.44. Its centre lies 4 pixels
    // below the card's, at 67 instead of 63.
    EXPECT_NEAR (tile.discBounds().getWidth(), 52.44f, 0.01f);
    EXPECT_FLOAT_EQ (tile.discBounds().getCentreX(), 152.5f);
    EXPECT_FLOAT_EQ (tile.discBounds().getCentreY(), 67.0f);
    // Buttons are placed from the right edge: solo at 305 - 16 - 28 = 261, and mute another 4 + 28
    // to the left, at 229.
    EXPECT_EQ (tile.getSoloButton().getBounds(), juce::Rectangle<int> (305 - 16 - 28, 16, 28, 26));
    EXPECT_EQ (tile.getMuteButton().getBounds(), juce::Rectangle<int> (305 - 16 - 28 - 4 - 28, 16, 28, 26));
}

//==============================================================================
TEST_F (GroovanaPads, LearnTakesTheNextNoteThatReachesThePads)
{
    editor->selectPad (caixa);
    auto& channel = engine().pads[(size_t) caixa];

    // Note learn, then choke learn: only the choke learn remains.
    padEditor().getLearnButton().triggerClick();
    tra::test::pumpFor (10);
    ASSERT_TRUE (editor->isLearningNote());
    // Starting one learn has to end the other, or a single note would be taken as the pad's note
    // and as its choke note.
    padEditor().getChokeButton().triggerClick();
    tra::test::pumpFor (10);
    EXPECT_TRUE (editor->isLearningChoke());
    EXPECT_FALSE (editor->isLearningNote());
    EXPECT_FALSE (padEditor().getLearnButton().getToggleState());
    EXPECT_EQ (padEditor().getChokeButton().getButtonText(), "Acione o abafador...");

    padEditor().getChokeButton().triggerClick(); // off again
    tra::test::pumpFor (10);
    EXPECT_FALSE (editor->isLearningChoke());

    // Notes that do not reach the pads complete nothing.
    engine().loopButtonNotes[0].store (60);
    engine().pedalSource.store (1);
    engine().pedalNumber.store (44);
    padEditor().getLearnButton().triggerClick();
    tra::test::pumpFor (10);
    // The four cases are a note-off, a note-on with velocity 0, which MIDI defines as a note-off,
    // the loop button's note and the pedal's note. A tick follows each one, so a wrong match names
    // its message.
    for (const auto& m : { juce::MidiMessage::noteOff (1, 70), juce::MidiMessage::noteOn (1, 71, (juce::uint8) 0), juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), juce::MidiMessage::noteOn (1, 44, (juce::uint8) 100) })
    {
        midi (m);
        editor->timerCallback();
        EXPECT_TRUE (editor->isLearningNote()) << m.getDescription();
    }

    // The channel does not matter: this note comes on channel 10 and the choke note further down
    // on channel 1, and both are learned.
    midi (juce::MidiMessage::noteOn (10, 77, (juce::uint8) 90));
    editor->timerCallback();
    EXPECT_FALSE (editor->isLearningNote());
    EXPECT_EQ (channel.note.load(), 77);
    // 77 / 12 is 6 with 5 left over, which is F in octave 6 - 2 = 4.
    EXPECT_EQ (padEditor().getNoteDisplay().getText(), "77 (F4)");
    EXPECT_FALSE (padEditor().getLearnButton().getToggleState());
    // The learned note must already be in the state the session has cached, without waiting for a
    // later save.
    EXPECT_TRUE (session().getCachedState().contains ("77"));
    const auto state = juce::JSON::parse (session().getCachedState());
    EXPECT_TRUE (juce::JSON::toString (state).contains ("77"));

    // A note counted in the tick that starts the learn completes nothing; the next one does.
    midi (juce::MidiMessage::noteOn (1, 49, (juce::uint8) 100));
    padEditor().getChokeButton().triggerClick();
    tra::test::pumpFor (10);
    editor->timerCallback();
    EXPECT_TRUE (editor->isLearningChoke());
    // The same number 49 completes the learn this time. What counts is a new arrival, not a number
    // different from the last one.
    midi (juce::MidiMessage::noteOn (1, 49, (juce::uint8) 100));
    editor->timerCallback();
    EXPECT_FALSE (editor->isLearningChoke());
    EXPECT_EQ (channel.chokeNote.load(), 49);
    EXPECT_EQ (padEditor().getChokeButton().getButtonText(), "Abafar: nota 49 (C#2)");

    // Selecting another pad ends a learn; the same pad keeps it.
    padEditor().getLearnButton().triggerClick();
    tra::test::pumpFor (10);
    // Selecting the pad already shown must not reset anything, or a click on it to hear it would
    // cancel the learn.
    editor->selectPad (caixa);
    EXPECT_TRUE (editor->isLearningNote());
    editor->selectPad (bumbo);
    EXPECT_FALSE (editor->isLearningNote());
}

TEST_F (GroovanaPads, SwitchingTheSectionEndsALearn)
{
    // Both kinds of learn go through the same steps, and the second round has to switch back to
    // the kit section first.
    for (const bool choke : { false, true })
    {
        SCOPED_TRACE (choke ? "choke learn" : "note learn");
        // Menu results are the section plus 1, because a PopupMenu returns 0 when it is dismissed.
        editor->handleInstrumentMenu (PieceGroup::kit + 1);
        tra::test::pumpFor (20);
        editor->selectPad (caixa);
        (choke ? padEditor().getChokeButton() : padEditor().getLearnButton()).triggerClick();
        tra::test::pumpFor (10);
        ASSERT_TRUE (choke ? editor->isLearningChoke() : editor->isLearningNote());
        // Remembered before the switch, because the defaults need not be known here: it is enough
        // that both numbers stay as they were.
        const int note = engine().pads[(size_t) caixa].note.load(), chokeNote = engine().pads[(size_t) caixa].chokeNote.load();

        editor->handleInstrumentMenu (PieceGroup::percussion + 1);
        tra::test::pumpFor (20);
        ASSERT_EQ (session().getSection(), PieceGroup::percussion);
        EXPECT_FALSE (editor->isLearningNote());
        EXPECT_FALSE (editor->isLearningChoke());
        EXPECT_FALSE (padEditor().getLearnButton().getToggleState());

        // The next note is only a note: neither the old pad nor the new one learns it.
        midi (juce::MidiMessage::noteOn (10, 81, (juce::uint8) 90));
        editor->timerCallback();
        EXPECT_EQ (engine().pads[(size_t) caixa].note.load(), note);
        EXPECT_EQ (engine().pads[(size_t) caixa].chokeNote.load(), chokeNote);
        // The pads of the new section are checked as well, since the learn could also have moved
        // to the pad now selected.
        for (const int pad : piecesInGroup (PieceGroup::percussion))
        {
            EXPECT_NE (engine().pads[(size_t) pad].note.load(), 81);
            EXPECT_NE (engine().pads[(size_t) pad].chokeNote.load(), 81);
        }
    }
}

//==============================================================================
TEST (GroovanaPadUtilities, DisplayNamesAndSiblingFolders)
{
    tra::test::TempFolder tmp;
    const auto folder = tmp / "Caixas";
    // Names are paths relative to the pad's folder without the extension, so files of the same
    // name in different subfolders stay distinct.
    EXPECT_EQ (sampleDisplayName (folder.getChildFile ("Caixa/forte 1.wav"), folder), "Caixa/forte 1");
    EXPECT_EQ (sampleDisplayName (folder.getChildFile ("sem extensao"), folder), "sem extensao");
    // A file outside the folder gets "../" in its name, and only the last extension goes:
    // "x.v2.wav" keeps ".v2".
    EXPECT_EQ (sampleDisplayName (tmp / "Outra/x.v2.wav", folder), "../Outra/x.v2");

    EXPECT_TRUE (siblingFolders (tmp / "nada").isEmpty());
    // The root has no parent whose children could be listed, so it is returned alone. A folder
    // that does not exist gives an empty list.
    EXPECT_EQ (siblingFolders (juce::File ("/")), juce::Array<juce::File> { juce::File ("/") });

    for (const auto* name : { "T10", "T2", "BB", "cx" })
        (tmp / name).createDirectory();
    (tmp / "solto.wav").create();
    juce::StringArray names;
    // The result includes the folder asked about and leaves out the plain file. Sorting ignores
    // case, so "cx" comes before "T2", and compares digits as numbers, so T2 comes before T10.
    for (const auto& f : siblingFolders (tmp / "T2"))
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString (","), "BB,cx,T2,T10");
}

TEST_F (GroovanaPads, SampleListsOfTheSelectedPad)
{
    AssertionGuard assertions;
    const auto snare = home.audioFolder().getChildFile ("Acustico/Caixa");
    soxTone (snare.getChildFile ("Caixa/forte 1.wav"));
    // Numbers up to 10 give the list names with one and two digits.
    for (int i = 2; i <= 10; ++i)
        soxTone (snare.getChildFile ("timbre " + juce::String (i) + ".wav"));
    soxTone (snare.getChildFile ("forte.wav"));
    soxTone (home.audioFolder().getChildFile ("Acustico/caixa solta.wav")); // a kit candidate outside the folder
    session().rescanAndReload();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return ! session().isLoading(); }));
    editor->selectPad (caixa);

    const auto& files = editor->getSampleFiles();
    ASSERT_EQ (files.size(), 13) << files.joinIntoString ("\n");
    juce::StringArray shown;
    for (int i = 0; i < padEditor().getSampleBox().getNumItems(); ++i)
        shown.add (padEditor().getSampleBox().getItemText (i));
    EXPECT_TRUE (shown.contains ("Caixa/forte 1"));
    // A sound the kit scan offers for this pad from outside the pad's folder is listed too, under
    // the "Misturados" prefix.
    EXPECT_TRUE (shown.contains ("Misturados/Acustico/caixa solta")) << shown.joinIntoString (" | ");
    EXPECT_EQ (padEditor().getFolderBox().getText(), "Caixa");
    EXPECT_EQ (padEditor().getSampleInfo().getText(), u (u8"Acustico  \u00b7  forte.wav")); // the kit takes the first file

    // Stepping wraps both ways, and each choice plays once it is decoded.
    const int hits = engine().pads[(size_t) caixa].triggerCount.load();
    // Starting from the last file makes the next step forward wrap to files[0], and the step back
    // wrap to the last file again.
    const int last = files.size() - 1;
    editor->chooseSample (last);
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session().hasPadCustomLayer (caixa); }));
    tra::test::pumpFor (30);
    EXPECT_EQ (engine().pads[(size_t) caixa].triggerCount.load(), hits + 1);
    editor->stepSample (1);
    // The path is set before decoding has finished, so the wait asks for both the path and the
    // decoded layer. Stepping on the path alone could run ahead of the sound.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session().getPadCustomSamplePath (caixa) == files[0] && session().hasPadCustomLayer (caixa); }));
    editor->stepSample (-1);
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session().getPadCustomSamplePath (caixa) == files[last] && session().hasPadCustomLayer (caixa); }));

    // The index is looked up by full path, as the position depends on how the list is sorted.
    const int forte = files.indexOf (snare.getChildFile ("forte.wav").getFullPathName());
    // indexOf returns -1 for a missing entry, which would make the choice and the expected text
    // below meaningless.
    ASSERT_GE (forte, 0);
    editor->chooseSample (forte);
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return padEditor().getSampleInfo().getText().startsWith ("forte.wav"); }));
    // The position shown counts from 1, so index 0 would read "1 de 13".
    EXPECT_EQ (padEditor().getSampleInfo().getText(),
               u (u8"forte.wav  \u00b7  ") + juce::String (forte + 1) + " de 13");
    EXPECT_TRUE (padEditor().getKitSoundButton().isEnabled());

    // An unchanged header list keeps its items; -1 from the folder box never clears the folder.
    const auto folderBefore = session().getPadSampleFolder (caixa);
    // A combo box reports index -1 when nothing is selected, for instance while its list changes,
    // so this value must not be taken as a choice.
    editor->chooseSampleFolder (-1);
    EXPECT_EQ (session().getPadSampleFolder (caixa), folderBefore);

    // Going back to the kit's sound empties the pad's own sample path, and that empty path is how
    // the session marks a pad on the kit's sound.
    padEditor().getKitSoundButton().triggerClick();
    tra::test::pumpFor (20);
    EXPECT_EQ (session().getPadCustomSamplePath (caixa), juce::String());
    savePng (snapshot (*editor), "groovana-pads-grid");
}

TEST_F (GroovanaPads, KitSoundsWithLayersAndFilesThatDoNotDecode)
{
    const auto rock = home.audioFolder().getChildFile ("Rock");
    for (const auto* name : { "v1", "v2", "v3", "v4" })
        soxTone (rock.getChildFile ("Bumbo/" + juce::String (name) + ".wav"));
    // The kit file names four samples for one pad, which gives it four layers. Its paths are
    // relative to the kit's folder.
    rock.getChildFile ("kit.json").replaceWithText (R"({"pads":[{"pad":"bumbo","samples":["Bumbo/v1.wav","Bumbo/v2.wav","Bumbo/v3.wav","Bumbo/v4.wav"]}]})");
    selectKit ("Rock");

    editor->selectPad (bumbo);
    EXPECT_EQ (padEditor().getSampleInfo().getText(), u (u8"Rock  \u00b7  4 samples (kit.json)"));
    // No item is selected while the pad plays the kit's sound; the box shows its placeholder text
    // instead.
    EXPECT_EQ (padEditor().getSampleBox().getSelectedItemIndex(), -1);
    EXPECT_EQ (padEditor().getSampleBox().getTextWhenNothingSelected(), "Som do kit");

    // A copy rather than a reference, so the expected paths stay fixed while the editor rebuilds
    // its list.
    const auto files = editor->getSampleFiles();
    ASSERT_EQ (files.size(), 4);
    // With no file selected there is no position to step from: next takes the first file, and
    // previous, further down, the last.
    padEditor().getNextButton().triggerClick();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session().getPadCustomSamplePath (bumbo) == files[0]; }));
    editor->clearPadSample();
    // Selecting the pad again brings the sample box back to the kit's sound, so the step back
    // starts from no selection.
    editor->selectPad (bumbo);
    padEditor().getPreviousButton().triggerClick();
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session().getPadCustomSamplePath (bumbo) == files[3]; }));
    editor->clearPadSample();

    // A file that does not decode: the message names it and the pad keeps the kit's sound.
    const auto broken = rock.getChildFile ("Bumbo/quebrado.wav");
    // The name ends in .wav but the content is text, so the file passes as a sample and fails only
    // when it is decoded.
    broken.replaceWithText ("isto nao e audio");
    editor->sampleFileChosen (bumbo, broken);
    ASSERT_TRUE (tra::test::pumpUntil ([]
                                       { return findAlert() != nullptr; }));
    auto* alert = findAlert();
    EXPECT_EQ (alert->getName(), "Sample");
    EXPECT_TRUE (alertMessage (*alert).startsWith (u (u8"Não foi possível abrir o arquivo de áudio: "))) << alertMessage (*alert);
    EXPECT_TRUE (alertMessage (*alert).contains ("quebrado.wav"));
    // The dialog is closed before the remaining checks, so it cannot stay open into the next test.
    closeAlerts();
    EXPECT_FALSE (session().hasPadCustomLayer (bumbo));
    // The failed file has replaced nothing: the four layers from kit.json are still there.
    EXPECT_EQ (session().getCurrentKit()->piece (bumbo).layers.size(), 4u);
}

TEST_F (GroovanaPads, AFileFromAnotherFolderMovesThePadsFolder)
{
    const auto elsewhere = home.tmp.folder.getChildFile ("Fora/Sons");
    soxTone (elsewhere.getChildFile ("a.wav"));
    soxTone (elsewhere.getChildFile ("b.wav"));

    // Neither an empty File nor a folder is a sample, so both calls must leave the pad as it is.
    editor->sampleFileChosen (caixa, {});        // cancelled
    editor->sampleFileChosen (caixa, elsewhere); // a folder
    EXPECT_EQ (session().getPadCustomSamplePath (caixa), juce::String());

    editor->sampleFileChosen (caixa, elsewhere.getChildFile ("b.wav"));
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session().hasPadCustomLayer (caixa); }));
    tra::test::pumpFor (20);
    editor->selectPad (caixa);
    // The pad's folder follows the chosen file, so stepping goes on among that file's neighbours.
    EXPECT_EQ (session().getPadSampleFolder (caixa), elsewhere.getFullPathName());
    EXPECT_EQ (editor->getSampleFiles().size(), 2); // outside the audio folder: only that folder
    EXPECT_EQ (padEditor().getFolderBox().getText(), "Sons");
    // b.wav comes after a.wav in the folder, hence the second of two.
    EXPECT_EQ (padEditor().getSampleInfo().getText(), u (u8"b.wav  \u00b7  2 de 2"));
}

TEST_F (GroovanaPads, HeaderListsKeepTheirItemsWhenUnchanged)
{
    // syncListCombo is static and is tried on a box of its own. The cache holds what the box was
    // last filled with and has to be passed in again at each call.
    juce::ComboBox box;
    juce::StringArray cache;
    const std::vector<FolderEntry> entries { { "Acustico", "/a" }, { "Rock", "/r" } };

    MainComponent::syncListCombo (box, cache, entries, "Rock");
    EXPECT_EQ (box.getText(), "Rock");
    box.setText ("digitado", juce::dontSendNotification); // would be lost by a refill

    // The entries equal the cache, so the box is not refilled, and a name that is not in the list
    // leaves the shown text alone.
    MainComponent::syncListCombo (box, cache, entries, "Ninguem");
    EXPECT_EQ (box.getText(), "digitado");
    EXPECT_EQ (box.getNumItems(), 2);

    // Different entries refill the box and select the given name, so the typed text is gone.
    MainComponent::syncListCombo (box, cache, { { "Jazz", "/j" } }, "Jazz");
    EXPECT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getText(), "Jazz");
}

TEST_F (GroovanaPads, TheTimerNoticesNewFilesInThePadsFolderAndNewEffects)
{
    editor->stopTimer(); // ticked by hand
    editor->selectPad (caixa);
    const int before = editor->getSampleFiles().size();
    // The folders are polled once every pollEveryTicks timer calls, so one run of this lambda
    // contains exactly one poll wherever the count stands.
    const auto tick30 = [&]
    { for (int i = 0; i < MainComponent::pollEveryTicks; ++i) editor->timerCallback(); };
    tick30(); // the first poll only records what it sees

    // Folder times may count whole seconds: move them on explicitly.
    const auto later = [] (const juce::File& folder)
    { folder.setLastModificationTime (folder.getLastModificationTime() + juce::RelativeTime::seconds (5)); };
    // A new file in the pad's folder must only lengthen the list; the kit itself is not what this
    // first half looks at.
    soxTone (home.audioFolder().getChildFile ("Acustico/Caixa/nova.wav"));
    later (home.audioFolder().getChildFile ("Acustico/Caixa"));
    tick30();
    EXPECT_EQ (editor->getSampleFiles().size(), before + 1);

    // A new effect: the folders are scanned again and the selection reloaded.
    ASSERT_FALSE (session().isLoading());
    // The check before this makes sure nothing is loading, so any loading seen after the next poll
    // was started by the new effect.
    soxTone (effectsFolder().getChildFile ("apito.wav"));
    later (effectsFolder());
    tick30();
    // Either sign will do: the reload may already be marked as loading or still be busy on the kit
    // thread when the poll returns.
    EXPECT_TRUE (session().isLoading() || session().isKitThreadBusy());
    // Lets the background reload finish before the fixture takes the editor and processor down.
    waitForKit (*processor);
}
