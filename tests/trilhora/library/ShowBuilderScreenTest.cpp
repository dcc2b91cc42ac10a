// "Montar Show": new shows and blocks, the summary line, moving and adding songs, what is saved
// and when, opening on stage, and the look of the screen.
#include "LibraryTestSupport.h"

#include "trilhora/library/LibraryHelpers.h"
#include "trilhora/library/ShowBuilderScreen.h"
#include "trilhora/ui/TextsDialog.h"

namespace tra::test
{
namespace
{
using Rows = std::vector<std::pair<int, int>>;

// Every screen starts at the nominal size through show(); the smallest size is used by Snapshots
// alone.
constexpr int nominalWidth = 1440, nominalHeight = 788;
constexpr int smallestWidth = 1180, smallestHeight = 628;

// Accented literals need this because the plain const char* constructor of juce::String expects
// ASCII.
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// A test usually fills f first and then calls show(). The helpers that read the setlist or the
// repertoire go through the screen pointer, so they must not be called before show().
class ShowBuilderTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Prompts are closed while the screen that opened them still exists.
        closeAllAlerts();
        screen.reset();
    }

    // Calling it again replaces the screen, and a reference kept from an earlier call dangles from
    // then on.
    ShowBuilderScreen& show()
    {
        screen = std::make_unique<ShowBuilderScreen> (f.context);
        screen->setSize (nominalWidth, nominalHeight);
        // A test that adds shows to f after this point has to call refresh() itself, as the first
        // test does.
        screen->refresh();
        return *screen;
    }

    /** Song ids s1..sN titled "Música 1".."Música N". */
    juce::StringArray addSongs (int count, double durationEach = 0.0)
    {
        juce::StringArray ids;

        // The title number comes from the size of the library and not from i, so a second call
        // goes on counting: addSongs (8) and then addSongs (7) ends at "Música 15" with the id
        // song-15.
        for (int i = 0; i < count; ++i)
            ids.add (f.addSong (u (u8"Música ") + juce::String (f.library.songs.size() + 1), "Banda", {}, durationEach).id);

        return ids;
    }

    // Both indices count from 0, and a song index of -1 means the header of the block. A pair that
    // is not listed gives -1.
    int rowOf (int block, int song) const
    {
        const auto& rows = screen->getSetlistRows();

        for (int i = 0; i < (int) rows.size(); ++i)
            if (rows[(size_t) i].blockIndex == block && rows[(size_t) i].songIndex == song)
                return i;

        return -1;
    }

    // The pair { -9, -9 } stands for no valid selection. It differs from a block header, which has
    // a real block index and -1 as its song index.
    std::pair<int, int> selectedRow() const
    {
        const auto row = screen->setlist.getSelectedRow();

        // The upper bound covers a selection that points past the end of the current rows.
        if (row < 0 || row >= (int) screen->getSetlistRows().size())
            return { -9, -9 };

        const auto& r = screen->getSetlistRows()[(size_t) row];
        return { r.blockIndex, r.songIndex };
    }

    // The row is looked up in the repertoire as it is listed now, since sorting and searching make
    // it differ from the library order. Select again after either changes.
    void selectRepertoire (const juce::String& id)
    {
        screen->repertoireList.selectRow (screen->getRepertoireIds().indexOf (id));
    }

    // Returns a reference into the vector of shows, so fetch it anew after a show is added or
    // deleted. The library must hold at least one show.
    Show& theShow() { return f.library.shows.front(); }

    // Declared before the screen, so the library, engine and settings behind the context outlive
    // it.
    LibraryFixture f;
    std::unique_ptr<ShowBuilderScreen> screen;
};

