// The loop panel: which part buttons a loop shows, the status line, MIDI learn of loop buttons and
// instrument notes, the menus, the recording row, the loop volumes and the delete question.
#include "EditorTestSupport.h"

#include "groovana/editor/GroovanaLookAndFeel.h"
#include "groovana/editor/LoopPanel.h"
#include "groovana/engine/MachineSettings.h"
#include "groovana/rhythm/RhythmFile.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
// Expected texts with accents or symbols pass through fromUTF8, because juce::String's plain const
// char* constructor is meant for ASCII and would misread multi-byte characters such as the middle
// dot or the round arrow.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// This one index serves two ways in the tests: as the pad of a recorded hit in setPartHits and as
// the position in the rhythm's volumesPads.
const int caixa = pieceIndexForId ("caixa");

/** The ids of a menu's items and the texts of its headings, in order ("#" before a heading). */
juce::StringArray menuShape (const juce::PopupMenu& menu)
{
    // A disabled item gets a trailing "-", so "2-" is item 2 greyed out and "-1-" is a greyed-out
    // item whose id is -1. Separators leave no trace, and the iterator stays on the top level, so
    // items inside a submenu would not appear. Tests compare the joined list, which checks order,
    // presence and enablement at once.
    juce::StringArray shape;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
            shape.add ("#" + item.text);
        else if (! item.isSeparator)
            shape.add (juce::String (item.itemID) + (item.isEnabled ? "" : "-"));
    }
    return shape;
}

/** A Standard MIDI File with the notes at one beat apart (960 ticks a beat). */
void writeMidi (const juce::File& file, std::initializer_list<int> notes)
{
    // Each note goes on channel 10, lasts 100 ticks and starts 960 ticks after the one before. For
    // { 36, 38, 20 } the starts are 0, 960 and 1920, which are beats 0, 1 and 2 only as long as
    // the step equals the ticks per quarter note set on the file below.
    juce::MidiMessageSequence track;
    double t = 0.0;
    for (const int n : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (10, n, (juce::uint8) 100), t);
        track.addEvent (juce::MidiMessage::noteOff (10, n), t + 100.0);
        t += 960.0;
    }
    // Links each note-on to its note-off, which addEvent alone does not do.
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    // FileOutputStream creates the file but not its folders, so the loop's folder has to exist
    // before the stream opens.
    file.getParentDirectory().createDirectory();
    juce::FileOutputStream out (file);
    // A FileOutputStream on an existing file starts at its end. Going back to 0 and truncating
    // makes a second call for the same path replace the content rather than append another MIDI
    // file to it.
    out.setPosition (0);
    out.truncate();
    // ASSERT_TRUE needs a function returning void, and a failure here leaves only this helper: the
    // calling test goes on and fails later, at its checks of the loop.
    ASSERT_TRUE (midi.writeTo (out));
}

/** What a child of the panel shows, to name it in a failure. */
juce::String describe (juce::Component& c)
{
    // The first cast that fits decides the text. A component of none of these types is reported by
    // its component name, which may be empty.
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return "label \"" + label->getText() + "\"";
    if (auto* button = dynamic_cast<juce::Button*> (&c))
        return "button \"" + button->getButtonText() + "\"";
    if (auto* part = dynamic_cast<LoopButton*> (&c))
        return "part button " + juce::String (part->getSlot());
    if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        return "box \"" + box->getText() + "\"";
    if (auto* slider = dynamic_cast<juce::Slider*> (&c))
        return "slider " + slider->getTextFromValue (slider->getValue());
    return c.getName();
}

/** Every pair of shown children whose bounds overlap, and every child over the status line. */
juce::StringArray overlaps (LoopPanel& panel)
{
    // Only direct children that are visible and have an area take part, since a hidden control may
    // keep old bounds that overlap something. Starting j at i + 1 reports each pair once.
    // Rectangles that merely touch, such as x 0 to 10 and x 10 to 20, do not intersect and are not
    // reported. The status line is compared by its area, separately from the children.
    std::vector<juce::Component*> shown;
    for (auto* c : panel.getChildren())
        if (c->isVisible() && ! c->getBounds().isEmpty())
            shown.push_back (c);

    juce::StringArray found;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (shown[i]->getBounds().intersects (panel.getStatusArea()))
            found.add (describe (*shown[i]) + " / the status line");
        for (size_t j = i + 1; j < shown.size(); ++j)
            if (shown[i]->getBounds().intersects (shown[j]->getBounds()))
                found.add (describe (*shown[i]) + " / " + describe (*shown[j]));
    }
    return found;
}

