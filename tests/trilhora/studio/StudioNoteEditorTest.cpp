// The note editor opened from the studio: drum grid or piano roll by the track's instrument, one
// window at a time, edits heard on the loaded instrument, "Salvar" as a new MIDI version, unsaved
// edits holding back the render and "Concluir" and falling silent on closing, the window going
// with the instrument or the studio, and input reaching it while the studio window is modal.
#include "InstrumentTestSupport.h"

#include "trilhora/studio/midi/DrumEditor.h"

namespace tra::test
{

namespace
{
int noteOnsOf (const GroovanaHost::Pattern& pattern)
{
    return pattern != nullptr ? drums::countNoteOns (*pattern) : -1;
}

/** A drum part with a kick at beat 0 and a snare at beat 2, in the rig's files folder. */
juce::File writeTwoHits (InstrumentRig& rig)
{
    const auto part = rig.files.getChildFile ("parte.mid");
    part.getParentDirectory().createDirectory();
    EXPECT_TRUE (writeMidiFile ({ note (0.0, 36, true), note (0.5, 36, false), note (2.0, 38, true), note (2.5, 38, false) }, 120.0, 4, 4, part));
    return part;
}

} // namespace

TEST (StudioNoteEditor, TheDrumGridEditsAndSavesThePart)
{
    InstrumentRig rig;
    const auto part = writeTwoHits (rig);
    auto song = rig.song ({ { "Guia", 4.0 } });
    song.tracks[0].id = "bateria";
    song.tracks[0].name = "Bateria";
    song.tracks[0].midi = part.getFullPathName();
    auto& studio = rig.open (song, 0, 0);
    ASSERT_EQ (studio.getCurrentItemId(), "guia");
    studio.toggleListenSource();
    ASSERT_FALSE (studio.isListeningLive());

    // Opening picks the MIDI part and its live sound; with no instrument loaded it says how to hear it.
    studio.openMidiEditor();
    auto* window = studio.getMidiEditorWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getName(), "Editar bateria (MIDI)");
    auto* editor = studio.getMidiEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isPianoRoll());
    EXPECT_EQ (editor->getNotes().size(), 2u);
    EXPECT_EQ (studio.getCurrentItemId(), groovanaTrackId);
    EXPECT_TRUE (studio.isListeningLive());
    EXPECT_EQ (studio.getStatusText(), utf8 (u8"Dica: abra o Groovana (botão lá em cima) para ouvir a bateria enquanto edita."));

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
    {
        EXPECT_TRUE (display->userArea.contains (window->getBounds())) << window->getBounds().toString();
    }

    // One window at a time.
    studio.openMidiEditor();
    EXPECT_EQ (studio.getMidiEditorWindow(), window);
    EXPECT_EQ (studio.getMidiEditor(), editor);

    // With the drum machine loaded, every edit plays at once.
    ASSERT_TRUE (studio.openInstrument());
    auto* host = rig.engine.getDrumHost();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (noteOnsOf (host->getPattern()), 2);
    editor->addNote (4.0, 42);
    EXPECT_EQ (noteOnsOf (host->getPattern()), 3);

    // Unsaved edits hold the render back.
    int renders = 0;
    studio.setRenderer ([&renders] (const std::vector<drums::Event>&, double, const juce::File&)
                        {
                            ++renders;
                            return -1.0f; });
    studio.renderMidiToAudio();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, utf8 (u8"Gerar áudio"));
    EXPECT_EQ (alert.message, utf8 (u8"Salve (ou descarte) as mudanças no editor da bateria antes de gerar o áudio."));
    closeAllAlerts();
    EXPECT_EQ (renders, 0);

    // "Salvar" makes a new version of the part, the one before it listed as the original.
    editor->saveChanges();
    const juce::File saved (studio.getSong().tracks[0].midi);
    EXPECT_EQ (saved.getFileName(), "BATERIA-midi-v1.mid");
    EXPECT_EQ (rig.changes.back().tracks[0].midi, saved.getFullPathName());
    ASSERT_NE (studio.currentVersions(), nullptr);
    ASSERT_EQ (studio.currentVersions()->size(), 2u);
    EXPECT_EQ ((*studio.currentVersions())[0].file, part.getFullPathName());
    EXPECT_EQ ((*studio.currentVersions())[0].label, "Original (antes de mudar)");
    EXPECT_EQ ((*studio.currentVersions())[1].label, "Editou a bateria: 3 notas");
    EXPECT_EQ (midoNoteOns (saved), (juce::StringArray { "36@0.00", "38@2.00", "42@4.00" }));

    studio.renderMidiToAudio();
    EXPECT_EQ (renders, 1);

    // "Concluir" with unsaved edits asks about them first and closes nothing yet.
    editor->addNote (8.0, 49);
    EXPECT_EQ (noteOnsOf (host->getPattern()), 4);
    studio.finish();
    EXPECT_FALSE (studio.isEngineRestored());
    ASSERT_EQ (waitForAlert().title, "Editar bateria");
    ASSERT_TRUE (answerAlert ("Cancelar"));
    pumpFor (50);
    ASSERT_EQ (studio.getMidiEditor(), editor);
    EXPECT_TRUE (editor->hasUnsavedChanges());

    // Discarded edits fall silent once the editor has gone; the saved part plays again.
    editor->requestClose();
    ASSERT_EQ (waitForAlert().title, "Editar bateria");
    ASSERT_TRUE (answerAlert ("Descartar"));
    ASSERT_TRUE (pumpUntil ([&studio]
                            { return studio.getMidiEditorWindow() == nullptr; }));
    EXPECT_EQ (studio.getMidiEditor(), nullptr);
    EXPECT_EQ (noteOnsOf (host->getPattern()), 3);
    EXPECT_EQ (studio.getSong().tracks[0].midi, saved.getFullPathName());
    EXPECT_EQ (studio.currentVersions()->size(), 2u);
}