TEST_F (ShowBuilderTest, EmptyLibraryShowsNoShowAndDisablesTheShowWidgets)
{
    show();
    EXPECT_EQ (screen->nameLabel.getText(), "Nenhum show selecionado");
    EXPECT_TRUE (screen->hintLabel.isVisible());

    // The casts give the braces one common element type, as the widgets belong to different
    // classes.
    for (juce::Component* c : { (juce::Component*) &screen->dateEditor, (juce::Component*) &screen->venueEditor, (juce::Component*) &screen->textsButton, (juce::Component*) &screen->blockButton, (juce::Component*) &screen->openButton, (juce::Component*) &screen->renameShowButton, (juce::Component*) &screen->deleteShowButton, (juce::Component*) &screen->upButton })
        EXPECT_FALSE (c->isEnabled());

    // The inner braces are one block without songs; a bare {} in that place would be a show with
    // no block at all.
    f.addShow ("Primeiro", { {} });
    f.addShow ("Segundo", { {} });
    screen->refresh();
    EXPECT_EQ (screen->getSelectedShowId(), "show-1");
    EXPECT_EQ (screen->showsList.getSelectedRow(), 0);
    EXPECT_FALSE (screen->hintLabel.isVisible());
    EXPECT_TRUE (screen->openButton.isEnabled());
}

// An older show comes first, so the selection of row 1 proves that the new show was selected and
// not just the first one.
TEST_F (ShowBuilderTest, NewShowHasOneEmptyBlockIsSelectedAndSaved)
{
    f.addShow ("Antigo", { {} });
    show();
    click (screen->newShowButton);
    ASSERT_TRUE (answerPrompt ("festa junina"));

    ASSERT_EQ (f.library.shows.size(), 2u);
    const auto& created = f.library.shows.back();
    // The capitals come from the prompt's field, which answerPrompt() fills through its input
    // filter.
    EXPECT_EQ (created.name, "FESTA JUNINA");
    ASSERT_EQ (created.blocks.size(), 1u);
    EXPECT_EQ (created.blocks[0].name, "Bloco 1");
    EXPECT_TRUE (created.blocks[0].songs.isEmpty());
    EXPECT_TRUE (created.date.isEmpty() && created.venue.isEmpty() && created.notices.isEmpty() && created.thanks.isEmpty());
    EXPECT_EQ (screen->getSelectedShowId(), created.id);
    EXPECT_EQ (screen->showsList.getSelectedRow(), 1);
    EXPECT_EQ (f.reloaded()->shows.size(), 2u);
}

TEST_F (ShowBuilderTest, PromptsTakeTheKeyboardWhenTheyOpen)
{
    f.addShow ("Primeiro", { {} });
    show();

    for (auto* button : { &screen->newShowButton, &screen->renameShowButton, &screen->blockButton })
    {
        // Names the button in a failure message, since the three share the same checks.
        SCOPED_TRACE (button->getName() + " " + button->getTooltip());
        click (*button);
        ASSERT_TRUE (pumpUntil ([]
                                { return findOnDesktop<juce::AlertWindow>() != nullptr; }));
        auto* alert = findOnDesktop<juce::AlertWindow>();
        auto* field = alert->getTextEditor ("txt");
        ASSERT_NE (field, nullptr);
        // Gives the prompt time to take the focus after it appears.
        pumpFor (50);
        EXPECT_TRUE (field->hasKeyboardFocus (false));

        // A key as the desktop delivers it lands in the field, without a click first (over the
        // suggested name, which opens selected).
        ASSERT_NE (alert->getPeer(), nullptr);
        alert->getPeer()->handleKeyPress (juce::KeyPress ('x', {}, 'x'));
        // A lone "X" shows two things: the key replaced the suggested name, and the field turned
        // it into a capital.
        EXPECT_EQ (field->getText(), "X");
        // Cancelling keeps the show unchanged for the next button.
        ASSERT_TRUE (answerAlert ("Cancelar"));
        pumpFor (30);
    }
}