/** Pixels of the area that are not the panel's background, and those of them in amber. */
struct Ink
{
    int any = 0, amber = 0;
};

Ink inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    Ink ink;
    // Clipping keeps the loops inside the image. An area wholly outside it becomes empty and gives
    // zero for both counts.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // The comparison is exact, so the half-blended pixels at the edge of a letter count as
            // ink too. That suits the checks for emptiness, where a single stray pixel has to show
            // up.
            if (c.getARGB() == 0xff111317u)
                continue;
            ++ink.any;
            // The thresholds are loose enough for slightly blended pixels. The info line's full
            // colour f7c548 is red 247, green 197, blue 72 and passes; white or grey text fails on
            // blue. Amber pixels are counted in both fields.
            if (c.getRed() > 180 && c.getGreen() > 140 && c.getBlue() < 120)
                ++ink.amber;
        }
    return ink;
}

// Owns a LoopPanel outside the editor window, on the processor that EditorFixture provides. Tests
// drive it by calling its menu handlers and timerCallback directly, and read results from the
// panel, the loop session or the engine's atomics.
struct GroovanaLoopPanel : public EditorFixture
{
    GroovanaLoopPanel()
    {
        panel = std::make_unique<LoopPanel> (*processor);
        panel->setLookAndFeel (&lookAndFeel); // as inside the editor window
        panel->setSize (1240, 640);
    }

    // The panel keeps only a pointer to the look and feel, so it is detached before the members go
    // away.
    ~GroovanaLoopPanel() override { panel->setLookAndFeel (nullptr); }

    LoopSession& loops() { return processor->getLoopSession(); }
    DrumEngine& engine() { return processor->getEngine(); }

    // Grooves come first, then fills, each in the order the panel returns its slots, so the joined
    // text also checks the order on screen.
    juce::StringArray shownLabels()
    {
        juce::StringArray labels;
        for (const auto& slots : { panel->getGrooveSlots(), panel->getFillSlots() })
            for (const int s : slots)
                labels.add (panel->getButton (s).getLabel());
        return labels;
    }

    /** Runs the engine for one block, so that posted commands take effect. */
    void block()
    {
        // Prepared on the first call only, so a test can call block() repeatedly and keep the
        // engine's state between calls. One block is 512 samples at 48 kHz, about 10.7 ms.
        if (! prepared)
            processor->prepareToPlay (48000.0, 512);
        prepared = true;
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Lets the message loop run. Button::triggerClick and ComboBox::setSelectedId deliver their
    // callbacks asynchronously, so a check made straight after them would still see the old state.
    void settle() { tra::test::pumpFor (30); }

    // Declared before the panel, so that it is destroyed after the panel that draws with it.
    GroovanaLookAndFeel lookAndFeel;
    std::unique_ptr<LoopPanel> panel;
    bool prepared = false;
};
} // namespace

//==============================================================================
TEST_F (GroovanaLoopPanel, WithoutALoopOnlyStopIsShown)
{
    AssertionGuard assertions;
    EXPECT_TRUE (panel->getGrooveSlots().empty());
    EXPECT_TRUE (panel->getFillSlots().empty());
    EXPECT_TRUE (panel->getButton (LoopButton::stopSlot).isVisible());
    EXPECT_TRUE (panel->getInfoLabel().isVisible());
    EXPECT_EQ (panel->getInfoLabel().getText(), "Nenhum loop ainda: clique em Novo..., escolha a categoria e digite o nome.");
    EXPECT_EQ (panel->statusText(), "Parado");
    // Id 0 is ComboBox's value for no selection, which is why real items and placeholders need
    // other ids.
    EXPECT_EQ (panel->getLoopChooser().getSelectedId(), 0);
    EXPECT_FALSE (panel->getRecordButton().isVisible());

    // A category without loops offers a placeholder that does nothing.
    panel->getLoopChooser().setSelectedId (LoopPanel::firstPlaceholderId);
    // Without this wait the check below would pass before the chooser's callback had even run, and
    // so would prove nothing.
    settle();
    EXPECT_EQ (loops().getRhythm().name, juce::String());
}

