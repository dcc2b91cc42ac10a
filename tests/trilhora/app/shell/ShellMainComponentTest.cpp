// The main component: first screen, switching, the stage shortcuts through the real key path,
// layout, the callbacks of the context and the lists of the quit confirmation.
#include "ShellTestSupport.h"
#include "common/platform/DesktopOpen.h"

#include "trilhora/cifras/screens/CifrasScreen.h"
#include "trilhora/editor/MarkerEditor.h"
#include "trilhora/editor/SongEditorScreen.h"
#include "trilhora/library/LibraryScreen.h"
#include "trilhora/live/LiveScreen.h"

using namespace tra;
using tra::test::ShellObjects;

namespace
{
/** Delivers a key through the window's peer, as typing does. */
void type (juce::Component& window, const juce::KeyPress& key)
{
    // A fatal assertion in a helper returns only from the helper, so without a peer the calling
    // test runs on and its next check fails. The window must be on the desktop, which
    // enterInWindow() takes care of.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The peer offers the key to the focused component first and then to its parents. A text field
    // can therefore take a key before the main component sees it.
    peer->handleKeyPress (key);
}

/** Replaces a field's text and lets its change notification arrive (it is posted). */
void typeText (juce::TextEditor& editor, const juce::String& text)
{
    editor.setText (text, true);
    tra::test::pumpFor (30);
}

// The text character is needed as well as the key code: the same constant works as the shortcut
// and as a blank typed into a field.
const juce::KeyPress space (juce::KeyPress::spaceKey, juce::ModifierKeys(), ' ');

// Counts the count-in as running too, so EXPECT_FALSE (rolling (...)) means the engine is stopped
// in both senses.
bool rolling (AudioEngine& e)
{
    return e.isPlaying() || e.isCountingIn();
}
} // namespace

TEST (ShellMainComponent, FirstScreenFollowsTheLibrary)
{
    {
        // A new fixture has no library file in its temporary folder, so the start-up step finds no
        // songs and the library screen, index 1, is chosen.
        ShellObjects objects;
        auto& main = objects.enter();
        EXPECT_EQ (main.getCurrentScreen(), MainComponent::libraryIndex);
        EXPECT_TRUE (main.getScreen (1)->isVisible());
        EXPECT_TRUE (main.getScreenButton (1).getToggleState());
        EXPECT_TRUE (main.getLogo().isVisible());
    }

    {
        ShellObjects objects;
        objects.library.songs.push_back (objects.makeSong ("UM"));
        ASSERT_TRUE (objects.library.save());
        // Empties the list in memory after saving, so the one song counted below can only have
        // come from the file.
        objects.library.songs.clear();
        auto& main = objects.enter(); // loads the file
        EXPECT_EQ (objects.library.songs.size(), 1u);
        EXPECT_EQ (main.getCurrentScreen(), MainComponent::liveIndex);
        EXPECT_TRUE (main.getScreenButton (0).getToggleState());
        EXPECT_EQ (main.getLiveScreen().entries.size(), 1u);
    }
}

TEST (ShellMainComponent, NothingButTheStatusBarBeforeEntering)
{
    ShellObjects objects;
    // The component is built directly instead of through enter(), which would run the message
    // loop. Start-up is a posted step, so the checks up to the final pump see the state before it.
    MainComponent main (objects.library, objects.engine, objects.properties);
    EXPECT_FALSE (main.isEntered());
    EXPECT_EQ (main.getWidth(), 1440);
    EXPECT_EQ (main.getHeight(), 880);
    EXPECT_FALSE (main.getLogo().isVisible());
    EXPECT_FALSE (main.getScreenButton (0).isVisible());
    EXPECT_FALSE (main.keyPressed (space, nullptr));
    EXPECT_TRUE (main.unsavedChanges().isEmpty());
    EXPECT_EQ (main.getVersionLabel().getText(), "TRILHORA v0.7.1");
    EXPECT_EQ (main.getCreditLabel().getText(), "Desenvolvido por ZELM");
    // Lets the posted start-up step run while the component still exists; main leaves scope before
    // the objects it refers to.
    tra::test::pumpUntil ([&main]
                          { return main.isEntered(); });
}