// Both shows hold the same song, so the last checks can tell that deleting one show leaves the
// song and the other show alone.
TEST_F (ShowBuilderTest, RenamesAndDeletesAShowButNeverItsSongs)
{
    const auto ids = addSongs (1);
    f.addShow ("Primeiro", { { ids[0] } });
    f.addShow ("Segundo", { { ids[0] } });
    show();

    click (screen->renameShowButton);
    // The prompt suggests the stored name "Primeiro" in capitals.
    EXPECT_EQ (promptText(), "PRIMEIRO");
    ASSERT_TRUE (answerPrompt (u (u8"são joão")));
    EXPECT_EQ (f.reloaded()->shows.front().name, u (u8"SÃO JOÃO"));

    click (screen->deleteShowButton);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Excluir show");
    EXPECT_EQ (alert.message, u (u8"Excluir o show \"SÃO JOÃO\"? As músicas continuam na biblioteca."));
    ASSERT_TRUE (answerAlert ("Sim"));

    ASSERT_EQ (f.library.shows.size(), 1u);
    EXPECT_EQ (f.library.shows.front().name, "Segundo");
    EXPECT_EQ (f.library.songs.size(), 1u);
    // Deleting leaves nothing selected, although "Segundo" is still there.
    EXPECT_TRUE (screen->getSelectedShowId().isEmpty());
    EXPECT_EQ (screen->nameLabel.getText(), "Nenhum show selecionado");
    EXPECT_EQ (f.reloaded()->shows.size(), 1u);
}

TEST_F (ShowBuilderTest, StoresNoticesAndThanksFromTheTextsDialog)
{
    f.addShow ("Show", { {} });
    show();
    EXPECT_EQ (screen->textsButton.getButtonText(), "Avisos e agradecimentos...");

    click (screen->textsButton);
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() != nullptr; }));
    auto* window = findOnDesktop<juce::DialogWindow>();
    EXPECT_EQ (window->getName(), "Avisos e agradecimentos - Show");
    auto* dialog = findChild<TextsDialog> (*window);
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialog->getNumFields(), 2);
    EXPECT_EQ (dialog->getCaption (0).getText(), u (u8"AVISOS PARA O PÚBLICO"));
    dialog->getEditor (0).setText ("Siga a banda");
    dialog->getEditor (1).setText ("Equipe de som");
    // Accepts the texts as the dialog's own button would; window and dialog are not used after
    // this, because the dialog may be gone.
    dialog->finish (true);
    pumpFor (50);

    EXPECT_EQ (theShow().notices, "Siga a banda");
    EXPECT_EQ (theShow().thanks, "Equipe de som");
    EXPECT_EQ (f.reloaded()->shows.front().thanks, "Equipe de som");
    // The tick replaces the dots once the show has texts.
    EXPECT_EQ (screen->textsButton.getButtonText(), u (u8"Avisos e agradecimentos ✓"));
}

// Three blocks lead to the suggestion "BLOCO 4", taken here unchanged. Its header is the pair (3,
// -1), as blocks count from 0.
TEST_F (ShowBuilderTest, NewBlockOffersTheNextNumberAndSelectsTheNewHeader)
{
    f.addShow ("Show", { {}, {}, {} });
    show();
    click (screen->blockButton);
    EXPECT_EQ (promptText(), "BLOCO 4");
    ASSERT_TRUE (answerAlert ("OK"));

    ASSERT_EQ (theShow().blocks.size(), 4u);
    EXPECT_EQ (theShow().blocks[3].name, "BLOCO 4");
    EXPECT_EQ (selectedRow(), std::make_pair (3, -1));
}

TEST_F (ShowBuilderTest, SummaryCountsBlocksEntriesAndApproximateDuration)
{
    struct Case
    {
        std::vector<int> blockSizes;
        double secondsEach;
        const char* expected;
    };

    // Fifteen songs of 3725.9 / 15 seconds add up to 3725.9 s, which is 62 min 5.9 s: the fraction
    // is cut, giving 62:05 and not 62:06. Two songs of 3000 s give 100:00, so minutes are not
    // carried into hours. With no known duration that part is left out, and an empty block still
    // counts.
    const std::vector<Case> cases {
        { { 8, 7 }, 3725.9 / 15.0, u8"2 blocos   |   15 músicas   |   duração aprox. 62:05" },
        { { 2 }, 3000.0, u8"1 blocos   |   2 músicas   |   duração aprox. 100:00" },
        { { 3, 0 }, 0.0, u8"2 blocos   |   3 músicas" },
    };

    for (const auto& c : cases)
    {
        // Clearing both lists restarts the numbering of ids and titles for each case.
        f.library.songs.clear();
        f.library.shows.clear();
        std::vector<juce::StringArray> blocks;

        for (auto size : c.blockSizes)
            blocks.push_back (addSongs (size, c.secondsEach));

        f.addShow ("Show", blocks);
        show();
        EXPECT_EQ (screen->summaryLabel.getText(), u (c.expected));
    }
}