TEST_F (GroovanaLoopPanel, ARecordedLoopOffersItsEightParts)
{
    AssertionGuard assertions;
    ASSERT_TRUE (loops().createLoop ("Rock", "Teste"));
    loops().setPartHits (1, { { 0.0, caixa, 100 } });
    settle();

    // A recorded loop shows four grooves and four fills, while an external one shows all 13 parts.
    // The slot numbers are the same for both: fills start at slot 8, so "V1" here is slot 8 and
    // not slot 4.
    EXPECT_EQ (shownLabels().joinIntoString (","), "A,B,C,D,V1,V2,V3,Final");
    EXPECT_EQ (panel->getButton (0).bottomLine(), "vazio");
    EXPECT_TRUE (panel->getButton (1).hasContent());
    EXPECT_FALSE (panel->getInfoLabel().isVisible());
    EXPECT_TRUE (panel->getRecordButton().isVisible());
    EXPECT_TRUE (panel->getEditBeatsButton().isVisible());
    EXPECT_TRUE (panel->getExportButton().isVisible());
    EXPECT_EQ (panel->getLoopChooser().getText(), "Teste");

    // Four grooves share the row in quarters; five fills with Stop share theirs equally.
    const int w = 1240 - 32;
    // With w = 1208 a groove is 302 wide. A fifth is 241.6, cut to 241 by the integer division.
    EXPECT_EQ (panel->getButton (0).getWidth(), w / 4);
    EXPECT_EQ (panel->getButton (8).getWidth(), w / 5);
    // Five widths of 241 make only 1205, yet Stop has to end exactly at the right margin, 16 +
    // 1208 = 1224.
    EXPECT_EQ (panel->getButton (LoopButton::stopSlot).getRight(), 16 + w);
    savePng (snapshot (*panel), "groovana-loop-panel-recorded");
}

TEST_F (GroovanaLoopPanel, AnExternalLoopShowsAllPartsWithTheirNotes)
{
    AssertionGuard assertions;
    // The third argument makes the loop external: its parts carry a note for another instrument
    // instead of recorded hits.
    ASSERT_TRUE (loops().createLoop ("Rock", "Kontakt", true));
    loops().setPartNote (0, 36);
    settle();

    const auto labels = shownLabels();
    // Stops the test if the count is off, because the indexes below mean something only in the
    // full list of eight grooves and five fills.
    ASSERT_EQ (labels.size(), 13);
    EXPECT_EQ (labels[0], "Levada 1");
    EXPECT_EQ (labels[8], "Virada 1");
    EXPECT_EQ (labels[12], "Final");
    // Note names count octaves as note / 12 - 2, so 36 is C1 and 60 would be C3. Part 1 has no
    // note and its second line stays empty.
    EXPECT_EQ (panel->getButton (0).getSubLabel(), "nota C1");
    EXPECT_EQ (panel->getButton (1).getSubLabel(), juce::String());

    // Its row: note, length, channel and fill timing from the left; no recording.
    EXPECT_FALSE (panel->getRecordButton().isVisible());
    EXPECT_FALSE (panel->getUndoButton().isVisible());
    EXPECT_FALSE (panel->getDeleteButton().isVisible());
    // The order is checked by comparing left edges, not fixed positions, so the widths in this row
    // can change without breaking the test.
    const int note = panel->getSectionLabel ("NOTA").getX(), length = panel->getSectionLabel ("TAMANHO").getX(),
              channel = panel->getSectionLabel ("CANAL").getX(), fill = panel->getSectionLabel ("VIRADA ENTRA NO").getX();
    EXPECT_LT (note, length);
    EXPECT_LT (length, channel);
    EXPECT_LT (channel, fill);
    EXPECT_EQ (panel->getNoteBox().getText(), "36 (C1)");

    EXPECT_TRUE (panel->getHintLabel().isVisible());
    EXPECT_EQ (panel->getHintLabel().getText(), "Instrumento externo: o volume fica no instrumento (ex.: Kontakt).");
    EXPECT_FALSE (panel->getExportButton().isVisible());
    // Items 1 and 2 learn and remove the button's own MIDI control; 2 is disabled because nothing
    // is assigned yet. Items 5 and 6 learn and clear the instrument note, and the menus of the
    // other kinds of loop lack them.
    EXPECT_EQ (menuShape (panel->buildPartMenu (0)).joinIntoString (","), "#Levada A,1,2-,5,6");
    savePng (snapshot (*panel), "groovana-loop-panel-external");
}