TEST (ShellMainComponent, LayoutAtTheWindowMinimum)
{
    ShellObjects objects;
    auto& main = objects.enter();
    main.setSize (1180, 720);

    for (int b = 0; b < 5; ++b)
    {
        SCOPED_TRACE (b);
        // Buttons are 136 wide with a gap of 8, hence the step of 144. The last one (b = 4) starts
        // at 282 + 576 = 858 and ends at 994, inside the 1180 of the window.
        EXPECT_EQ (main.getScreenButton (b).getBounds(), juce::Rectangle<int> (282 + 144 * b, 11, 136, 42));
    }

    EXPECT_EQ (main.getLogo().getBounds(), juce::Rectangle<int> (20, 13, 230, 38));
    // The height is what the two bars leave: 720 - 64 (top) - 28 (status bar) = 628. The status
    // bar therefore starts at 64 + 628 = 692.
    EXPECT_EQ (main.getScreen (3)->getBounds(), juce::Rectangle<int> (0, 64, 1180, 628));
    // With a margin of 16 on both sides, 1180 - 32 = 1148 is usable. The label takes the last 300
    // of it, from 864 to 1164.
    EXPECT_EQ (main.getVersionLabel().getBounds(), juce::Rectangle<int> (16 + 1148 - 300, 692, 300, 28));
    // The middle label gets what is left after 300 on each side: it starts at 16 + 300 = 316, is
    // 548 wide and ends at 864, exactly where the version label begins.
    EXPECT_EQ (main.getCreditLabel().getBounds(), juce::Rectangle<int> (316, 692, 1148 - 600, 28));

    // Plain subtraction would give a width of 20 - 32 = -12 and a screen height of 10 - 92 = -82;
    // the layout has to stop at 0.
    main.setSize (20, 10); // tiny: nothing negative
    EXPECT_EQ (main.getVersionLabel().getWidth(), 0);
    EXPECT_EQ (main.getScreen (0)->getHeight(), 0);
}

// The steps build on each other: each one starts from the engine state and the current entry that
// the step before it left. Keys go through type() where routing matters, and straight to
// keyPressed() where the return value is what is checked.
TEST (ShellMainComponent, StageShortcutsThroughTheKeyboard)
{
    ShellObjects objects;
    objects.library.songs.push_back (objects.makeSong ("PRIMEIRA"));
    objects.library.songs.push_back (objects.makeSong ("SEGUNDA"));
    ASSERT_TRUE (objects.library.save());
    auto& main = objects.enterInWindow();
    auto& engine = objects.engine;
    auto& live = main.getLiveScreen();
    ASSERT_EQ (main.getCurrentScreen(), MainComponent::liveIndex);

    live.loadSongAt (0);
    ASSERT_EQ (engine.getSongId(), objects.library.songs[0].id);
    // With one bar set, the first Space leads into the count-in and not straight into playback, so
    // pausing can be tested in that phase.
    engine.setCountInBars (1);

    type (*objects.window, space); // starts with a count-in
    ASSERT_TRUE (engine.isCountingIn());
    type (*objects.window, space); // pauses the count-in
    EXPECT_FALSE (rolling (engine));
    // -1 stands for no current beat; a paused count-in must not leave one of its beats marked.
    EXPECT_EQ (engine.getBeatIndex(), -1);
    type (*objects.window, space);
    // Accepts either phase, since only the restart matters here, not how far the count-in has got.
    EXPECT_TRUE (rolling (engine));

    // Escape pauses and rewinds.
    type (*objects.window, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_FALSE (rolling (engine));
    EXPECT_DOUBLE_EQ (engine.getPosition(), 0.0);

    // Ctrl+Space is not a shortcut.
    EXPECT_FALSE (main.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier, ' '), nullptr));

    // Right arrow: next entry, then nothing at the end; a chosen next entry wins.
    type (*objects.window, juce::KeyPress (juce::KeyPress::rightKey));
    EXPECT_EQ (live.currentIndex, 1);
    // At the last of two entries the key is still reported as handled although nothing moves. The
    // direct call is needed because type() drops the return value.
    EXPECT_TRUE (main.keyPressed (juce::KeyPress (juce::KeyPress::rightKey), nullptr));
    EXPECT_EQ (live.currentIndex, 1);
    // Entry 1 is the last, where the key has just been shown to do nothing. Arriving at 0 can
    // therefore only come from the chosen entry.
    live.chosenNextIndex = 0;
    type (*objects.window, juce::KeyPress (juce::KeyPress::pageDownKey));
    EXPECT_EQ (live.currentIndex, 0);
    // The choice is used up by the jump; if it stayed, the next key press would go to the same
    // entry again.
    EXPECT_EQ (live.chosenNextIndex, -1);

    // M and Shift+M toggle the click through the button's own handler.
    const auto clickBefore = engine.isClickEnabled();
    type (*objects.window, juce::KeyPress ('m', juce::ModifierKeys(), 'm'));
    EXPECT_NE (engine.isClickEnabled(), clickBefore);
    // The default passed in is the opposite of the expected value, so a setting that was never
    // written fails. With the click now on, a missing entry would read as false and not match
    // true.
    EXPECT_EQ (objects.settings().getBoolValue ("clickEnabled", ! engine.isClickEnabled()), engine.isClickEnabled());
    type (*objects.window, juce::KeyPress ('M', juce::ModifierKeys::shiftModifier, 'M'));
    EXPECT_EQ (engine.isClickEnabled(), clickBefore);

    // Space typed into a text field is a blank, not a shortcut.
    juce::TextEditor field;
    // A parent does not own its child components, so this field can live on the stack; it is taken
    // out of the screen again at the end of the test.
    live.addAndMakeVisible (field);
    field.setBounds (10, 400, 200, 30);
    field.grabKeyboardFocus();
    // Without the focus the keys would bypass the field, and the checks below would say nothing
    // about typing.
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    type (*objects.window, juce::KeyPress ('a', juce::ModifierKeys(), 'a'));
    type (*objects.window, space);
    EXPECT_EQ (field.getText(), "a ");
    EXPECT_FALSE (rolling (engine));

    // On another screen the keys are not handled here.
    main.showScreen (MainComponent::settingsIndex);
    // False tells JUCE that the key was not used, so it stays available to other handlers.
    EXPECT_FALSE (main.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), nullptr));
    EXPECT_FALSE (main.keyPressed (space, nullptr));
    live.removeChildComponent (&field);
}

