// "Meus VS's": folders per grouping, search and order, deletion, import, the VS folder, the
// catalogue window and the look of the screen.
#include "LibraryTestSupport.h"

#include "trilhora/library/CatalogPanel.h"
#include "trilhora/library/LibraryHelpers.h"
#include "trilhora/library/LibraryScreen.h"

namespace tra::test
{
namespace
{
using Folders = std::vector<std::pair<juce::String, int>>;

// Screen area of the main window at its default and at its smallest size.
constexpr int nominalWidth = 1440, nominalHeight = 788;
constexpr int smallestWidth = 1180, smallestHeight = 628;

juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Each test fills the library of its own fixture, calls show and then works through the screen's
// own lists and buttons. The screen is declared after the fixture it refers to, so it is destroyed
// first.
class LibraryScreenTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Alerts are closed while the screen that raised them still exists. The folder override
        // lives outside the fixture and would otherwise carry over into the next test.
        closeAllAlerts();
        screen.reset();
        currentVsFolderOverride.clear();
    }

    // Builds the screen on whatever the library holds at that moment. Songs added afterwards
    // appear once refresh is called again.
    LibraryScreen& show()
    {
        screen = std::make_unique<LibraryScreen> (f.context);
        screen->setSize (nominalWidth, nominalHeight);
        screen->refresh();
        return *screen;
    }

    // Reduces the entries to pairs of name and count, so that a whole folder list can be compared
    // in one check, order included.
    Folders folders() const
    {
        Folders result;

        for (const auto& entry : screen->getFolders())
            result.push_back ({ entry.name, entry.count });

        return result;
    }

    // Looks up the title for each listed id in display order. The ids must still be in the
    // library, because the found song is used directly; after removing songs by hand, refresh the
    // screen before calling this.
    juce::StringArray titles()
    {
        juce::StringArray result;

        for (const auto& id : screen->getSongIds())
            result.add (f.library.findSong (id)->title);

        return result;
    }

    juce::String selectedFolder() const
    {
        const auto row = screen->folderList.getSelectedRow();
        // A list without a selection reports row -1, which becomes an empty name here.
        return row >= 0 ? screen->getFolders()[(size_t) row].name : juce::String();
    }

    // Selects through the list itself, so the screen reacts as it does to a user. A name that is
    // not there leaves the selection unchanged.
    void selectFolder (const juce::String& name)
    {
        for (int i = 0; i < (int) screen->getFolders().size(); ++i)
            if (screen->getFolders()[(size_t) i].name == name)
                screen->folderList.selectRow (i);
    }

    void selectSong (const juce::String& title)
    {
        const auto row = titles().indexOf (title);
        // A failed ASSERT leaves this helper but not the test that called it. If two songs share a
        // title, the first row is taken.
        ASSERT_GE (row, 0) << title;
        screen->songList.selectRow (row);
    }

    LibraryFixture f;
    std::unique_ptr<LibraryScreen> screen;
};

// The folder for the whole library is there even with nothing in it, and the groups for songs
// without an artist, style or show appear only when they have a song. The label uses the singular
// for exactly one, so zero takes the plural.
TEST_F (LibraryScreenTest, CountsOneFolderForAnEmptyLibraryAndSaysMusicaForOneSong)
{
    show();
    EXPECT_EQ (folders(), (Folders { { u (u8"Todas as músicas"), 0 } }));
    EXPECT_TRUE (screen->getSongIds().isEmpty());
    EXPECT_EQ (screen->countLabel.getText(), u (u8"0 músicas"));

    f.addSong ("Asa Branca");
    // The song went straight into the library, so the screen has to be told to read it again.
    screen->refresh();
    EXPECT_EQ (screen->countLabel.getText(), u (u8"1 música"));

    f.addSong ("Xote");
    screen->refresh();
    EXPECT_EQ (screen->countLabel.getText(), u (u8"2 músicas"));
}