// A song that leaves its block upwards lands at the end of the one before: (1, 0) with step -1
// becomes (0, 2), behind two songs. Downwards it lands at the start of the next block. Inside a
// block it swaps with its neighbour, and a selected header moves the whole block with its songs.
TEST_F (ShowBuilderTest, MovesSongsAcrossBlockEdgesAndSwapsBlocks)
{
    const auto ids = addSongs (5);
    f.addShow ("Show", { { ids[0], ids[1] }, { ids[2], ids[3] }, { ids[4] } });
    show();

    struct Case
    {
        std::pair<int, int> from;
        int step;
        std::vector<juce::StringArray> blocksAfter;
        std::pair<int, int> selectedAfter;
    };

    // Each case starts from the result of the one before.
    const std::vector<Case> cases {
        { { 1, 0 }, -1, { { ids[0], ids[1], ids[2] }, { ids[3] }, { ids[4] } }, { 0, 2 } },
        { { 0, 2 }, 1, { { ids[0], ids[1] }, { ids[2], ids[3] }, { ids[4] } }, { 1, 0 } },
        { { 1, 0 }, 1, { { ids[0], ids[1] }, { ids[3], ids[2] }, { ids[4] } }, { 1, 1 } },
        { { 2, -1 }, -1, { { ids[0], ids[1] }, { ids[4] }, { ids[3], ids[2] } }, { 1, -1 } },
    };

    for (const auto& c : cases)
    {
        // The row is looked up again for each case, because the previous move changed the rows.
        screen->setlist.selectRow (rowOf (c.from.first, c.from.second));
        screen->moveSelected (c.step);
        std::vector<juce::StringArray> blocks;

        for (const auto& block : theShow().blocks)
            blocks.push_back (block.songs);

        EXPECT_EQ (blocks, c.blocksAfter) << c.from.first << "," << c.from.second << " step " << c.step;
        EXPECT_EQ (selectedRow(), c.selectedAfter);
    }

    EXPECT_EQ (f.reloaded()->shows.front().blocks[1].songs, juce::StringArray { ids[4] });
}

TEST_F (ShowBuilderTest, MovesAtTheOuterEdgesDoNothingAndSaveNothing)
{
    const auto ids = addSongs (2);
    f.addShow ("Show", { { ids[0] }, { ids[1] } });
    show();

    // The rows can be worked out up front only because none of these moves may change the setlist.
    for (const auto& [row, step] : Rows { { rowOf (0, -1), -1 }, { rowOf (0, 0), -1 }, { rowOf (1, 0), 1 }, { rowOf (1, -1), 1 } })
    {
        screen->setlist.selectRow (row);
        screen->moveSelected (step);
    }

    EXPECT_EQ (theShow().blocks[0].songs, juce::StringArray { ids[0] });
    EXPECT_EQ (theShow().blocks[1].songs, juce::StringArray { ids[1] });
    // The library file first appears with a save, so its absence shows that nothing was written.
    EXPECT_FALSE (f.library.file.exists());
}

// With no setlist row selected the song goes to the end of the last block. The same song is added
// three times, as a show may repeat a song, even within one block.
TEST_F (ShowBuilderTest, AddsTheRepertoireSongAfterTheSelectedRowOrAtTheEndOfTheLastBlock)
{
    const auto ids = addSongs (3);
    f.addShow ("Show", { { ids[0] }, { ids[1] } });
    show();

    selectRepertoire (ids[2]);
    click (screen->addButton);
    EXPECT_EQ (theShow().blocks[1].songs, (juce::StringArray { ids[1], ids[2] }));
    EXPECT_EQ (selectedRow(), std::make_pair (1, 1));

    screen->setlist.selectRow (rowOf (0, 0));
    selectRepertoire (ids[2]);
    click (screen->addButton);
    EXPECT_EQ (theShow().blocks[0].songs, (juce::StringArray { ids[0], ids[2] }));
    EXPECT_EQ (selectedRow(), std::make_pair (0, 1));

    screen->setlist.selectRow (rowOf (0, -1)); // a block header: the end of that block
    selectRepertoire (ids[2]);
    click (screen->addButton);
    EXPECT_EQ (theShow().blocks[0].songs, (juce::StringArray { ids[0], ids[2], ids[2] }));
    EXPECT_EQ (f.reloaded()->shows.front().blocks[0].songs.size(), 3);
}