TEST (ShellMainComponent, EditSongAndLeavingTheEditor)
{
    ShellObjects objects;
    auto& main = objects.enter();
    auto& editor = main.getEditorScreen();

    // An empty id asks for a new song; the checks below pin down the values it starts with.
    main.getContext().editSong ({});
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::editorIndex);
    EXPECT_TRUE (editor.isNewSong);
    EXPECT_TRUE (editor.discardOffered);
    EXPECT_EQ (editor.editedSong.bpm, 120.0);
    EXPECT_EQ (editor.editedSong.getTimeSignatureText(), "4/4");
    // The id exists before the first save. 32 is the length of a juce::Uuid written as hex digits
    // without dashes.
    EXPECT_EQ (editor.editedSong.id.length(), 32);
    // While the editor is shown, the library's button is the one lit.
    EXPECT_TRUE (main.getScreenButton (1).getToggleState());

    // Unsaved and not storable (no name, an empty track): leaving asks; "Não" keeps the editor.
    // (A new song nobody filled in at all is left without a question.)
    editor.editedSong.tracks.emplace_back();
    editor.markChanged();
    // triggerClick() only posts the click, so the question cannot be there until messages have
    // been pumped.
    main.getScreenButton (3).triggerClick();
    tra::test::pumpFor (50);
    auto* question = tra::test::topAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), juce::String::fromUTF8 (u8"Alterações não salvas"));
    tra::test::dismissModals (0);
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::editorIndex);
    // The click on button 3 must not leave that button lit when the switch is refused.
    EXPECT_TRUE (main.getScreenButton (1).getToggleState());

    // "Sim" leaves to the screen that was asked for.
    main.getScreenButton (3).triggerClick();
    tra::test::pumpFor (50);
    tra::test::dismissModals (1);
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::cifrasIndex);
    EXPECT_TRUE (main.getScreenButton (3).getToggleState());

    // A storable edit is stored on leaving, without a question.
    main.getContext().editSong ({});
    // Without tracks, the name typed next is enough to make the song storable.
    editor.editedSong.tracks.clear();
    // The field's change notification is what sets unsavedChanges, so the text has to be given
    // with a notification and pumped before the next line reads the flag.
    typeText (editor.nameEditor, "NOVA");
    ASSERT_TRUE (editor.unsavedChanges);
    // The switch is called directly, not clicked, so the save and the new screen can be checked
    // without pumping.
    main.showScreen (MainComponent::liveIndex);
    EXPECT_EQ (tra::test::topAlert(), nullptr);
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::liveIndex);
    ASSERT_EQ (objects.library.songs.size(), 1u);
    EXPECT_EQ (objects.library.songs[0].title, "NOVA");

    // Editing a known song copies it and clears both flags.
    main.getContext().editSong (objects.library.songs[0].id);
    EXPECT_FALSE (editor.isNewSong);
    EXPECT_EQ (editor.nameEditor.getText(), "NOVA");
    main.showScreen (MainComponent::libraryIndex);
}

