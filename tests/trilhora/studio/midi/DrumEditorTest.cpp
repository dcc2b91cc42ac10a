// The MIDI note editor's operations: pairing and saving, undo and redo, quantize, the counter,
// keys, the close question, the transport's bar steps and texts, and auditions on an instrument.
#include "DrumEditorTestSupport.h"
#include "trilhora/audio/GroovanaHost.h"
#include "trilhora/ui/UiTestSupport.h"

using namespace tra;
using namespace tra::test;

namespace
{
// Turns an event list into one string, so a single EXPECT_EQ checks times, bytes and order
// together. Only e.size bytes are printed, so a two-byte message shows no third value: event (0.0,
// 0xc9, 5) becomes "0.00 c9 5".
juce::String describe (const std::vector<drums::Event>& events)
{
    juce::StringArray parts;

    for (auto& e : events)
    {
        // Two decimals hide rounding noise from start plus length, such as 0.5 + 0.1. Times closer
        // than 0.01 beat can look equal here, so finer checks need EXPECT_NEAR on the notes.
        juce::String text (e.time, 2);
        for (int i = 0; i < e.size; ++i)
            text << " " << juce::String::toHexString ((int) e.data[(size_t) i]);
        parts.add (text);
    }

    return parts.joinIntoString (", ");
}

// Builds the key press with text character 0, so the editor has to recognise the shortcut by key
// code and modifiers.
juce::KeyPress ctrl (char letter, bool shift = false)
{
    return juce::KeyPress (letter, juce::ModifierKeys::ctrlModifier | (shift ? juce::ModifierKeys::shiftModifier : 0), 0);
}
} // namespace