TEST_F (GroovanaLoopPanel, AMidiLoopFolderShowsItsFilledPartsAndNotesWithoutPad)
{
    const auto folder = home.audioFolder().getChildFile ("Loops/Forro/Baiao");
    // 36 and 38 belong to pads; 20 and 21 do not and produce the "2 nota(s) sem pad" asserted
    // below. The text after " - " in the file name is not part of the button's label.
    writeMidi (folder.getChildFile ("Levada 1 - baiao.mid"), { 36, 38, 20, 21 });
    writeMidi (folder.getChildFile ("Virada 1.mid"), { 38 });
    // A MIDI loop is named by its folder below Loops, without an extension, whereas a recorded
    // loop is loaded as "Rock/Um.ritmo".
    loops().loadLoop ("Forro/Baiao");
    settle();
    ASSERT_TRUE (loops().getRhythm().isMidiFolder);

    EXPECT_EQ (shownLabels().joinIntoString (","), "Levada 1,Virada 1");
    EXPECT_TRUE (panel->getInfoLabel().isVisible());
    // Only the start and the end of the line are fixed here, so what stands between them may vary.
    EXPECT_TRUE (panel->getInfoLabel().getText().startsWith (u (u8"Loop MIDI  \u00b7  pasta Audios/Loops/Forro/Baiao")));
    EXPECT_TRUE (panel->getInfoLabel().getText().endsWith (u (u8"  \u00b7  2 nota(s) sem pad (ajuste as notas dos pads e clique em \u27f3)")))
        << panel->getInfoLabel().getText();
    EXPECT_EQ (panel->getInfoLabel().findColour (juce::Label::textColourId).getARGB(), 0xfff7c548u);
    EXPECT_TRUE (panel->getLoopChooser().getText().endsWith ("   (MIDI)"));
    EXPECT_FALSE (panel->getEditBeatsButton().isVisible());
    EXPECT_EQ (menuShape (panel->buildPartMenu (0)).joinIntoString (","), "#Levada 1,1,2-");
}

//==============================================================================
// The three faces of the panel at the window's nominal and smallest sizes: no text over another,
// and the info line (the hint without a loop, the MIDI-loop folder's line) in the bottom row,
// below the part buttons, never over "LEVADAS" or "TOCAR".
TEST_F (GroovanaLoopPanel, NoTextOverlapsAnotherWithoutALoopAMidiFolderOrARecordedLoop)
{
    AssertionGuard assertions;
    const auto folder = home.audioFolder().getChildFile ("Loops/Forro/Baiao");
    writeMidi (folder.getChildFile ("Levada 1 - baiao.mid"), { 36, 38, 20, 21 });
    writeMidi (folder.getChildFile ("Virada 1.mid"), { 38 });

    // The order matters: each set-up continues from the state the one before left. "empty" works
    // only as the first face, because it does nothing and relies on no loop having been loaded
    // yet.
    const std::tuple<const char*, std::function<void()>> faces[] = {
        { "empty", [] {} },
        { "midi", [&]
          { loops().loadLoop ("Forro/Baiao"); } },
        { "recorded", [&]
          {
              ASSERT_TRUE (loops().createLoop ("Rock", "Teste"));
              loops().setPartHits (1, { { 0.0, caixa, 100 }, { 1.0, pieceIndexForId ("bumbo"), 100 } });
          } },
    };
    const juce::Point<int> sizes[] = { { 1240, 640 }, { 1100, 560 } };

    for (const auto& [face, setUp] : faces)
    {
        setUp();
        settle();
        const bool infoShown = juce::String (face) != "recorded";
        // These two ASSERTs confirm that the intended face is really up. Otherwise the layout
        // checks could pass on the wrong one.
        ASSERT_EQ (panel->getInfoLabel().isVisible(), infoShown) << face;
        ASSERT_EQ (juce::String (face) == "midi", loops().getRhythm().isMidiFolder) << face;

        for (const auto size : sizes)
        {
            SCOPED_TRACE (juce::String (face) + " at " + size.toString());
            panel->setSize (size.x, size.y);
            // Comparing the joined list with an empty string, rather than testing a count, makes a
            // failure print the overlapping pairs by name.
            EXPECT_EQ (overlaps (*panel).joinIntoString ("\n"), juce::String());

            const auto image = snapshot (*panel);
            savePng (image, "groovana-loop-panel-" + juce::String (face) + "-" + juce::String (size.x));
            if (! infoShown)
                continue;

            // The info line is the row above the volumes, where the recording row would be.
            const auto info = panel->getInfoLabel().getBounds();
            const auto levadas = panel->getSectionLabel ("LEVADAS").getBounds();
            // Stop sits in the lower row of part buttons, so a line that starts below its bottom
            // edge is clear of both rows.
            EXPECT_GT (info.getY(), panel->getButton (LoopButton::stopSlot).getBottom());
            EXPECT_GT (inkIn (image, info).any, 50) << "the info line is drawn";

            // The header row holds only its own texts: nothing after "LEVADAS" but the filter
            // and the buttons at its right end, and no amber anywhere in it.
            const auto header = levadas.withRight (panel->getWidth() - 16);
            EXPECT_EQ (inkIn (image, header).amber, 0);
            // The first 90 pixels hold the word LEVADAS itself. What remains must be bare
            // background up to the filter's "TOCAR" label if that is shown, or else up to the
            // label's own right edge.
            auto afterLevadas = levadas.withTrimmedLeft (90);
            if (panel->getPlayFilterBox().isVisible())
                afterLevadas = afterLevadas.withRight (panel->getSectionLabel ("TOCAR").getX());
            EXPECT_EQ (inkIn (image, afterLevadas).any, 0) << "text in the header row after LEVADAS";
            if (juce::String (face) == "midi")
            {
                EXPECT_TRUE (panel->getPlayFilterBox().isVisible());
                EXPECT_GT (inkIn (image, info).amber, 20) << "the notes without pad in amber";
            }
        }
    }
}