TEST (ShellMainComponent, TheMarkerAndChordEditorsOpenThroughTheContext)
{
    ShellObjects objects;
    auto& main = objects.enter();
    auto& context = main.getContext();
    ASSERT_TRUE (context.openMarkerEditor != nullptr); // the stage's "editar marcações" goes through it
    ASSERT_TRUE (context.openChordEditor != nullptr);

    context.openMarkerEditor (objects.makeSong ("A"), nullptr, {}, {});
    // The editor sits in a top-level window of its own, so it is searched for on the desktop and
    // not among the children of the main component.
    auto* window = tra::test::findOnDesktop<juce::DialogWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_NE (dynamic_cast<MarkerEditor*> (window->getContentComponent()), nullptr);
    window->closeButtonPressed(); // nothing edited: closes at once
    // The window may go away in a later message and leave the pointer dangling. The check
    // therefore searches the desktop again and does not touch the old pointer.
    EXPECT_TRUE (tra::test::pumpUntil ([]
                                       { return tra::test::findOnDesktop<juce::DialogWindow>() == nullptr; }));
}

TEST (ShellMainComponent, PlaySongSongChangedAndImportedSong)
{
    ShellObjects objects;
    objects.library.songs.push_back (objects.makeSong ("A"));
    objects.library.songs.push_back (objects.makeSong ("B"));
    ASSERT_TRUE (objects.library.save());
    auto& main = objects.enter();
    auto& live = main.getLiveScreen();
    auto& context = main.getContext();

    // With songs in the library the program starts on the live screen. Leaving it first is what
    // makes the switch by playSong() visible.
    main.showScreen (MainComponent::libraryIndex);
    context.playSong (objects.library.songs[1].id);
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::liveIndex);
    EXPECT_EQ (live.currentIndex, 1);
    EXPECT_EQ (objects.engine.getSongId(), objects.library.songs[1].id);

    context.songChanged (objects.library.songs[0].id); // not loaded: nothing
    EXPECT_TRUE (live.songToReloadId.isEmpty());
    // Only the id is noted for the loaded song; the reload itself is left to refresh().
    context.songChanged (objects.library.songs[1].id);
    EXPECT_EQ (live.songToReloadId, objects.library.songs[1].id);
    live.refresh(); // stopped: reloads and clears
    EXPECT_TRUE (live.songToReloadId.isEmpty());

    // An unknown id changes nothing: the screen and the current entry stay as they were.
    context.playSong ("desconhecida");
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::liveIndex);
    EXPECT_EQ (live.currentIndex, 1);

    // The song is handed over through this field, so it must be set before editImportedSong() is
    // called.
    context.importedSong = objects.makeSong ("IMPORTADA");
    context.editImportedSong ({});
    auto& editor = main.getEditorScreen();
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::editorIndex);
    EXPECT_TRUE (editor.isNewSong);
    EXPECT_TRUE (editor.unsavedChanges);
    // The countdown is already running although nothing was typed: an imported song counts as
    // unsaved from the start.
    EXPECT_EQ (editor.autoSaveCountdown, 15);
    // The automatic save stores it once the countdown runs out.
    EXPECT_TRUE (tra::test::pumpUntil ([&editor]
                                       { return ! editor.unsavedChanges; }));
    // Found by the id it was imported with, so saving must not give the song a new one.
    EXPECT_NE (objects.library.findSong (context.importedSong.id), nullptr);
}