TEST (StudioNoteEditor, ThePianoRollAndWhereTheWindowGoes)
{
    InstrumentRig rig;
    auto song = rig.drumSong();
    song.tracks[0].plugin = synthBundle.getFullPathName();
    auto& studio = rig.open (song);
    const auto baseName = synthBundle.getFileNameWithoutExtension();

    // The track's own instrument is not loaded: the bundle's name and a hint.
    studio.openMidiEditor();
    ASSERT_NE (studio.getMidiEditor(), nullptr);
    EXPECT_TRUE (studio.getMidiEditor()->isPianoRoll());
    EXPECT_EQ (studio.getMidiEditorWindow()->getName(), "Editar notas (piano roll) - " + baseName);
    EXPECT_EQ (studio.getStatusText(), "Dica: abra o " + baseName + utf8 (u8" (botão lá em cima) para ouvir as notas enquanto edita."));

    // The window's close button with nothing changed closes without asking.
    studio.getMidiEditorWindow()->closeButtonPressed();
    ASSERT_TRUE (pumpUntil ([&studio]
                            { return studio.getMidiEditorWindow() == nullptr; }));
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);

    // Loaded, the instrument's own name.
    ASSERT_TRUE (studio.openInstrument());
    const auto status = studio.getStatusText();
    studio.openMidiEditor();
    ASSERT_NE (studio.getMidiEditorWindow(), nullptr);
    EXPECT_EQ (studio.getMidiEditorWindow()->getName(), "Editar notas (piano roll) - Seno Teste");
    EXPECT_EQ (studio.getStatusText(), status);

    // Another instrument takes the editor window with it.
    studio.setInstrument ({});
    EXPECT_EQ (studio.getMidiEditorWindow(), nullptr);

    // So does the studio.
    studio.openMidiEditor();
    ASSERT_NE (studio.getMidiEditor(), nullptr);
    EXPECT_FALSE (studio.getMidiEditor()->isPianoRoll());
    juce::Component::SafePointer<juce::Component> window (studio.getMidiEditorWindow());
    rig.studio.reset();
    EXPECT_EQ (window.getComponent(), nullptr);

    // Nothing while recording.
    auto& again = rig.open (rig.drumSong());
    again.selectMidiPart();
    again.toggleRecording();
    ASSERT_TRUE (again.isRecording());
    again.openMidiEditor();
    EXPECT_EQ (again.getMidiEditorWindow(), nullptr);
    again.toggleRecording();
}

TEST (StudioNoteEditor, TakesInputWhileTheStudioIsModal)
{
    InstrumentRig rig;
    auto song = rig.drumSong (writeTwoHits (rig).getFullPathName());
    openStudioWindow (rig.context, song, 0, {}, -1);
    auto* studioWindow = findStudioWindow();
    ASSERT_NE (studioWindow, nullptr);
    ASSERT_TRUE (studioWindow->isCurrentlyModal());
    auto* studio = dynamic_cast<RecordStudio*> (studioWindow->getContentComponent());
    ASSERT_NE (studio, nullptr);

    ASSERT_TRUE (studio->openInstrument());
    studio->openMidiEditor();
    auto* window = studio->getMidiEditorWindow();
    ASSERT_NE (window, nullptr);
    auto* editor = studio->getMidiEditor();
    EXPECT_FALSE (editor->isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (editor->getSaveButton().isCurrentlyBlockedByAnotherModalComponent());
    EXPECT_FALSE (editor->getGrid().isCurrentlyBlockedByAnotherModalComponent());
    ASSERT_NE (studio->getInstrumentWindow(), nullptr);
    EXPECT_FALSE (studio->getInstrumentWindow()->isCurrentlyBlockedByAnotherModalComponent());

    // Any other window still waits for the studio.
    juce::DocumentWindow other ("outra", juce::Colours::black, juce::DocumentWindow::closeButton, true);
    EXPECT_TRUE (other.isCurrentlyBlockedByAnotherModalComponent());

    // The window as the musician sees it over the studio: both drawn where they stand on screen.
    pumpFor (200);
    savePng (window->createComponentSnapshot (window->getLocalBounds()), "studio-note-editor-window");
    const auto screen = studioWindow->getScreenBounds().getUnion (window->getScreenBounds());
    juce::Image desktop (juce::Image::RGB, screen.getWidth(), screen.getHeight(), true);
    {
        juce::Graphics g (desktop);

        for (juce::Component* w : { (juce::Component*) studioWindow, (juce::Component*) window })
            g.drawImageAt (w->createComponentSnapshot (w->getLocalBounds()), w->getScreenX() - screen.getX(), w->getScreenY() - screen.getY());
    }
    savePng (desktop, "studio-note-editor-over-studio");

    studio->finish();
    EXPECT_TRUE (pumpUntil ([]
                            { return findStudioWindow() == nullptr; }));
    EXPECT_FALSE (rig.engine.hasDrumHost());
}

} // namespace tra::test