TEST_F (LibraryScreenTest, GroupsSongsIntoFoldersByArtistStyleAndShow)
{
    // Copies the id and not a reference to the song, so it stays valid however the library stores
    // the songs added next.
    const auto asa = f.addSong ("Asa Branca", "Luiz", u (u8"Forró")).id;
    f.addSong ("Xote", {}, u (u8"Forró"));
    const auto baiao = f.addSong (u (u8"Baião"), "Luiz", {}).id;
    f.addShow ("Show B", { { asa }, { asa, baiao } }); // the same song in two blocks counts once
    f.addShow ("Show A", { { baiao } });
    f.addShow ("Show 10", { { asa } });
    // A show without songs gets no folder, so this name is missing from the expected list.
    f.addShow ("Show 9", { {} });

    show();
    const auto all = std::make_pair (u (u8"Todas as músicas"), 3);
    // The folder for the whole library comes first, then the others by name. Grouped by show, a
    // song is counted in each show that has it: "Asa Branca" is in both Show 10 and Show B, so the
    // counts 1, 1, 1 and 2 add up to 5 for three songs.
    const std::vector<std::pair<int, Folders>> cases {
        { LibraryScreen::byArtist, { all, { "(sem artista)", 1 }, { "Luiz", 2 } } },
        { LibraryScreen::byStyle, { all, { "(sem estilo)", 1 }, { u (u8"Forró"), 2 } } },
        { LibraryScreen::byShow, { all, { "(fora de shows)", 1 }, { "Show 10", 1 }, { "Show A", 1 }, { "Show B", 2 } } },
    };

    for (const auto& [mode, expected] : cases)
    {
        screen->setMode (mode);
        EXPECT_EQ (folders(), expected) << "mode " << mode;
    }

    // The loop ended in the mode by show, so this folder exists. Its two songs are listed once
    // each, although one of them is in both blocks.
    selectFolder ("Show B");
    EXPECT_EQ (titles(), (juce::StringArray { "Asa Branca", u (u8"Baião") }));
    EXPECT_EQ (screen->countLabel.getText(), u (u8"2 músicas"));
}

TEST_F (LibraryScreenTest, KeepsTheSelectedFolderAcrossModesOnlyWhenItsNameIsThere)
{
    // The same word serves as artist and as style, so a folder of that name exists in both modes.
    // The other song's style has no artist of the same name.
    f.addSong ("Asa Branca", "Samba", "Samba");
    f.addSong ("Xote", "Luiz", u (u8"Forró"));
    show();

    selectFolder ("Samba");
    // The selection is carried over by name: the folder stays selected even though it now stands
    // for a style.
    screen->setMode (LibraryScreen::byStyle);
    EXPECT_EQ (selectedFolder(), "Samba");
    EXPECT_EQ (titles(), juce::StringArray { "Asa Branca" });

    selectFolder (u (u8"Forró"));
    // No artist is called "Forró", so the selection falls back to the whole library and both songs
    // are listed.
    screen->setMode (LibraryScreen::byArtist);
    EXPECT_EQ (selectedFolder(), u (u8"Todas as músicas"));
    EXPECT_EQ (titles().size(), 2);
    EXPECT_TRUE (screen->artistButton.getToggleState());
}

TEST_F (LibraryScreenTest, SearchesTitleArtistAndStyleWithAccentsAndSortsNaturally)
{
    f.addSong (u (u8"Música 10"), "Banda", "Pop");
    f.addSong (u (u8"CORAÇÃO"), "Banda", "Pop");
    f.addSong ("Saudade", "Trio", u (u8"Forró"));
    f.addSong (u (u8"Música 2"), "Gonzaga", "Pop").key = "Sol";
    show();

    // Case is ignored but accents are not: "ação" finds "CORAÇÃO" while "acao" finds nothing.
    // Blanks at the ends are trimmed, "forró" matches a style and "gonz" the start of an artist.
    // Numbers sort by value, which puts "Música 2" before "Música 10".
    const std::vector<std::pair<juce::String, juce::StringArray>> cases {
        { "", { u (u8"CORAÇÃO"), u (u8"Música 2"), u (u8"Música 10"), "Saudade" } },
        { u (u8"ação"), { u (u8"CORAÇÃO") } },
        { "acao", {} },
        { u (u8"  música "), { u (u8"Música 2"), u (u8"Música 10") } },
        { u (u8"forró"), { "Saudade" } },
        { "gonz", { u (u8"Música 2") } },
        { "sol", {} }, // the key is not searched
    };

    for (const auto& [query, expected] : cases)
    {
        screen->searchField.setText (query, true);
        pumpFor (20); // the change message is posted
        EXPECT_EQ (titles(), expected) << query;
    }
}