TEST (ShellMainComponent, UnsavedItemsAndSavingForQuit)
{
    ShellObjects objects;
    objects.library.songs.push_back (objects.makeSong ("NO PALCO"));
    ASSERT_TRUE (objects.library.save());
    auto& main = objects.enter();
    auto& editor = main.getEditorScreen();
    auto& cifras = main.getCifrasScreen();
    auto& live = main.getLiveScreen();
    live.loadSongAt (0);

    main.getContext().editSong ({});
    main.showScreen (MainComponent::libraryIndex); // nothing unsaved yet: leaves at once
    // The editor is no longer the visible screen, yet its edits must still be listed.
    editor.markChanged();                          // empty name field
    EXPECT_EQ (main.unsavedChanges(), juce::StringArray (juce::String::fromUTF8 (u8"Template da música (Meus VS's)")));

    // No notification is sent, so no change handler runs; the name in the list below must come
    // from the field itself.
    editor.nameEditor.setText ("MINHA", juce::dontSendNotification);
    // The flag is set by hand in place of a real change to the mix.
    live.mixChanged = true;
    cifras.newChart();
    typeText (cifras.nameEditor, {});
    typeText (cifras.chartEditor, "C G Am F");
    const juce::StringArray items { juce::String::fromUTF8 (u8"Template da música \"MINHA\" (Meus VS's)"),
                                    "Mix do Palco (\"Salvar mix no preset\")",
                                    "Cifra (Cifras)" };
    // The order is part of the check: template, mix, chart.
    EXPECT_EQ (main.unsavedChanges(), items);

    // The second argument adds the sentence about the playing song. The quit dialog test below has
    // nothing playing, and its text goes without it.
    EXPECT_EQ (TrilhoraApplication::unsavedQuestionText (items, true),
               juce::String::fromUTF8 (u8"Há alterações que ainda não foram salvas:\n\n•  Template da música \"MINHA\" (Meus VS's)\n•  "
                                       u8"Mix do Palco (\"Salvar mix no preset\")\n•  Cifra (Cifras)\n\n"
                                       u8"Uma música está tocando e será parada.\n\nO que deseja fazer?"));

    // The chart has no name: the save stops there, on "Cifras", and the template waits.
    EXPECT_FALSE (main.saveAllForQuit());
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::cifrasIndex);
    // Saving follows another order than the list: the mix is already stored when the chart fails,
    // and the template has not been reached.
    EXPECT_FALSE (live.mixChanged);
    EXPECT_TRUE (editor.unsavedChanges);
    auto* message = tra::test::topAlert();
    ASSERT_NE (message, nullptr);
    EXPECT_EQ (tra::test::alertMessage (*message), juce::String::fromUTF8 (u8"Dê um nome para a cifra (NOME DA MÚSICA) antes de salvar."));
    tra::test::dismissModals();

    typeText (cifras.nameEditor, "HINO");
    EXPECT_TRUE (main.unsavedChanges().contains ("Cifra \"HINO\" (Cifras)"));
    // The second attempt carries on with what is left, the chart and the template. The library
    // then holds two songs, "NO PALCO" and "MINHA".
    EXPECT_TRUE (main.saveAllForQuit());
    EXPECT_TRUE (main.unsavedChanges().isEmpty());
    ASSERT_EQ (objects.library.cifras.size(), 1u);
    EXPECT_EQ (objects.library.songs.size(), 2u);
}

TEST (ShellMainComponent, SaveFailureKeepsTheEditsAndTells)
{
    ShellObjects objects;
    auto& main = objects.enter();
    // A library file whose folder is a plain file cannot be written.
    const auto blocker = objects.temp / "bloqueio";
    blocker.replaceWithText ("x");
    // The path is changed only after start-up, so loading is not affected and just the save fails.
    objects.library.setFile (blocker.getChildFile ("library.json"));

    auto& cifras = main.getCifrasScreen();
    cifras.newChart();
    typeText (cifras.nameEditor, "HINO");
    EXPECT_FALSE (main.saveAllForQuit());
    EXPECT_TRUE (cifras.unsavedEdits);
    // A failed save must not leave the chart in the list in memory, where it would pass for stored
    // although the file lacks it.
    EXPECT_TRUE (objects.library.cifras.empty());
    auto* message = tra::test::topAlert();
    ASSERT_NE (message, nullptr);
    // Only the beginning is compared; what follows the open bracket is left free.
    EXPECT_TRUE (tra::test::alertMessage (*message).startsWith (juce::String::fromUTF8 (u8"Não foi possível salvar a cifra (biblioteca: ")));
    tra::test::dismissModals();

    // Discarding has to work while the library file still cannot be written.
    main.discardAllForQuit();
    EXPECT_TRUE (main.unsavedChanges().isEmpty());
    EXPECT_TRUE (cifras.nameEditor.getText().isEmpty());
}