// Pairing goes by key number and ignores the channel: the note opened at 1.5 with 0x90 (channel 1)
// is closed at 2.5 by a 0x99 event (channel 10) of velocity 0.
TEST (DrumEditor, PairsNotesAndHandsTheRestBackUnchanged)
{
    std::vector<drums::Event> events {
        event (0.0, 0xb9, 7, 90),   // controller
        event (0.0, 0xc9, 5),       // program change
        event (0.5, 0x99, 36, 100), // no note-off: length 0.1
        event (1.0, 0x99, 38, 80),  // two open notes on one key...
        event (1.5, 0x90, 38, 70),
        event (2.0, 0x89, 38, 0), // ...the older one closes first
        event (2.5, 0x99, 38, 0), // note-on at velocity 0 closes the other
        event (3.0, 0x89, 42, 0), // no open note: dropped
    };
    EditorRig rig (events);
    const auto& notes = rig->getNotes();
    ASSERT_EQ (notes.size(), 3u);

    EXPECT_DOUBLE_EQ (notes[0].start, 0.5);
    EXPECT_DOUBLE_EQ (notes[0].length, 0.1);
    // The channel is counted from 1: the low four bits of 0x99 are 9, which gives 10, while 0x90
    // gives 1.
    EXPECT_EQ (notes[0].channel, 10);
    EXPECT_DOUBLE_EQ (notes[1].start, 1.0);
    EXPECT_DOUBLE_EQ (notes[1].length, 1.0);
    EXPECT_EQ (notes[1].velocity, 80);
    EXPECT_DOUBLE_EQ (notes[2].start, 1.5);
    EXPECT_DOUBLE_EQ (notes[2].length, 1.0);
    EXPECT_EQ (notes[2].channel, 1);
    EXPECT_EQ (rig->getStatusText(), "3 notas");
    EXPECT_TRUE (rig.changes.empty()); // opening is no edit

    // Each note is written back as a note-on and a note-off on its own channel, all sorted by
    // time. The third note's end therefore comes out as 80 26 0, although a 0x99 event closed it
    // on the way in, and the note without a note-off gains one at 0.60. The unmatched note-off at
    // 3.0 stays out.
    EXPECT_EQ (describe (rig->getEvents()),
               "0.00 b9 7 5a, 0.00 c9 5, 0.50 99 24 64, 0.60 89 24 0, 1.00 99 26 50, 1.50 90 26 46, 2.00 89 26 0, 2.50 80 26 0");

    // Emptied and saved: only the other events go, as "0 notas".
    rig->selectAll();
    EXPECT_EQ (rig->getStatusText(), "3 notas  |  3 selecionadas");
    EXPECT_TRUE (rig->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (rig->getStatusText(), "0 notas");
    EXPECT_TRUE (rig->keyPressed (ctrl ('s')));
    ASSERT_EQ (rig.saves.size(), 1u);
    EXPECT_EQ (describe (rig.saves[0].first), "0.00 b9 7 5a, 0.00 c9 5");
    EXPECT_EQ (rig.saves[0].second, "Editou a bateria: 0 notas");
    EXPECT_FALSE (rig->hasUnsavedChanges());
    EXPECT_EQ (rig->getSaveButton().getButtonText(), "Salvar");

    EditorRig piano ({}, true);
    piano->addNote (2.0, 64);
    // The asterisk on the button marks unsaved changes. Saving takes it away again, as the first
    // rig showed.
    EXPECT_EQ (piano->getSaveButton().getButtonText(), "Salvar *");
    piano->saveChanges();
    EXPECT_EQ (piano.saves[0].second, "Editou as notas: 1 notas");
    EXPECT_EQ (piano->getTitleText(), "Editar notas (piano roll) - Teclado");
}

TEST (DrumEditor, UndoKeepsTwoHundredStepsAndRedoEndsWithANewEdit)
{
    EditorRig rig;

    // One edit more than the undo history holds. Each addNote reports one change, so changes
    // counts 201 while the depth stays at 200.
    for (int i = 0; i < 201; ++i)
        rig->addNote (i * 0.25, 36);

    EXPECT_EQ (rig->getUndoDepth(), 200u);
    EXPECT_EQ (rig.changes.size(), 201u);

    for (int i = 0; i < 200; ++i)
        rig->undo();

    EXPECT_FALSE (rig->getUndoButton().isEnabled());
    EXPECT_EQ (rig->getNotes().size(), 1u); // the oldest snapshot was dropped
    // Undo with an empty history must leave the notes as they are.
    rig->undo();
    EXPECT_EQ (rig->getNotes().size(), 1u);

    EXPECT_TRUE (rig->getRedoButton().isEnabled());
    rig->redo();
    EXPECT_EQ (rig->getNotes().size(), 2u);
    // A new edit after an undo starts another line of history, so the 199 steps that could still
    // be redone are thrown away.
    rig->addNote (100.0, 38);
    EXPECT_EQ (rig->getRedoDepth(), 0u);
    EXPECT_FALSE (rig->getRedoButton().isEnabled());

    // Del on a selection, then Ctrl+Z brings it back, selection included; Ctrl+Y and Ctrl+Shift+Z redo.
    rig->keyPressed (ctrl ('a'));
    const auto before = rig->getNotes().size();
    EXPECT_TRUE (rig->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey)));
    EXPECT_TRUE (rig->getNotes().empty());
    EXPECT_TRUE (rig->keyPressed (ctrl ('z')));
    EXPECT_EQ (rig->getNotes().size(), before);
    EXPECT_TRUE (rig->getNotes().back().selected);
    EXPECT_TRUE (rig->keyPressed (ctrl ('z', true)));
    EXPECT_TRUE (rig->getNotes().empty());
    EXPECT_TRUE (rig->keyPressed (ctrl ('z')));
    // The 25th letter typed with Ctrl gives control character 25. Some key events carry only that
    // character and no modifier flag, and the editor must still take them as redo.
    EXPECT_TRUE (rig->keyPressed (juce::KeyPress ('y', 0, 25))); // the control character alone
    EXPECT_TRUE (rig->getNotes().empty());

    // Nothing selected: delete and velocity leave no undo entry.
    rig->undo();
    for (auto& n : rig->getNotes())
        EXPECT_TRUE (n.selected);
    rig->addNote (0.0, 36); // deselects the others, selects itself
    // Removes just the note added above, which is the one selected note, and leaves the rest
    // unselected. The two calls after the depth is read then have nothing to work on.
    rig->deleteSelected();
    const auto depth = rig->getUndoDepth();
    rig->deleteSelected();
    rig->changeVelocity (10);
    EXPECT_EQ (rig->getUndoDepth(), depth);
    // Returning false for a key the editor does not use lets JUCE offer it to other components.
    EXPECT_FALSE (rig->keyPressed (juce::KeyPress ('x')));
}