TEST_F (LibraryScreenTest, DeletesOnYesOnlyUnloadingTheEngineAndKeepingTheAudioFiles)
{
    auto& song = f.addSong ("Asa Branca");
    const auto audio = f.addAudio (song);
    // The id is kept as a copy because the song itself is erased further down.
    const auto id = song.id;
    const auto other = f.addSong ("Xote").id;
    // The song is placed in two blocks, alone in the second, to show that deletion reaches each
    // block.
    f.addShow ("Show", { { id, other }, { id } });
    const auto checksum = md5Of (audio);
    f.engine.loadSong (f.library.songs.front());
    // If the song were not loaded here, the later check for an empty engine would prove nothing.
    ASSERT_EQ (f.engine.getSongId(), id);
    show();

    selectSong ("Asa Branca");
    click (screen->deleteButton);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, u (u8"Excluir música"));
    EXPECT_EQ (alert.message, u (u8"Excluir \"Asa Branca\" da biblioteca?\nEla também sai dos shows. "
                                 u8"Os arquivos de áudio NÃO são apagados do disco."));
    // Saying no must leave the library and the engine as they were. The library file does not
    // exist yet either, so the first write comes from the confirmed deletion below.
    ASSERT_TRUE (answerAlert (u (u8"Não")));
    EXPECT_NE (f.library.findSong (id), nullptr);
    EXPECT_EQ (f.engine.getSongId(), id);
    EXPECT_FALSE (f.library.file.exists());

    click (screen->deleteButton);
    waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (f.library.findSong (id), nullptr);
    EXPECT_TRUE (f.engine.getSongId().isEmpty());
    // The song leaves both blocks. The second one stays in the show as an empty block and is not
    // removed.
    EXPECT_EQ (f.library.shows.front().blocks[0].songs, juce::StringArray { other });
    EXPECT_TRUE (f.library.shows.front().blocks[1].songs.isEmpty());
    EXPECT_EQ (titles(), juce::StringArray { "Xote" });

    // Reads the library from its file again, which shows that the deletion was saved and not
    // merely made in memory.
    const auto onDisk = f.reloaded();
    EXPECT_EQ (onDisk->findSong (id), nullptr);
    EXPECT_EQ (onDisk->shows.front().blocks[0].songs, juce::StringArray { other });
    EXPECT_EQ (md5Of (audio), checksum);
}

// The engine is unloaded only when the deleted song is the one it holds. Deleting "Xote" must not
// interrupt "Asa Branca".
TEST_F (LibraryScreenTest, DeletingAnotherSongLeavesTheLoadedOneInTheEngine)
{
    auto& loaded = f.addSong ("Asa Branca");
    f.addAudio (loaded);
    f.addSong ("Xote");
    f.engine.loadSong (f.library.songs.front());
    show();

    selectSong ("Xote");
    click (screen->deleteButton);
    waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (f.engine.getSongId(), f.library.songs.front().id);
}

TEST_F (LibraryScreenTest, SaysSoWhenTheDeletionCannotBeWritten)
{
    f.addSong ("Asa Branca");
    show();
    // Done after the screen is built and before the deletion, so that the save is the step that
    // fails.
    f.breakLibraryFile();

    selectSong ("Asa Branca");
    click (screen->deleteButton);
    waitForAlert();
    // The click is posted, so the deletion runs when the loop below handles messages.
    findButton (*findOnDesktop<juce::AlertWindow>(), "Sim")->triggerClick();

    // The question and the failure alert have the same title. The title alone could match the
    // question that is still closing, so the text is checked as well.
    EXPECT_TRUE (pumpUntil ([]
                            {
                                auto* alert = findOnDesktop<juce::AlertWindow>();
                                return alert != nullptr && alert->getName() == juce::String::fromUTF8 (u8"Excluir música")
                                    && alert->getDescription().contains (libraryui::saveFailedText()); }));
    EXPECT_TRUE (f.library.songs.empty()); // the change stays in memory
}

