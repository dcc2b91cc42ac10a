// The template editor: automatic and explicit saving with their messages, meter and BPM display,
// leaving and discarding, listening through the engine, and a snapshot.
#include "EditorTestSupport.h"

#include "trilhora/audio/TakeFiles.h"
#include "trilhora/model/Instruments.h"

using namespace tra;
using namespace tra::test;

namespace
{
// Calls the timer callback by hand, so a test can count exact ticks instead of waiting for real
// time to pass.
void tick (SongEditorScreen& screen, int times)
{
    for (int i = 0; i < times; ++i)
        screen.timerCallback();
}

/** Clicks and lets the posted click arrive. */
void click (juce::Button& button)
{
    button.triggerClick();
    pumpFor (30);
}

/** Types into a field; its change message arrives asynchronously. */
void typeInto (juce::TextEditor& field, const juce::String& text)
{
    // The true asks for the change message. Without it the field would show the new text but the
    // screen's change handling would not hear of it.
    field.setText (text, true);
    pumpFor (30);
}

// Combo box ids start at 1 because 0 means "nothing selected", so the style at index 0 gets id 1.
// A name that is not in the list gives index -1 and so id 0, which clears the choice. The
// synchronous notification means the change has been handled when this returns.
void pickStyle (SongEditorScreen& screen, const juce::String& style)
{
    screen.styleBox.setSelectedId (SongEditorScreen::getStyleList().indexOf (style) + 1, juce::sendNotificationSync);
}
} // namespace

TEST (TemplateEditor, UntitledSongWithAFileSavesItselfFifteenTicksAfterTheLastEdit)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    screen.openSong ({});
    const auto file = writeTestWav (f.temp / "Baixo.wav", 1.0);
    // The tracks go straight into the song, past the rows and buttons, so markChanged() has to
    // report the edit. Only the tracks are taken from the helper song; the edited song keeps its
    // own id and its empty title.
    screen.editedSong.tracks = EditorFixture::songWith ({}, { file.getFullPathName() }).tracks;
    screen.markChanged();

    // The library file does not exist before the first save, so its absence after 14 ticks and its
    // presence after the 15th pin the delay to exactly 15.
    tick (screen, 14);
    EXPECT_FALSE (f.library.file.existsAsFile());
    tick (screen, 1);

    ASSERT_TRUE (f.library.file.existsAsFile());
    // An automatic save fills the gaps that an explicit one refuses: the missing title becomes a
    // placeholder with the day and time, and the missing style becomes "OUTROS". The exact
    // comparison works only while the clock behind the placeholder stands still.
    EXPECT_EQ (f.jq (".songs[0].title"), "SEM NOME 24-12 19:05");
    EXPECT_EQ (f.jq (".songs[0].style"), "OUTROS");
    EXPECT_EQ (f.jq (".songs[0].created"), "true");
    EXPECT_EQ (screen.statusLabel.getText(), "Salvo automaticamente");
    EXPECT_EQ (screen.titleLabel.getText(), "Editar template");
    EXPECT_FALSE (screen.unsavedChanges);
}

TEST (TemplateEditor, ExplicitSaveNamesOnlyTheFirstProblem)
{
    struct Case
    {
        const char* title;
        bool style;
        const char* bpm;
        const char* message; // empty: saved
    };

    // The first row has all three problems at once, yet only the name is reported; then comes the
    // style, then the BPM. The last two rows sit on either side of the upper limit: 400.5 is
    // refused and 400 is accepted.
    const Case cases[] = {
        { "", false, "19,5", u8"Informe o nome da música." },
        { "HINO", false, "120", u8"Escolha o estilo da música.\n\nSe não souber qual é, escolha \"OUTROS\"." },
        { "HINO", true, "19,5", "Informe um BPM entre 20 e 400." },
        { "HINO", true, "400.5", "Informe um BPM entre 20 e 400." },
        { "HINO", true, "400", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.bpm);
        // A new fixture for each case, because the checks below take the existence of the library
        // file as the sign that this case saved.
        EditorFixture f;
        auto& screen = f.makeScreen();
        screen.openSong ({});
        typeInto (screen.nameEditor, c.title);
        typeInto (screen.bpmField, c.bpm);

        if (c.style)
            pickStyle (screen, "ROCK");

        click (screen.saveButton);
        // The table holds UTF-8 bytes, and the plain char constructor of juce::String expects
        // ASCII, so the accented messages need fromUTF8 to compare equal.
        const auto expected = juce::String::fromUTF8 (c.message);

        if (expected.isEmpty())
        {
            EXPECT_TRUE (f.library.file.existsAsFile());
            EXPECT_EQ (screen.statusLabel.getText(), "Template salvo!");
            EXPECT_EQ (screen.titleLabel.getText(), "Editar template");
            EXPECT_EQ (f.jq (".songs[0].bpm"), "400");
        }
        else
        {
            // A refused save must leave both sides alone: nothing is written to disk, and the edit
            // still counts as unsaved so that it is not lost silently.
            const auto alert = waitForAlert();
            EXPECT_EQ (alert.title, "Salvar");
            EXPECT_EQ (alert.message, expected);
            EXPECT_FALSE (f.library.file.existsAsFile());
            EXPECT_TRUE (screen.unsavedChanges);
        }
    }
}