//==============================================================================
TEST_F (GroovanaLoopPanel, StatusLineFollowsTheEngine)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Valsa"));
    loops().setBeatsPerBar (3);
    loops().setPartBars (0, 2);
    settle();

    // The engine's atomics are set by hand and no audio block runs in this test, so nothing
    // overwrites them between the store and the check.
    engine().playState.store (DrumEngine::statePlaying);
    engine().currentPart.store (0);
    engine().partLengthBeats.store (6.0f);
    // In 3/4, beat 5.5 lies in bar 5.5 / 3 = 1, counted from zero, shown as 2 of 2. Within that
    // bar it is at 2.5, so the third beat is sounding and the line says "tempo 3".
    engine().beatPosition.store (5.5f);
    EXPECT_TRUE (panel->statusText().endsWith (u (u8"compasso 2/2  \u00b7  tempo 3"))) << panel->statusText();
    EXPECT_TRUE (panel->statusText().startsWith ("Levada A"));

    engine().playState.store (DrumEngine::stateWaiting);
    EXPECT_EQ (panel->statusText(), u (u8"Esperando o próximo compasso do Reaper..."));

    // A recording's count-in: red text with the count, and the selected button blinks.
    loops().selectPart (1);
    loops().toggleRecording();
    engine().playState.store (DrumEngine::stateCountIn);
    // During a count-in the position is negative and runs up to zero. With 2.5 beats left the text
    // shows 3, the count rounded up.
    engine().beatPosition.store (-2.5f);
    // statusText reads the engine when it is called, but the blinking, the record button's text
    // and the part label are brought up to date by the timer.
    panel->timerCallback();
    EXPECT_EQ (panel->statusText(), u (u8"\u25cf  GRAVANDO  \u00b7  Contagem... 3"));
    EXPECT_TRUE (panel->getButton (1).isBlinking());
    EXPECT_TRUE (panel->getButton (1).isRecording());
    EXPECT_EQ (panel->getRecordButton().getButtonText(), u (u8"\u25a0  Terminar gravação"));
    EXPECT_EQ (panel->getPartLabel().getText(), "em Levada B");

    // One bar mark in the middle of a two-bar part.
    engine().playState.store (DrumEngine::statePlaying);
    engine().beatPosition.store (1.0f);
    const auto image = snapshot (*panel);
    const auto area = panel->getStatusArea();
    // Repeats the status line's layout: 12 pixels of inset on both sides, up to 520 pixels for the
    // text and the rest, c, for the progress bar. Part 0 is 6 beats long at 3 a bar, so its only
    // inner bar line falls at c / 2. Changing the layout in the panel means changing this sum too.
    const int textRight = area.getX() + 12 + juce::jmin (area.getWidth() - 24, 520);
    const float c = (float) (area.getWidth() - 24 - juce::jmin (area.getWidth() - 24, 520));
    const int markX = textRight + (int) (c / 2.0f);
    // The mark is drawn in the background colour, like a cut through the bar; 40 pixels further on
    // the bar itself has to show.
    EXPECT_EQ (image.getPixelAt (markX, area.getCentreY()).getARGB(), 0xff111317u);
    EXPECT_NE (image.getPixelAt (markX + 40, area.getCentreY()).getARGB(), 0xff111317u);
}