TEST (ShellQuit, QuestionsBeforeQuitting)
{
    ShellObjects objects;
    auto& main = objects.enter();
    auto& engine = objects.engine;
    int quits = 0;
    // The quit action is passed in, so the test can count the calls and the process keeps running.
    const auto doQuit = [&quits]
    { ++quits; };

    // Nothing unsaved, nothing playing: quits at once.
    TrilhoraApplication::runQuitFlow (&main, engine, doQuit);
    EXPECT_EQ (quits, 1);

    // Only counting in: the "Sim"/"Não" question; "Não" stays, "Sim" quits.
    engine.setStudioMode (true);
    engine.setCountInBars (1);
    // No song is loaded in this fixture. The assertion on the next line makes sure that play()
    // still reached the count-in, as the question depends on it.
    engine.play();
    ASSERT_TRUE (engine.isCountingIn());
    TrilhoraApplication::runQuitFlow (&main, engine, doQuit);
    auto* question = tra::test::topAlert();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (tra::test::alertMessage (*question),
               juce::String::fromUTF8 (u8"Uma música está tocando. Deseja realmente parar e fechar o programa?"));

    // While any window is open, a further request only says so.
    TrilhoraApplication::runQuitFlow (&main, engine, doQuit);
    tra::test::pumpFor (30);
    auto* manager = juce::ModalComponentManager::getInstance();
    // The first question stays open underneath, so the notice is the second modal window.
    ASSERT_EQ (manager->getNumModalComponents(), 2);
    auto* notice = tra::test::topAlert();
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "Fechar o TRILHORA");
    EXPECT_TRUE (tra::test::alertMessage (*notice).startsWith (juce::String::fromUTF8 (u8"Há uma janela aberta")));
    // The two windows are closed one at a time, since dismissModals() would give both the same
    // answer. Once the notice is gone, topAlert() returns the question again.
    notice->exitModalState (0);
    tra::test::pumpFor (30);
    tra::test::topAlert()->exitModalState (0); // "Não"
    // The answer is handled in a later message, so the count is only meaningful after pumping.
    tra::test::pumpFor (30);
    EXPECT_EQ (quits, 1);

    // "Não" left the engine running, which is why the same question comes up again.
    TrilhoraApplication::runQuitFlow (&main, engine, doQuit);
    tra::test::topAlert()->exitModalState (1); // "Sim"
    tra::test::pumpFor (30);
    EXPECT_EQ (quits, 2);
    // Leaves the engine stopped before the fixture is torn down.
    engine.pause();
}

TEST (ShellQuit, UnsavedEditsDialogAndItsAnswers)
{
    ShellObjects objects;
    auto& main = objects.enter();
    auto& cifras = main.getCifrasScreen();
    int quits = 0;
    const auto doQuit = [&quits]
    { ++quits; };

    cifras.newChart();
    typeText (cifras.chartEditor, "C G"); // a chart without a name cannot be saved
    TrilhoraApplication::runQuitFlow (&main, objects.engine, doQuit);
    auto* dialog = tra::test::topAlert();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), juce::String::fromUTF8 (u8"Fechar o TRILHORA - alterações não salvas"));
    juce::StringArray buttons;
    // Collects the labels in child order, so the comparison covers the order as well as the
    // wording. The results used below are 1 for saving, 2 for closing without saving and 0 for
    // cancelling.
    for (auto* child : dialog->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button->getButtonText());
    EXPECT_EQ (buttons, juce::StringArray ("Salvar e fechar", "Fechar sem salvar", "Cancelar"));
    EXPECT_EQ (tra::test::alertMessage (*dialog),
               juce::String::fromUTF8 (u8"Há alterações que ainda não foram salvas:\n\n•  Cifra (Cifras)\n\nO que deseja fazer?"));

    dialog->exitModalState (0); // "Cancelar": nothing
    tra::test::pumpFor (30);
    EXPECT_EQ (quits, 0);
    EXPECT_TRUE (cifras.unsavedEdits);

    // "Salvar e fechar" with a save that fails: the user is told and the program stays on "Cifras".
    TrilhoraApplication::runQuitFlow (&main, objects.engine, doQuit);
    // The save runs while messages are pumped and opens its own message, so the alert found
    // afterwards is a different window from the dialog just answered.
    tra::test::topAlert()->exitModalState (1);
    tra::test::pumpFor (30);
    EXPECT_EQ (quits, 0);
    EXPECT_EQ (main.getCurrentScreen(), MainComponent::cifrasIndex);
    auto* told = tra::test::topAlert();
    ASSERT_NE (told, nullptr);
    EXPECT_EQ (told->getName(), "Cifras");
    tra::test::dismissModals();

    // "Fechar sem salvar" drops the edits and quits.
    TrilhoraApplication::runQuitFlow (&main, objects.engine, doQuit);
    tra::test::topAlert()->exitModalState (2);
    tra::test::pumpFor (30);
    EXPECT_EQ (quits, 1);
    EXPECT_FALSE (cifras.unsavedEdits);

    // An answer that arrives after the main component is gone still quits.
    TrilhoraApplication::onQuitDialogResult (1, nullptr, doQuit);
    // Answer 1 asks for saving, but without a component there is nothing to save from. The call
    // quits directly, with no pumping, and the count goes from 1 to 2.
    EXPECT_EQ (quits, 2);
}