TEST (TemplateEditor, TempoAndMeterShownAndKept)
{
    EditorFixture f;
    auto& screen = f.makeScreen();

    auto song = EditorFixture::songWith ("HINO", {});
    // A fractional tempo is shown with two decimals ("150.50"), a whole one with none ("120"
    // below). "Valsa" matches no list entry, so the style box stays at id 0 and shows its prompt
    // text.
    song.bpm = 150.5;
    song.style = "Valsa";
    f.library.songs.push_back (song);
    screen.openSong (song.id);
    EXPECT_EQ (screen.bpmField.getText(), "150.50");
    EXPECT_EQ (screen.styleBox.getSelectedId(), 0);
    EXPECT_EQ (screen.styleBox.getTextWhenNothingSelected(), juce::String::fromUTF8 (u8"Escolha o estilo (obrigatório)"));

    // Changes the library's song and opens it again, because the field is filled from the library
    // when a song is opened.
    f.library.songs[0].bpm = 120.0;
    screen.openSong (song.id);
    EXPECT_EQ (screen.bpmField.getText(), "120");

    // "12/8" is stored as 12 over 8.
    pickStyle (screen, "ROCK");
    screen.meterBox.setSelectedId (SongEditorScreen::getMeterList().indexOf ("12/8") + 1, juce::sendNotificationSync);
    ASSERT_TRUE (screen.saveTemplate (false));
    EXPECT_EQ (f.jq (".songs[0].beatsPerBar"), "12");
    EXPECT_EQ (f.jq (".songs[0].beatUnit"), "8");

    // A meter outside the list shows "4/4" and survives an automatic save after another edit.
    f.library.songs[0].beatsPerBar = 6;
    f.library.songs[0].beatUnit = 4;
    screen.openSong (song.id);
    // The box can only show what its list holds, so for 6 over 4 it falls back to "4/4" while the
    // song keeps its own numbers. If saving read the box without a pick by the user, the file
    // would end up with 4 and 4 instead of 6 and 4.
    EXPECT_EQ (screen.meterBox.getText(), "4/4");
    typeInto (screen.artistField, "BANDA");
    tick (screen, 15);
    EXPECT_FALSE (screen.unsavedChanges);
    EXPECT_EQ (f.jq (".songs[0].beatsPerBar"), "6");
    EXPECT_EQ (f.jq (".songs[0].beatUnit"), "4");
    EXPECT_EQ (f.jq (".songs[0].artist"), "BANDA");
}

TEST (TemplateEditor, AStyleOutsideTheListSurvivesSaving)
{
    EditorFixture f;
    auto song = EditorFixture::songWith ("HINO", {});
    song.style = "Pop Rock";
    f.library.songs.push_back (song);
    // Saving and loading first sends the unknown style through the file as well, so reading must
    // keep it just as writing does.
    ASSERT_TRUE (f.library.save());
    f.library.load();

    auto& screen = f.makeScreen();
    screen.openSong (song.id);
    // The box is empty although the song has a style. A save therefore has to take the style from
    // the song unless the user picked one.
    EXPECT_EQ (screen.styleBox.getSelectedId(), 0);

    // An automatic save after another edit, then an explicit one, both keep it.
    typeInto (screen.artistField, "BANDA");
    tick (screen, 15);
    EXPECT_FALSE (screen.unsavedChanges);
    EXPECT_EQ (f.jq (".songs[0].style"), "Pop Rock");
    EXPECT_EQ (f.jq (".songs[0].artist"), "BANDA");
    // The explicit save refuses a new song without a style, but here it must pass: the stored "Pop
    // Rock" counts as a style even with nothing selected in the box.
    ASSERT_TRUE (screen.saveTemplate (true));
    EXPECT_EQ (f.jq (".songs[0].style"), "Pop Rock");

    // Picking a style replaces it.
    f.library.load();
    screen.openSong (song.id);
    pickStyle (screen, "ROCK");
    ASSERT_TRUE (screen.saveTemplate (true));
    EXPECT_EQ (f.jq (".songs[0].style"), "ROCK");
}