// An import goes to the context as importedSong and opens the editor. The library keeps its one
// song, and no file is written at this stage.
TEST_F (LibraryScreenTest, ImportsAFolderIntoTheEditorWithoutTouchingTheLibrary)
{
    int opened = 0;
    f.context.editImportedSong = [&opened] (const juce::String&)
    { ++opened; };
    f.addSong ("Asa Branca");
    show();

    // A folder that exists but holds no audio is explained to the user, and the editor stays
    // closed.
    auto noAudio = f.temp / "sem-audio";
    noAudio.createDirectory();
    noAudio.getChildFile ("leia.txt").replaceWithText ("x");
    screen->importFolder (noAudio);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Importar pasta");
    EXPECT_EQ (alert.message, u (u8"Nenhum arquivo de áudio (wav/mp3) encontrado nesta pasta.\n\nOs VS comprados com "
                                 u8"produtores chegam como faixas em WAV ou MP3: escolha a pasta onde elas estão."));
    // Without this the old alert would still be on the desktop and the check for no alert below
    // would fail.
    closeAllAlerts();
    EXPECT_EQ (opened, 0);

    // A folder that does not exist is passed over silently, unlike one without audio.
    screen->importFolder (f.temp / "nao-existe");
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);

    auto stems = f.temp / "Meu VS";
    writeToneWav (stems.getChildFile ("Bateria.wav"));
    writeToneWav (stems.getChildFile ("Baixo.wav"));
    // Two WAV files become two subs of the imported song, and the editor is asked for once.
    screen->importFolder (stems);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (f.context.importedSong.countSubs(), 2);
    EXPECT_EQ (f.library.songs.size(), 1u);
    EXPECT_FALSE (f.library.file.exists());
}

// The choice affects later imports only. It takes effect at once in getVsFolder, in the button's
// tooltip and in the settings file, while the path stored in an existing song stays the same.
TEST_F (LibraryScreenTest, StoresTheChosenVsFolderAtOnceAndLeavesSongPathsAlone)
{
    auto& song = f.addSong ("Asa Branca");
    const auto audio = f.addAudio (song);
    show();

    auto chosen = f.temp / "Meus VS novos";
    chosen.createDirectory();
    screen->useVsFolder (chosen);

    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Pasta dos VS");
    EXPECT_EQ (alert.message, u (u8"Os VS importados agora serão guardados em:\n") + chosen.getFullPathName() + u (u8"\n\nOs VS já importados continuam onde estão."));
    EXPECT_EQ (getVsFolder(), chosen);
    EXPECT_TRUE (screen->folderButton.getTooltip().endsWith ("\nAtual: " + chosen.getFullPathName()));
    EXPECT_EQ (f.library.songs.front().tracks[0].subs[0].file, audio.getFullPathName());

    // Read back from the file, as the next start does.
    juce::PropertiesFile::Options xml;
    xml.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile fromDisk (f.settings.user().getFile(), xml);
    EXPECT_EQ (fromDisk.getValue ("vsLibraryDir"), chosen.getFullPathName());

    closeAllAlerts();
    // A folder that does not exist is ignored without an alert, and the earlier choice stays in
    // force.
    screen->useVsFolder (f.temp / "nao-existe");
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    EXPECT_EQ (getVsFolder(), chosen);
}