TEST (DrumEditor, QuantizeVelocityAndTheCounter)
{
    std::vector<drums::Event> events;
    addHit (events, 0.1, 36);
    addHit (events, 0.6, 38, 120);
    addHit (events, 1.13, 42);
    EditorRig rig (events);

    struct Case
    {
        int gridId;
        int strengthId;
        double expected[3];
    };
    // Each start moves towards its nearest grid line by the chosen strength. With quarter beats,
    // 1.13 / 0.25 = 4.52 rounds to 5, so the target is 1.25; at 50 % the note goes to 1.13 + 0.12
    // x 0.5 = 1.19. In eighths the nearest line to 1.13 is 1.0.
    const Case cases[] = {
        { 7, 1, { 0.0, 0.5, 1.25 } },                                                    // free grid: quarter beats
        { 7, 3, { 0.05, 0.55, 1.19 } },                                                  // 50 %
        { 2, 1, { 0.0, 0.5, 1.0 } },                                                     // eighths
        { 5, 2, { 0.025, 0.6 + (2.0 / 3.0 - 0.6) * 0.75, 1.13 + (1.0 - 1.13) * 0.75 } }, // eighth triplets, 75 %
    };

    for (auto& c : cases)
    {
        rig->getGridCombo().setSelectedId (c.gridId, juce::sendNotificationSync);
        // No notification is sent for the strength, so the Q key has to read it from the combo at
        // the moment it is pressed.
        rig->getStrengthCombo().setSelectedId (c.strengthId, juce::dontSendNotification);
        const auto undoBefore = rig->getUndoDepth();
        EXPECT_TRUE (rig->keyPressed (juce::KeyPress ('q', 0, 'q')));
        EXPECT_EQ (rig->getUndoDepth(), undoBefore + 1);

        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR (rig->getNotes()[(size_t) i].start, c.expected[i], 1e-9) << c.gridId << " " << i;

        // Puts the starts back to 0.1, 0.6 and 1.13, because each case's expected values are
        // worked out from those and not from the case before.
        rig->undo();
    }

    // With a selection only the selected notes move, and only they change their force.
    rig->getGridCombo().setSelectedId (3, juce::sendNotificationSync);
    // The grid needs a size before mouse positions on it mean anything. The click then lands 3
    // pixels right of beat 0.6, on the snare note, which selects it without adding or moving one.
    rig.grid().setBounds (0, 0, 1000, 500);
    click (rig.grid(), { cellPoint (rig.grid(), 0.6, 38) });
    EXPECT_EQ (rig->getStatusText(), "3 notas  |  1 selecionada");
    rig->quantize (1.0);
    EXPECT_NEAR (rig->getNotes()[0].start, 0.1, 1e-9);
    EXPECT_NEAR (rig->getNotes()[1].start, 0.5, 1e-9);
    rig->changeVelocity (10);
    rig->changeVelocity (10);
    // Velocity is held between 1 and 127: 120 + 10 + 10 stops at 127, and -200 below stops at 1.
    // It must not reach 0, since a note-on with velocity 0 means a note-off in MIDI.
    EXPECT_EQ (rig->getNotes()[1].velocity, 127);
    EXPECT_EQ (rig->getNotes()[0].velocity, 100);
    rig->changeVelocity (-200);
    EXPECT_EQ (rig->getNotes()[1].velocity, 1);

    std::vector<DrumEditor::Note> twelve (12);
    for (int i = 0; i < 3; ++i)
        twelve[(size_t) i].selected = true;
    // Both words take their plural from their own count, so the singular forms are checked
    // separately with one selected note.
    EXPECT_EQ (DrumEditor::counterText (twelve), "12 notas  |  3 selecionadas");
    EXPECT_EQ (DrumEditor::counterText ({ DrumEditor::Note { 0.0, 36, 100, 0.1, 10, true } }), "1 nota  |  1 selecionada");
}