TEST (TemplateEditor, LeavingANewEmptySongAsksNothingAndWritesNothing)
{
    EditorFixture f;
    auto existing = EditorFixture::songWith ("OUTRA", {});
    f.library.songs.push_back (existing);
    ASSERT_TRUE (f.library.save());
    // The whole text is kept for comparison, so any change to the file shows, not just an added
    // song.
    const auto before = f.library.file.loadFileAsString();

    auto& screen = f.makeScreen();
    // A counter rather than a flag, so that leaving twice would fail the test too.
    int left = 0;
    screen.onLeaveConfirmed = [&left]
    { ++left; };
    screen.openSong ({});
    // The song now counts as changed although it holds nothing. Leaving must look at the content
    // and not only at the unsaved flag, or it would ask about an empty song.
    screen.markChanged();
    click (screen.backButton);

    EXPECT_EQ (left, 1);
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    EXPECT_EQ (f.library.file.loadFileAsString(), before);
}

TEST (TemplateEditor, LeavingADirtySongThatCannotBeSavedAsksAndNoStays)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    int left = 0;
    screen.onLeaveConfirmed = [&left]
    { ++left; };
    screen.openSong ({});
    typeInto (screen.nameEditor, "HINO");
    // 10 is below the lowest accepted BPM of 20, and no style is chosen either, so the song cannot
    // be saved on the way out and the question has to appear.
    typeInto (screen.bpmField, "10");

    screen.confirmLeave();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, juce::String::fromUTF8 (u8"Alterações não salvas"));
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Este template não pôde ser salvo (confira o nome da música, o estilo e o BPM).\n\nSair sem salvar?"));
    ASSERT_TRUE (answerAlert (juce::String::fromUTF8 (u8"Não")));
    EXPECT_EQ (left, 0);
    EXPECT_TRUE (screen.unsavedChanges);

    // The same question again, now answered with "Sim": the leave callback runs once, and the
    // unsaved flag is cleared although nothing was saved.
    screen.confirmLeave();
    waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (left, 1);
    EXPECT_FALSE (screen.unsavedChanges);
}

TEST (TemplateEditor, DiscardRemovesTheNewSongAndItsRecordings)
{
    EditorFixture f;
    auto& screen = f.makeScreen();
    int left = 0;
    screen.onLeaveConfirmed = [&left]
    { ++left; };
    screen.openSong ({});
    EXPECT_TRUE (screen.discardButton.isVisible());
    typeInto (screen.nameEditor, "X");
    pickStyle (screen, "ROCK");
    // Saving first gives the discard something to remove in the library as well as on disk. The
    // recordings folder is found through the song's id, so the take below is written where the
    // discard has to look.
    ASSERT_TRUE (screen.saveTemplate (true));
    const auto takes = recordingsFolder (screen.editedSong.id);
    ASSERT_TRUE (writeTestWav (takes.getChildFile ("voz-v1.wav"), 0.1).existsAsFile());

    click (screen.discardButton);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Descartar");
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Descartar esta música nova (\"X\")?\n\nO template é apagado."));
    ASSERT_TRUE (answerAlert ("Sim"));

    EXPECT_EQ (left, 1);
    EXPECT_TRUE (f.library.songs.empty());
    // The library file itself stays and holds an empty list; only the song's entry is taken out.
    EXPECT_EQ (f.jq (".songs | length"), "0");
    EXPECT_FALSE (takes.exists());
}

TEST (TemplateEditor, DiscardNeverDeletesOutsideTheSongsOwnRecordingsFolder)
{
    // None of these ids names a folder of its own. As a child path, ".." is the parent folder and
    // "" is the folder itself, while "#@" consists of characters that JUCE's createLegalFileName
    // strips, which would leave an empty name too.
    for (auto* id : { "..", "#@", "" })
    {
        SCOPED_TRACE (id);
        EditorFixture f;
        const auto root = f.vsFolder.getChildFile (juce::String::fromUTF8 (u8"Gravações"));
        const auto other = writeTestWav (root.getChildFile ("outra").getChildFile ("take-v1.wav"), 0.1);
        // The two files cover the two ways to go wrong: deleting the recordings root would take
        // the other song's take, and deleting its parent would take this loose file as well.
        const auto loose = writeTestWav (f.vsFolder.getChildFile ("musica.wav"), 0.1);

        auto& screen = f.makeScreen();
        screen.openSong ({});
        screen.editedSong.id = id;
        // Called directly, past the confirmation dialog, since only the deletion matters here.
        screen.discardNewSong();

        EXPECT_TRUE (other.existsAsFile());
        EXPECT_TRUE (loose.existsAsFile());
        EXPECT_TRUE (root.isDirectory());
    }
}