// Edit, play and delete depend on a selection. Creating does not: it uses the same editSong call
// with an empty id, which is why the first record is "edit:" with nothing after it.
TEST_F (LibraryScreenTest, SongButtonsNeedASelectedSongAndCallTheContext)
{
    juce::StringArray calls;
    f.context.editSong = [&calls] (const juce::String& id)
    { calls.add ("edit:" + id); };
    f.context.playSong = [&calls] (const juce::String& id)
    { calls.add ("play:" + id); };
    const auto id = f.addSong ("Asa Branca").id;
    show();

    for (auto* button : { &screen->editButton, &screen->playButton, &screen->deleteButton })
        EXPECT_FALSE (button->isEnabled());

    click (screen->createButton);
    selectSong ("Asa Branca");

    for (auto* button : { &screen->editButton, &screen->playButton, &screen->deleteButton })
        EXPECT_TRUE (button->isEnabled());

    click (screen->editButton);
    click (screen->playButton);
    pumpFor (20);
    EXPECT_EQ (calls, (juce::StringArray { "edit:", "edit:" + id, "play:" + id }));

    // A row whose song has gone from the library acts on nothing.
    f.library.songs.clear();
    // The screen was not refreshed, so its row is still there. Selecting a row that is already
    // selected changes nothing in a JUCE list, so it is cleared first to make the screen look the
    // song up again.
    screen->songList.selectRow (-1);
    screen->songList.selectRow (0);
    EXPECT_EQ (screen->selectedSong(), nullptr);
    EXPECT_FALSE (screen->editButton.isEnabled());
}

// Clicking again does not bring an open window to the front but adds another, so two clicks give
// two windows, each closed on its own.
TEST_F (LibraryScreenTest, OpensOneCatalogueWindowPerClick)
{
    show();
    click (screen->catalogButton);
    click (screen->catalogButton);
    pumpFor (20);
    ASSERT_EQ (screen->getNumCatalogWindows(), 2);

    auto* window = screen->getCatalogWindow (0);
    EXPECT_EQ (window->getName(), u (u8"TRILHORA - Catálogo de VS"));
    // The cast confirms that the window holds the catalogue panel and gives access to its loading
    // state and label.
    auto* panel = dynamic_cast<CatalogPanel*> (window->getContentComponent());
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getWidth(), 980);
    EXPECT_EQ (panel->getHeight(), 640);

    // No service address is configured here: the panel says there is no connection.
    EXPECT_TRUE (pumpUntil ([panel]
                            { return ! panel->isLoading(); }));
    EXPECT_EQ (panel->statusLabel.getText(), catalog::noConnectionText());

    // Closes one of the two through the window's own close handler. The count is awaited with the
    // loop running, so removal may happen after the call returns.
    window->userTriedToCloseWindow();
    EXPECT_TRUE (pumpUntil ([this]
                            { return screen->getNumCatalogWindows() == 1; }));
}

TEST_F (LibraryScreenTest, Snapshots)
{
    // The songs differ in what they leave out: one has no artist, some have no key or tempo, and
    // one title is too long for a narrow row.
    auto& coracao = f.addSong (u (u8"CORAÇÃO"), "Banda Sol", "Pop", 245.0);
    coracao.key = "Sol";
    coracao.bpm = 98.5;
    f.addAudio (coracao);
    f.addSong (u (u8"Música 2"), "Trio Nordeste", u (u8"Forró"), 190.0).bpm = 132.0;
    f.addSong (u (u8"Música 10"), "", u (u8"Forró"));
    f.addSong ("Saudade de uma cidade com um nome muito comprido para caber", "Gonzaga", "Xote", 3601.0);
    show();
    // In natural order "CORAÇÃO" is row 0 and "Música 2" row 1, so the pictures show a selected
    // song below the first row.
    screen->songList.selectRow (1);

    const std::vector<std::tuple<int, int, const char*>> sizes {
        { nominalWidth, nominalHeight, "library-screen-nominal" },
        { smallestWidth, smallestHeight, "library-screen-smallest" },
    };

    // The same screen is resized in place, so the second pass also shows that the layout adapts
    // and keeps working after a change of size.
    for (const auto& [w, h, name] : sizes)
    {
        screen->setSize (w, h);
        const auto image = snapshot (*screen);
        savePng (image, name);
        EXPECT_COLOUR_NEAR (image.getPixelAt (18, h / 2), Palette::panel, 2);
        // The play button must keep 30 free on the right, ending at 1410 or before at the nominal
        // width and at 1150 or before at the smallest. The list has to end above it, or rows would
        // be hidden behind the buttons.
        EXPECT_TRUE (screen->playButton.getRight() <= w - 30);
        EXPECT_TRUE (screen->songList.getBottom() < screen->playButton.getY());
    }
}

} // namespace
} // namespace tra::test