TEST (DrumEditor, ClosingAsksOnlyWhenSomethingIsUnsaved)
{
    ScopedLookAndFeel lookAndFeel;
    EditorRig rig;
    rig->requestClose();
    // With nothing changed the close callback runs at once, without a question. Its value tells
    // whether the closing saved something, so here it is false.
    ASSERT_EQ (rig.closes, std::vector<bool> { false });
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);

    rig->addNote (1.0, 36);

    struct Case
    {
        const char* answer;
        std::vector<bool> closes;
        size_t saves;
        bool modifiedAfter;
    };
    // The cases share one rig, so closes and saves add up from row to row and the order of the
    // rows matters. The callback only records the closing; the editor lives on, and after
    // "Descartar" it still has its unsaved note, which is why the next Escape asks again.
    const Case cases[] = {
        { "Cancelar", { false }, 0, true },
        { "Descartar", { false, false }, 0, true },
        { "Salvar", { false, false, true }, 1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.answer);
        EXPECT_TRUE (rig->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        const auto alert = waitForAlert();
        EXPECT_EQ (alert.title, "Editar bateria");
        EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Salvar as mudanças na bateria?"));

        auto* window = findOnDesktop<juce::AlertWindow>();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getNumButtons(), 3);
        ASSERT_TRUE (answerAlert (c.answer));
        // Gives the message loop time to deliver the answer. For "Cancelar" it also gives a wrong
        // extra close the chance to show up.
        pumpFor (20);
        EXPECT_EQ (rig.closes, c.closes);
        EXPECT_EQ (rig.saves.size(), c.saves);
        EXPECT_EQ (rig->hasUnsavedChanges(), c.modifiedAfter);
    }

    // An answer that arrives after the editor is gone is ignored.
    rig->addNote (2.0, 36);
    rig->requestClose();
    ASSERT_NE (findOnDesktop<juce::AlertWindow>(), nullptr);
    // Destroys the editor while its question is still open. The answer below must then neither
    // reach the dead editor nor save, so the count stays at the one save from the table.
    rig.editor.reset();
    answerAlert ("Salvar");
    EXPECT_EQ (rig.saves.size(), 1u);
}