TEST (TemplateEditor, ListeningChecksTheStageAndReachesTheEngineAtOnce)
{
    EditorFixture f;
    auto& screen = f.makeScreen();

    // Another song plays on the stage: nothing changes.
    auto stageSong = EditorFixture::songWith ("PALCO", { writeTestWav (f.temp / "palco.wav", 2.0).getFullPathName() });
    f.engine.loadSong (stageSong);
    f.engine.play();
    screen.openSong ({});
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    // The key counts as handled even when listening is refused, so the space does not travel on to
    // another component.
    EXPECT_TRUE (screen.keyPressed (space));
    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Ouvir");
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Há uma música tocando no Palco. Pare a música para ouvir esta."));
    closeAllAlerts();
    // The engine must still hold the stage's song: loading the edited one before checking would
    // have cut off the music on the stage.
    EXPECT_EQ (f.engine.getSongId(), stageSong.id);
    EXPECT_FALSE (screen.listening);
    // Pausing is enough to pass the stage check, although the stage's song is still loaded. The
    // next attempt then gets as far as the check for audio.
    f.engine.pause();

    // No audio yet.
    screen.toggleListen();
    alert = waitForAlert();
    EXPECT_EQ (alert.message, juce::String::fromUTF8 (u8"Este template ainda não tem áudio. Grave ou adicione arquivos nas faixas."));
    closeAllAlerts();

    // With a file: plays, and a mute takes effect in the next blocks without a reload.
    screen.editedSong.tracks = EditorFixture::songWith ({}, { writeTestWav (f.temp / "Baixo.wav", 2.0).getFullPathName() }).tracks;
    // The tracks were replaced behind the screen's back, so the rows are rebuilt by hand; the mute
    // button clicked below belongs to one of them.
    screen.rebuildRows();
    screen.toggleListen();
    ASSERT_TRUE (screen.isListening());
    EXPECT_EQ (screen.listenButton.getIcon(), (int) IconButton::pause);
    EXPECT_GT (f.renderPeak(), 0.05f);

    auto* row = findChild<SongEditorScreen::SubRow> (screen.rowsContent);
    ASSERT_NE (row, nullptr);
    click (row->muteButton);
    EXPECT_TRUE (screen.editedSong.tracks[0].subs[0].mute);
    // Near silence while still listening shows that the mute reached the running engine, and that
    // the sound did not go away because playback stopped.
    EXPECT_LT (f.renderPeak (3), 0.001f);
    EXPECT_TRUE (screen.isListening());
}

TEST (TemplateEditor, Snapshots)
{
    EditorFixture f;
    juce::StringArray files;

    for (auto* name : { "Baixo.wav", "Click.wav", "Guitarra 1 - Solo.wav" })
        files.add (writeTestWav (f.temp / name, 0.5).getFullPathName());

    // This file is never written, so the picture also contains a sub-track whose audio is missing.
    juce::File missing = f.temp / "Teclado.wav";
    auto song = EditorFixture::songWith (juce::String::fromUTF8 (u8"LUZ DA MANHÃ"), {});
    song.tracks.clear();
    buildTracksFromFiles (song, files);
    song.tracks[0].subs[0].regions.push_back ({ "r1", "SOLO", 1.0, 2.0, 3.0f, 80.0 });
    song.tracks[0].subs[0].regions.push_back ({ "r2", "FIM", 3.0, 4.0, -3.0f, 80.0 });
    Track keys;
    keys.id = "k";
    keys.name = "TECLADO";
    keys.instrument = "Teclado";
    Sub missingSub;
    missingSub.id = "s";
    missingSub.name = "TECLADO";
    missingSub.file = missing.getFullPathName();
    keys.subs.push_back (missingSub);
    song.tracks.push_back (keys);
    song.markers.push_back ({ "m1", "INTRO", 0.0, "", "", "" });
    f.library.songs.push_back (song);

    for (auto [w, h, name] : { std::tuple<int, int, const char*> { 1280, 800, "editor-template-nominal" }, { 1000, 640, "editor-template-small" } })
    {
        auto& screen = f.makeScreen (w, h);
        screen.openSong (song.id);
        screen.resized();
        // The test checks only that a picture was written; its content is left for a person to
        // look at.
        const auto png = savePng (snapshot (screen), name);
        EXPECT_TRUE (png.existsAsFile());
    }
}