TEST_F (GroovanaLoopPanel, LearningAButtonTakesTheNumberFromOtherSlots)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Teste"));
    settle();
    // Stop already owns the number that slot 0 is about to learn. A stored value of -1 means
    // nothing is assigned.
    engine().loopButtonNotes[LoopButton::stopSlot].store (36);
    const auto machine = machineSettingsFile();
    // The settings file is removed first, so that finding it after the learn proves that learning
    // wrote it.
    machine.deleteFile();

    panel->handlePartMenu (0, 1);
    EXPECT_EQ (panel->assignmentText (0), "toque o controle...");
    // handleMidi only hands the message to the engine. The panel picks it up at its next tick, so
    // each step here is a message followed by timerCallback.
    engine().handleMidi (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100));
    panel->timerCallback();
    EXPECT_EQ (panel->getLearnSlot(), -1);
    EXPECT_EQ (engine().loopButtonNotes[0].load(), 36);
    EXPECT_EQ (engine().loopButtonNotes[LoopButton::stopSlot].load(), -1);
    EXPECT_EQ (panel->getButton (0).getStateText(), "MIDI 36 (C1)");
    EXPECT_TRUE (machine.existsAsFile());

    // A controller clears the slot's note; a note and a controller in one tick teach the note.
    panel->handlePartMenu (1, 1);
    engine().handleMidi (juce::MidiMessage::controllerEvent (1, 20, 127));
    panel->timerCallback();
    EXPECT_EQ (panel->assignmentText (1), "MIDI CC 20");
    panel->handlePartMenu (1, 1);
    engine().handleMidi (juce::MidiMessage::controllerEvent (1, 21, 127));
    // Both messages arrive before one tick and the controller comes first, yet the note wins and
    // the slot's controller number is reset to -1. Many controllers send both for one touch, so a
    // slot keeps only one kind.
    engine().handleMidi (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100));
    panel->timerCallback();
    EXPECT_EQ (panel->assignmentText (1), "MIDI 40 (E1)");
    EXPECT_EQ (engine().loopButtonCcs[1].load(), -1);

    // Menus: Stop has its heading and items 1, 2; removing clears the slot.
    EXPECT_EQ (menuShape (panel->buildPartMenu (LoopButton::stopSlot)).joinIntoString (","), "#Stop,1,2-");
    // Item 2 is enabled here, unlike in Stop's menu above, because slot 0 now holds note 36.
    EXPECT_EQ (menuShape (panel->buildPartMenu (0)).joinIntoString (","), "#Levada A,1,2,4,3-");
    panel->handlePartMenu (0, 2);
    EXPECT_EQ (engine().loopButtonNotes[0].load(), -1);

    // The tempo buttons: learning shows on the MIDI button.
    panel->handleTempoButtonsMenu (DrumEngine::tempoUpButton * 10 + 1);
    panel->timerCallback();
    EXPECT_EQ (panel->getTempoMidiButton().getButtonText(), u (u8"toque..."));
    engine().handleMidi (juce::MidiMessage::controllerEvent (1, 64, 127));
    panel->timerCallback();
    EXPECT_EQ (engine().loopButtonCcs[DrumEngine::tempoUpButton].load(), 64);
    EXPECT_EQ (panel->getTempoMidiButton().getButtonText(), "MIDI");
    engine().followHostTempo.store (true);
    engine().hostBpm.store (128.0);
    const auto tempoMenu = menuShape (panel->buildTempoButtonsMenu());
    // 142 is disabled because tempo down has nothing assigned, while 152 is enabled by the CC 64
    // just learned. With the host's tempo followed, the list ends in a disabled entry with id -1.
    EXPECT_EQ (tempoMenu.joinIntoString (","), "#Tempo -,141,142-,#Tempo +   (MIDI CC 64),151,152,-1-");
}