TEST (DrumEditor, TransportStepsAndTexts)
{
    EditorRig rig ({}, false, 120.0, 4);

    struct Case
    {
        double fromBeat;
        int direction;
        double expectedBeat;
    };
    // In 4/4 the bars start at beats 0, 4, 8 and 12. Going back from 8.3 returns to the start of
    // the same bar, while 8.1 is less than 0.25 past it and goes on to 4. Going forward from just
    // under 8 stops at 8 and does not skip to 12.
    const Case cases[] = {
        { 8.1, -1, 4.0 }, // within the first quarter beat of a bar: the bar before
        { 8.3, -1, 8.0 },
        { 8.0, -1, 4.0 },
        { 0.1, -1, 0.0 }, // never before the start
        { 8.3, 1, 12.0 },
        { 7.9999999, 1, 8.0 },
    };

    for (auto& c : cases)
    {
        // At 120 BPM a beat lasts 0.5 s, so beats are turned into the seconds the engine seeks by.
        rig.engine.seek (c.fromBeat * 0.5);
        rig->stepBar (c.direction);
        EXPECT_NEAR (rig->currentBeat(), c.expectedBeat, 1e-6) << c.fromBeat << " " << c.direction;
    }

    rig.engine.seek (65.3);
    rig->tick();
    // 65.3 s is beat 130.6. That is 32 full bars (128 beats) and 2.6 beats, and since bars and
    // beats are both counted from 1, the text says bar 33, beat 3.
    EXPECT_EQ (rig->getPositionText(), "Compasso 33.3   |   1:05.3");
    // A negative beat lies before the first bar, so a dash replaces the bar number while the time
    // is still shown.
    EXPECT_EQ (DrumEditor::positionText (1.0, -0.5, 4), "Compasso -   |   0:01.0");
    EXPECT_EQ (DrumEditor::positionText (65.3, 130.6, 4), "Compasso 33.3   |   1:05.3");

    // Home and End: the end is the last note's end, or the song's length without notes.
    rig->keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    EXPECT_NEAR (rig->currentBeat(), 120.0, 1e-6);
    rig->addNote (10.0, 36);
    rig->keyPressed (juce::KeyPress (juce::KeyPress::endKey));
    // The new drum note is 0.125 beat long, so its end is at 10 + 0.125. With a note present, the
    // song's 120 beats no longer count.
    EXPECT_NEAR (rig->currentBeat(), 10.125, 1e-6);
    rig->keyPressed (juce::KeyPress (juce::KeyPress::homeKey));
    EXPECT_NEAR (rig->currentBeat(), 0.0, 1e-9);
    // Home also scrolls the grid back, leaving a quarter of a beat visible before the start.
    EXPECT_DOUBLE_EQ (rig.grid().getFirstBeat(), -0.25);

    // Space plays and pauses; the play button shows its pause face meanwhile.
    rig.engine.setCountInBars (0);
    EXPECT_FALSE (rig->showsPauseButton());
    EXPECT_TRUE (rig->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (rig.engine.isPlaying() || rig.engine.isCountingIn());
    // The button face is read after a tick, which is called by hand so that the test need not wait
    // for a timer.
    rig->tick();
    EXPECT_TRUE (rig->showsPauseButton());
    EXPECT_TRUE (rig->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (rig.engine.isPlaying());
    rig->tick();
    EXPECT_FALSE (rig->showsPauseButton());

    struct Name
    {
        int note;
        const char* name;
    };
    // The octave is the note divided by 12, less 1: 60 gives 5 - 1 = 4. Numbers outside 0 to 127
    // are held to the nearest end, so -5 reads as note 0 and 200 as note 127.
    for (auto [note, name] : { Name { 60, "C4" }, { 0, "C-1" }, { 61, "C#4" }, { 127, "G9" }, { -5, "C-1" }, { 200, "G9" } })
        EXPECT_EQ (DrumEditor::midiNoteName (note), name) << note;

    EXPECT_DOUBLE_EQ (DrumEditor::gridStepForId (5), 1.0 / 3.0);
    // An id without a grid gives step 0, so a caller must not divide by the result unchecked.
    EXPECT_DOUBLE_EQ (DrumEditor::gridStepForId (99), 0.0);
}

TEST (DrumEditor, AuditionsReachTheInstrumentAndNoneIsLeftHanging)
{
    // Without an instrument nothing is sent and nothing waits.
    {
        EditorRig rig ({}, true);
        rig->addNote (0.0, 60);
        EXPECT_EQ (rig->countSoundingAuditions(), 0);
    }

    EditorRig rig ({}, true);
    juce::String error;
    ASSERT_TRUE (rig.engine.loadDrumHost (juce::File (TRA_FIXTURE_SYNTH), error, true)) << error;
    auto& collector = rig.engine.getDrumHost()->getCollector();
    // Empties the collector and describes what was in it, so each call shows only the messages
    // sent since the last one. The very long block leaves room for everything that is waiting.
    const auto take = [&collector]
    {
        juce::MidiBuffer buffer;
        collector.removeNextBlockOfMessages (buffer, 1 << 20);
        juce::StringArray messages;
        for (const auto metadata : buffer)
            messages.add (metadata.getMessage().getDescription());
        return messages.joinIntoString (", ");
    };
    // Discards whatever loading the instrument may have queued, so the next call shows the
    // audition alone.
    take();

    rig->addNote (0.0, 60);
    // JUCE's description counts octaves with note 60 as C3, whereas midiNoteName calls it C4. The
    // G3 and E3 further down are notes 67 and 64 for the same reason.
    EXPECT_EQ (take(), "Note on C3 Velocity 100 Channel 1");
    EXPECT_EQ (rig->countSoundingAuditions(), 1);
    // The note-off is sent later from the message loop, so the loop has to run before the count
    // can fall to 0.
    EXPECT_TRUE (pumpUntil ([&]
                            { return rig->countSoundingAuditions() == 0; }));
    EXPECT_EQ (take(), "Note off C3 Velocity 0 Channel 1");

    // Timed ones and a held key on the keyboard: the editor going sends every note-off.
    rig->addNote (1.0, 64);
    rig.grid().setBounds (0, 0, 1000, 600);
    // Takes the height of note 67's row but moves x to 20, onto the keyboard left of the notes.
    // There is no mouseUp, so the key is still held when the editor goes.
    const auto key = cellPoint (rig.grid(), 0.0, 67).withX (20.0f);
    rig.grid().mouseDown (mouseAt (rig.grid(), key));
    EXPECT_EQ (rig.grid().getKeyboardNote(), 67);
    // Takes the two note-ons out of the way. The message loop has not run since, so neither
    // note-off can have been sent by a timer yet.
    take();

    rig.editor.reset();
    const auto offs = take();
    EXPECT_TRUE (offs.contains ("Note off G3")) << offs;
    EXPECT_TRUE (offs.contains ("Note off E3")) << offs;
    pumpFor (400); // the dropped timers send nothing more
    EXPECT_EQ (take(), "");
}