TEST_F (ShowBuilderTest, AddingToAShowWithoutBlocksCreatesBlocoUm)
{
    const auto id = addSongs (1)[0];
    f.addShow ("Show", {});
    show();
    // Adding depends on a selected repertoire song, not on the show having a block.
    EXPECT_FALSE (screen->addButton.isEnabled());

    selectRepertoire (id);
    EXPECT_TRUE (screen->addButton.isEnabled());
    click (screen->addButton);
    ASSERT_EQ (theShow().blocks.size(), 1u);
    EXPECT_EQ (theShow().blocks[0].name, "Bloco 1");
    EXPECT_EQ (theShow().blocks[0].songs, juce::StringArray { id });
}

TEST_F (ShowBuilderTest, SavesADateOrVenueOnlyWhenItChanged)
{
    f.addShow ("Show", { {} }).date = "10/06/2026";
    show();

    screen->dateEditor.setText ("10/06/2026");
    // The callbacks are called directly. Both Return and losing the focus store the field, but an
    // unchanged text must not lead to a save.
    screen->dateEditor.onReturnKey();
    EXPECT_FALSE (f.library.file.exists());

    screen->dateEditor.setText ("11/06/2026");
    screen->dateEditor.onFocusLost();
    EXPECT_EQ (f.reloaded()->shows.front().date, "11/06/2026");

    // The field is emptied so that the inserted text is all it holds; setText() would bypass the
    // input filter that makes the capitals.
    screen->venueEditor.clear();
    screen->venueEditor.insertTextAtCaret (u (u8"praça são joão")); // as typed, through its filter
    screen->venueEditor.onReturnKey();
    EXPECT_EQ (f.reloaded()->shows.front().venue, u (u8"PRAÇA SÃO JOÃO"));
}

TEST_F (ShowBuilderTest, RemovesASongAtOnceButAsksBeforeRemovingABlock)
{
    const auto ids = addSongs (2);
    f.addShow ("Show", { { ids[0], ids[1], ids[0] }, { ids[1] } });
    show();

    // The same song is also at position 0, so this checks that the selected entry goes and not the
    // first one with that id.
    screen->setlist.selectRow (rowOf (0, 2));
    click (screen->removeButton);
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    EXPECT_EQ (theShow().blocks[0].songs, (juce::StringArray { ids[0], ids[1] }));

    screen->setlist.selectRow (rowOf (1, -1));
    click (screen->removeButton);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Remover bloco");
    EXPECT_EQ (alert.message, u (u8"Remover o bloco \"Bloco 2\" e suas músicas deste show?"));
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (theShow().blocks.size(), 1u);
    EXPECT_EQ (f.library.songs.size(), 2u);
}

TEST_F (ShowBuilderTest, SaysSoWhenAShowEditCannotBeWritten)
{
    const auto ids = addSongs (1);
    f.addShow ("Show", { { ids[0] } });
    show();
    // Broken only after the screen is up, so the failing save is the one made by the removal.
    f.breakLibraryFile();

    screen->setlist.selectRow (rowOf (0, 0));
    click (screen->removeButton);
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Montar Show");
    EXPECT_EQ (alert.message, libraryui::saveFailedText());
    EXPECT_TRUE (theShow().blocks[0].songs.isEmpty()); // kept in memory
}