TEST_F (GroovanaLoopPanel, InstrumentNoteLearnOfAnExternalLoop)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Kontakt", true));
    settle();
    // Note 50 now works loop button 5, so it must not be taken as an instrument note while part 2
    // is learning.
    engine().loopButtonNotes[5].store (50);

    panel->handlePartMenu (2, 5);
    // The menu call only starts the learn; the prompt appears on the button at the next tick.
    EXPECT_EQ (panel->getButton (2).getStateText(), juce::String());
    panel->timerCallback();
    EXPECT_EQ (panel->getButton (2).getStateText(), "toque a tecla...");

    engine().handleMidi (juce::MidiMessage::noteOn (1, 50, (juce::uint8) 100)); // a loop button's note
    panel->timerCallback();
    // The learn is still waiting for part 2: a note that belongs to a loop button is passed over
    // without ending it.
    EXPECT_EQ (panel->getNoteLearnPart(), 2);
    engine().handleMidi (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    panel->timerCallback();
    EXPECT_EQ (panel->getNoteLearnPart(), -1);
    EXPECT_EQ (loops().getRhythm().padroes[2].nota, 60);

    panel->handlePartMenu (2, 6);
    EXPECT_EQ (loops().getRhythm().padroes[2].nota, -1);
}

//==============================================================================
TEST_F (GroovanaLoopPanel, RecordingRowActsOnTheSelectedPart)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Teste"));
    loops().setPartBars (0, 4);
    loops().setPartHits (0, { { 0.0, caixa, 100 }, { 3.5, caixa, 100 }, { 4.0, caixa, 100 }, { 12.0, caixa, 100 } });
    loops().selectPart (0);
    settle();
    // Runs the commands posted by the set-up before the first click, so that the engine knows the
    // part when recording starts.
    block();

    // Each click needs both waits: settle() delivers it to the panel, which posts a command, and
    // block() lets the engine carry that command out.
    panel->getRecordButton().triggerClick();
    settle();
    block();
    EXPECT_EQ (engine().playState.load(), DrumEngine::stateCountIn);
    panel->getRecordButton().triggerClick();
    settle();
    block();
    EXPECT_EQ (engine().playState.load(), DrumEngine::stateStopped);
    EXPECT_FALSE (engine().recording.load());

    // Shrinking 4 bars to 1 in 4/4 drops the hits from beat 4.0 on; growing back keeps them gone.
    panel->getLengthBox().setSelectedId (1);
    settle();
    // One bar of 4/4 keeps hits below beat 4.0, so 0.0 and 3.5 stay. The hit exactly on 4.0 would
    // belong to the next bar and goes with the one at 12.0.
    EXPECT_EQ (loops().getRhythm().padroes[0].notas.size(), 2u);
    panel->getLengthBox().setSelectedId (4);
    settle();
    EXPECT_EQ (loops().getRhythm().padroes[0].notas.size(), 2u);

    // Undo once brings back the part as it was before the recording; a second undo does nothing.
    EXPECT_TRUE (panel->getUndoButton().isEnabled());
    panel->getUndoButton().triggerClick();
    settle();
    // All four hits return, so the two length changes did not replace the state that undo goes
    // back to.
    EXPECT_EQ (loops().getRhythm().padroes[0].notas.size(), 4u);
    EXPECT_FALSE (panel->getUndoButton().isEnabled());
    panel->getUndoButton().triggerClick();
    settle();
    EXPECT_EQ (loops().getRhythm().padroes[0].notas.size(), 4u);

    panel->getGridBox().setSelectedId (4);
    settle();
    // The grid box's ids are one above the stored setting, since ComboBox keeps id 0 for no
    // selection: item 4 is setting 3.
    EXPECT_EQ (loops().getRecordQuantize(), 3);
}