TEST (ShellMainComponent, ScreenshotOfTheMainWindow)
{
    ShellObjects objects;
    auto song = objects.makeSong (juce::String::fromUTF8 (u8"CANÇÃO DE ABERTURA"));
    song.artist = "BANDA";
    objects.library.songs.push_back (song);
    ASSERT_TRUE (objects.library.save());
    auto& main = objects.enterInWindow();
    main.getLiveScreen().loadSongAt (0);
    main.repaint();
    tra::test::pumpFor (100);

    const auto image = main.createComponentSnapshot (main.getLocalBounds());
    const auto file = tra::test::savePng (image, "shell-main-window");
    EXPECT_TRUE (file.existsAsFile());
    // The point lies in the 64 high top bar and left of the logo, which starts at x = 20, so only
    // the bare background is there.
    EXPECT_EQ (image.getPixelAt (5, 30), Palette::panel);                    // top bar
    // Five pixels above the bottom edge is inside the 28 high status bar, and x = 5 is left of the
    // margin of 16 where its labels begin.
    EXPECT_EQ (image.getPixelAt (5, image.getHeight() - 5), Palette::panel); // status bar

    main.showScreen (MainComponent::libraryIndex);
    tra::test::pumpFor (50);
    // This second picture is only written out; nothing in it is compared.
    tra::test::savePng (main.createComponentSnapshot (main.getLocalBounds()), "shell-main-window-library");
}

TEST (ShellMainComponent, DamagedLibraryAtStartIsToldWithItsKeptCopy)
{
    ShellObjects objects;
    (objects.temp / "library.json").replaceWithText (R"({"app":"TRILHORA","songs":[{"id":"a","tit)");
    juce::StringArray opened;
    // Replaces the opener for the whole process, so no real folder window appears. The lambda
    // refers to the local list, so it has to be removed before that list goes out of scope.
    common::setDesktopOpener ([&opened] (const juce::String& place)
                              { opened.add (place); return true; });

    objects.enter();
    const auto told = tra::test::waitForAlert();
    // The library is asked for the path, so the test does not depend on how the copy is named.
    const auto kept = objects.library.getKeptAsideFile();
    ASSERT_TRUE (kept.existsAsFile());
    EXPECT_EQ (told.title, "Biblioteca danificada");
    EXPECT_TRUE (told.message.contains (kept.getFullPathName())) << told.message;

    ASSERT_TRUE (tra::test::answerAlert ("Abrir pasta"));
    // The folder that holds the copy is opened, not the copy itself.
    EXPECT_EQ (opened, juce::StringArray (kept.getParentDirectory().getFullPathName()));
    common::setDesktopOpener ({});

    // A library that reads well says nothing.
    ShellObjects healthy;
    // This fixture has its own temporary folder with no library file in it, so a missing file must
    // not be reported as damage.
    healthy.enter();
    // An empty title is what comes back when no alert appeared within the wait.
    EXPECT_TRUE (tra::test::waitForAlert (300).title.isEmpty());
}