// The index counts songs over the whole show and skips headers. The first block has five songs, so
// the header of the second gives 5 and its second song gives 6. Without a selected row the show
// opens at 0.
TEST_F (ShowBuilderTest, OpensOnStageAtTheSongPositionOfTheSelectedRow)
{
    std::vector<std::pair<juce::String, int>> opened;
    f.context.playShow = [&opened] (const juce::String& id, int index)
    { opened.push_back ({ id, index }); };
    const auto ids = addSongs (7);
    f.addShow ("Show", { { ids[0], ids[1], ids[2], ids[3], ids[4] }, { ids[5], ids[6] } });
    show();

    screen->setlist.deselectAllRows();
    click (screen->openButton);
    screen->setlist.selectRow (rowOf (1, -1));
    click (screen->openButton);
    screen->setlist.selectRow (rowOf (1, 1));
    click (screen->openButton);
    EXPECT_EQ (opened, (std::vector<std::pair<juce::String, int>> { { "show-1", 0 }, { "show-1", 5 }, { "show-1", 6 } }));

    // The show vanishes without a refresh(), and opening must then make no call.
    f.library.shows.clear();
    screen->openOnStage();
    EXPECT_EQ (opened.size(), 3u);
}

TEST_F (ShowBuilderTest, PaintsARemovedSongAsRemovedInRed)
{
    const auto ids = addSongs (1);
    // No song in the library has the id "sumiu", which is what a deleted song leaves in a show. It
    // still counts in the summary.
    f.addShow ("Show", { { ids[0], "sumiu" } });
    show();

    // The row of an existing song is the control: it must hold no red pixel.
    EXPECT_FALSE (hasColour (paintRow (screen->setlist, rowOf (0, 0)), Palette::red));
    EXPECT_TRUE (hasColour (paintRow (screen->setlist, rowOf (0, 1)), Palette::red));
    EXPECT_EQ (screen->summaryLabel.getText(), u (u8"1 blocos   |   2 músicas"));
}

TEST_F (ShowBuilderTest, RepertoireSearchKeepsAccentsAndSortsNaturally)
{
    f.addSong (u (u8"Música 10"));
    f.addSong (u (u8"CORAÇÃO"));
    f.addSong (u (u8"Música 2"), "Trio", u (u8"Forró"));
    show();

    // "Música 2" sorts before "Música 10" because numbers compare by value. The search ignores
    // case, so "ação" finds "CORAÇÃO", but "acao" finds nothing. "trio" matches an artist.
    const std::vector<std::pair<juce::String, juce::StringArray>> cases {
        { "", { "song-2", "song-3", "song-1" } },
        { u (u8"ação"), { "song-2" } },
        { "acao", {} },
        { "trio", { "song-3" } },
    };

    for (const auto& [query, expected] : cases)
    {
        screen->repertoireSearch.setText (query, true);
        pumpFor (20); // the change message is posted
        EXPECT_EQ (screen->getRepertoireIds(), expected) << query;
    }
}

TEST_F (ShowBuilderTest, Snapshots)
{
    auto ids = addSongs (6, 215.0);
    f.library.songs[1].title = u (u8"CORAÇÃO DE ESTUDANTE COM UM TÍTULO BEM COMPRIDO");
    f.library.songs[2].bpm = 98.5;
    // The reference s must be filled in before the next addShow(), which may move the shows in
    // memory.
    auto& s = f.addShow ("FESTA JUNINA 2026", { { ids[0], ids[1], ids[2] }, { ids[3], "removida" } });
    s.date = "24/06/2026";
    s.venue = u (u8"PRAÇA CENTRAL");
    s.notices = "Siga a banda";
    f.addShow ("Casamento", { { ids[4] } });
    show();
    screen->setlist.selectRow (2);
    screen->repertoireList.selectRow (1);

    const std::vector<std::tuple<int, int, const char*>> sizes {
        { nominalWidth, nominalHeight, "show-builder-nominal" },
        { smallestWidth, smallestHeight, "show-builder-smallest" },
    };

    for (const auto& [w, h, name] : sizes)
    {
        // Resizing the same screen also checks that it lays itself out again and keeps its
        // contents.
        screen->setSize (w, h);
        const auto image = snapshot (*screen);
        savePng (image, name);
        EXPECT_EQ (screen->textsButton.getButtonText(), u (u8"Avisos e agradecimentos ✓"));
        // The open button may touch the repertoire list but not reach into it, while the setlist
        // must end strictly above the block button.
        EXPECT_LE (screen->openButton.getRight(), screen->repertoireList.getX());
        EXPECT_LT (screen->setlist.getBottom(), screen->blockButton.getY());
    }
}

} // namespace
} // namespace tra::test