TEST_F (GroovanaLoopPanel, TypedTempoWithoutANumberLeavesTheTempo)
{
    // Each row is the text, the current tempo and the result. A number counts only at the start,
    // after optional spaces: "120 BPM" gives 120, while "abc 120" keeps the current 100.
    const std::tuple<const char*, double, double> cases[] = {
        { "120 BPM", 100.0, 120.0 },
        { "  95", 100.0, 95.0 },
        { "BPM", 100.0, 100.0 },
        { "", 88.0, 88.0 },
        { "abc 120", 100.0, 100.0 },
    };
    for (const auto& [text, current, expected] : cases)
        EXPECT_DOUBLE_EQ (LoopPanel::tempoFromText (text, current), expected) << text;

    ASSERT_TRUE (loops().createLoop ("Rock", "Teste"));
    loops().setTempo (90.0);
    settle();
    auto& slider = panel->getTempoSlider();
    // The synchronous notification runs the slider's callback before setValue returns, so no wait
    // is needed. "rapido" converts back to the current 90 and the tempo stays.
    slider.setValue (slider.getValueFromText ("rapido"), juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (loops().getRhythm().tempo, 90.0);
    slider.setValue (slider.getValueFromText ("132 BPM"), juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (loops().getRhythm().tempo, 132.0);
}

//==============================================================================
TEST_F (GroovanaLoopPanel, VolumesFollowThePadsTheLoopUses)
{
    AssertionGuard assertions;
    ASSERT_TRUE (loops().createLoop ("Rock", "Teste"));
    settle();
    EXPECT_TRUE (panel->getUsedPads().empty());
    EXPECT_TRUE (panel->getHintLabel().isVisible());
    EXPECT_EQ (panel->getHintLabel().getText(), "Grave um instrumento: o volume dele aparece aqui.");

    loops().setPartHits (0, { { 0.0, caixa, 100 } });
    settle();
    ASSERT_EQ (panel->getUsedPads(), std::vector<int> { caixa });
    EXPECT_FALSE (panel->getHintLabel().isVisible());
    // Volume sliders are indexed by their place in getUsedPads, not by pad. Slider 0 is caixa's
    // only because caixa is the single pad in use, while volumesPads below is indexed by pad.
    auto& slider = panel->getPadSlider (0);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.0);
    EXPECT_EQ (panel->getMetronomeSlider().getDoubleClickReturnValue(), -6.0);
    EXPECT_EQ (slider.getTextFromValue (0.0), "0.0 dB");
    EXPECT_EQ (panel->getMetronomeSlider().getTextFromValue (-6.0), "-6.0 dB");
    EXPECT_EQ (panel->getPadLabel (0).getText(), "Caixa");
    EXPECT_EQ (slider.getTooltip(), "Caixa: volume no loop (duplo clique: 0 dB)");

    // Typing +3 sets 3.0 and the loop file follows about a second later.
    const auto file = loops().currentLoopPath();
    slider.setValue (slider.getValueFromText ("+3"), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (loops().getRhythm().volumesPads[(size_t) caixa], 3.0f);
    // A negative countdown means that no save is pending. The file is then read back from disk, so
    // the check covers what was written and not just the rhythm in memory.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return loops().getSaveCountdown() < 0; }));
    Rhythm saved;
    ASSERT_TRUE (loadRhythmFile (file, saved));
    EXPECT_FLOAT_EQ (saved.volumesPads[(size_t) caixa], 3.0f);
}

TEST_F (GroovanaLoopPanel, DeleteActsOnlyOnTheLoopItAskedAbout)
{
    ASSERT_TRUE (loops().createLoop ("Rock", "Um"));
    loops().setPartHits (0, { { 0.0, caixa, 100 } });
    loops().saveLoop();
    const auto first = loops().currentLoopPath();
    ASSERT_TRUE (loops().createLoop ("Rock", "Dois"));
    loops().setPartHits (0, { { 1.0, caixa, 100 } });
    loops().saveLoop();
    const auto second = loops().currentLoopPath();
    loops().loadLoop ("Rock/Um.ritmo");
    settle();

    int asked = -1;
    juce::String askedLoop;
    // Takes the question in place of a dialog and keeps the part and loop it names, so the test
    // can hand the answer back later, at a moment of its choosing.
    panel->onDeleteQuestion = [&] (int part, const juce::String& loop)
    { asked = part; askedLoop = loop; };
    loops().selectPart (0);
    panel->getDeleteButton().triggerClick();
    settle();
    ASSERT_EQ (asked, 0);

    // The phone remote switches loops before the answer comes.
    const auto firstText = first.loadFileAsString(), secondText = second.loadFileAsString();
    loops().loadLoop ("Rock/Dois.ritmo");
    // The answer carries the loop it was asked about. Dois is in use now and the question named
    // Um, so even a yes has to leave part 0 of both alone.
    panel->answerDelete (true, asked, askedLoop);
    tra::test::pumpFor (1500); // past the automatic save
    EXPECT_EQ (loops().getRhythm().padroes[0].notas.size(), 1u);
    EXPECT_EQ (first.loadFileAsString(), firstText);
    EXPECT_EQ (second.loadFileAsString(), secondText);

    // Answered about the loop in use, the part is emptied (and can be undone).
    loops().loadLoop ("Rock/Um.ritmo");
    panel->answerDelete (true, asked, askedLoop);
    EXPECT_TRUE (loops().getRhythm().padroes[0].notas.empty());
    EXPECT_TRUE (loops().canUndo());
    panel->answerDelete (false, asked, askedLoop); // "Cancelar"
}
