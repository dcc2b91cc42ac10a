// The "Cifras" screen over a library in a temporary folder: list and search, the key field and
// transposition, the font size, saving and linking, deleting, carrying chords to a VS, and
// pictures at the nominal and the smallest size.
#include "CifrasScreensTestSupport.h"

#include "trilhora/cifras/screens/CifrasScreen.h"
#include "trilhora/ui/SettingsKeys.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Holds UTF-8 bytes in a plain char pointer, so the tests pass it through utf8 before it becomes a
// juce::String. It has a key line, bracketed labels and chord lines placed over lyric lines.
const char* const luaChart = u8"Tom: E\n"
                             u8"\n"
                             u8"[Intro] E  B  C#m  A\n"
                             u8"\n"
                             u8"[Primeira Parte]\n"
                             u8"E                  B\n"
                             u8"A lua quando brilha\n"
                             u8"C#m             A\n"
                             u8"Falo de amor\n";

// Builds a chart that exists in memory until a test puts it in library.cifras. The fresh id lets
// tests find its row whatever the sorting does, and an empty songId means no VS is linked.
Cifra makeChart (const juce::String& title, const juce::String& artist = {}, const juce::String& key = {}, const juce::String& text = {}, const juce::String& songId = {})
{
    Cifra c;
    c.id = createUniqueId();
    c.title = title;
    c.artist = artist;
    c.key = key;
    c.text = text;
    c.songId = songId;
    return c;
}

// The song has no markers or tracks. The carrying test relies on that for its VS without markers
// and adds one marker by hand to the other.
Song makeSong (const juce::String& title, const juce::String& key = {})
{
    Song s;
    s.id = createUniqueId();
    s.title = title;
    s.key = key;
    return s;
}

// Tests fill library first, call show, then drive the screen's own fields and methods directly.
// What should have reached the disk is read back with libraryFileQuery.
class CifrasScreenTest : public ::testing::Test
{
protected:
    // The context holds plain pointers to members of this fixture, so it must be filled before a
    // screen is built on it. Setting the file here keeps saves inside the temporary folder.
    void SetUp() override
    {
        library.setFile (folder / "library.json");
        context.library = &library;
        context.properties = &settings.properties;
    }

    // Alerts go first, while the screen that opened them still exists. The screen then goes while
    // the library, settings and context it uses are alive.
    void TearDown() override
    {
        closeAllAlerts();
        screen.reset();
    }

    // Replaces any earlier screen, so a reference from a previous call dangles afterwards. The
    // refresh stands in for the one the main component makes when it shows the screen.
    CifrasScreen& show (int width = 1440, int height = 836)
    {
        screen = std::make_unique<CifrasScreen> (&context);
        screen->setSize (width, height);
        screen->refresh();
        return *screen;
    }

    // An id that is not listed gives the number of rows, one past the last, and not -1. With 5
    // rows a missing id yields 5.
    int rowOf (const juce::String& id) const
    {
        const auto& ids = screen->getRowIds();
        return (int) (std::find (ids.begin(), ids.end(), id) - ids.begin());
    }

    /** Typing into a field: through its input filter, then its change notification. */
    static void type (juce::TextEditor& editor, const juce::String& text)
    {
        // insertTextAtCaret runs the input filter, which setText would bypass. The change
        // notification arrives through the message loop, so it is pumped before the caller checks
        // anything.
        editor.insertTextAtCaret (text);
        pumpFor (30);
    }

    // Reads the saved file and not the library in memory, so a change that was not written shows
    // up. The -r option drops the quotes around strings, and numbers come back as text, such as
    // "1".
    juce::String libraryFileQuery (const juce::String& filter)
    {
        return runTool ({ "jq", "-r", filter, library.file.getFullPathName() }).trim();
    }

    // Members are destroyed in reverse order, so the screen would go before the context and the
    // context before the library it points to. Keep screen last.
    ScopedLookAndFeel lookAndFeel;
    TempFolder folder;
    TempSettings settings;
    Library library;
    AppContext context;
    std::unique_ptr<CifrasScreen> screen;
};
} // namespace

TEST_F (CifrasScreenTest, SearchFindsTitlesAndArtistsInAnyCaseAndSortsNaturally)
{
    // The search text "ana" occurs in the title "Cabana" and in the artist "JULIANA", and in none
    // of the other three charts. The X titles are stored in the wrong order so that sorting has
    // work to do.
    library.cifras = { makeChart ("X 10"), makeChart ("Cabana", utf8 (u8"Alguém")), makeChart ("Outra", "JULIANA"), makeChart ("X 9"), makeChart ("Nada a ver", utf8 (u8"Ninguém")) };
    auto& s = show();
    EXPECT_EQ (s.titleLabel.getText(), "CIFRAS  (5)");
    ASSERT_EQ (s.getRowIds().size(), 5u);
    // Plain text order would put "X 10" first, because "1" comes before "9". The row count
    // asserted above matters here, since rowOf gives a missing id a high number that could satisfy
    // this comparison.
    EXPECT_LT (rowOf (library.cifras[3].id), rowOf (library.cifras[0].id)); // "X 9" before "X 10"
    EXPECT_TRUE (s.hintLabel.isVisible());

    // The notification is asynchronous, so the rows are awaited. "Cabana" comes before "Outra"
    // because the matches stay sorted by title, even though the second one matched by artist.
    s.searchEditor.setText ("ana", true);
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.getRowIds().size() == 2; }));
    EXPECT_EQ (s.getRowIds()[0], library.cifras[1].id);
    EXPECT_EQ (s.getRowIds()[1], library.cifras[2].id);
    EXPECT_EQ (s.titleLabel.getText(), "CIFRAS  (5)"); // counts every chart, not the filtered ones

    // Emptying the vector tells the screen nothing. Changing the search text from "ana" to empty
    // is what makes it rebuild the rows and the count.
    library.cifras.clear();
    s.searchEditor.setText ({}, true);
    pumpFor (30);
    EXPECT_EQ (s.titleLabel.getText(), "CIFRAS  (0)");
    EXPECT_TRUE (s.getRowIds().empty());
}

TEST_F (CifrasScreenTest, TheOpenChartStaysSelectedAndInViewInTheList)
{
    // Index 38 is "Musica 39", which natural sorting places next to last of the 40 rows, far from
    // the top of the list.
    for (int i = 1; i <= 40; ++i)
        library.cifras.push_back (makeChart ("Musica " + juce::String (i)));

    auto& s = show (1180, 656);
    s.openChart (library.cifras[38].id);
    s.refresh();
    const int row = rowOf (library.cifras[38].id);
    EXPECT_EQ (s.list.getSelectedRow(), row);
    // With true the position is relative to the list's visible top left corner, scrolling
    // included. A row scrolled out of view would therefore fall outside the local bounds.
    const auto where = s.list.getRowPosition (row, true);
    EXPECT_TRUE (s.list.getLocalBounds().contains (where)) << where.toString();
}

TEST_F (CifrasScreenTest, KeyFieldFiltersAndTransposesOnlyBetweenKnownKeys)
{
    // The first chart has a key to transpose from, while the second is listed without one.
    library.cifras = { makeChart ("Lua", {}, "E", utf8 (luaChart)), makeChart ("Sem tom", {}, {}, "E    B\nA lua") };
    auto& s = show();
    s.openChart (library.cifras[0].id);
    EXPECT_FALSE (s.editMode); // a chart with text opens in the view
    EXPECT_TRUE (s.viewport.isVisible());
    EXPECT_EQ (s.list.getSelectedRow(), rowOf (library.cifras[0].id)); // the open chart is selected

    // Clearing without a notification leaves the open chart's key alone, so the typed text meets
    // the filter in an empty field. The filter corrects "c#m" to "C#m" and drops "7" altogether.
    s.keyEditor.setText ({}, false);
    type (s.keyEditor, "c#m");
    EXPECT_EQ (s.keyEditor.getText(), "C#m");
    s.keyEditor.setText ({}, false);
    type (s.keyEditor, "7");
    EXPECT_EQ (s.keyEditor.getText(), "");

    // setText skips both the filter and the notification here, so the chart moves when
    // applyKeyField runs and not before.
    s.keyEditor.setText ("F#", false);
    s.applyKeyField(); // Return
    EXPECT_EQ (s.currentKey, "F#");
    // From E to F# is two half steps: E becomes F#, B becomes C#, C#m becomes D#m and A becomes B.
    // The label is in capitals because the editor's text is written that way.
    EXPECT_TRUE (s.chartEditor.getText().contains ("[INTRO] F#  C#  D#m  B")) << s.chartEditor.getText();
    EXPECT_TRUE (s.unsavedEdits);
    EXPECT_EQ (s.saveButton.getButtonText(), "Salvar *");

    // A new chart without a key: F# is taken, nothing moves.
    s.unsavedEdits = false;
    s.newChart();
    s.chartEditor.setText ("E    B\nA lua", false);
    s.keyEditor.setText ("F#", false);
    s.applyKeyField();
    // Without a starting key there is no distance to move by, so F# is recorded as the key and the
    // chords stay E and B.
    EXPECT_EQ (s.currentKey, "F#");
    EXPECT_EQ (s.chartEditor.getText(), "E    B\nA lua");
}

TEST_F (CifrasScreenTest, HalfStepsTransposeByTheHeaderKeyOrBySpelling)
{
    // The key is left out of the chart's own field, so the E can be learned from the "Tom:" line
    // in the text alone.
    library.cifras = { makeChart ("Com Tom", {}, {}, "Tom: E\nE    B\nA lua") };
    auto& s = show();
    s.openChart (library.cifras[0].id);
    s.transposeBy (-1);
    EXPECT_EQ (s.keyEditor.getText(), "Eb");
    // The longer names use up one of the blanks between them: "E    B" has B at column 5, and "Eb
    // Bb" keeps Bb there. Chords thus stay over their syllables.
    EXPECT_TRUE (s.chartEditor.getText().contains ("Eb   Bb")) << s.chartEditor.getText();

    // Neither a key nor a "Tom:" line: flats going down, sharps going up, the key field left alone.
    s.unsavedEdits = false;
    s.newChart();
    s.chartEditor.setText ("E    B\nA lua", false);
    s.transposeBy (-1);
    EXPECT_EQ (s.keyEditor.getText(), "");
    EXPECT_TRUE (s.chartEditor.getText().startsWith ("Eb   Bb")) << s.chartEditor.getText();
    // Two half steps up from Eb and Bb give F and C. The shorter names get their blank back, so C
    // is still at column 5.
    s.transposeBy (2);
    EXPECT_TRUE (s.chartEditor.getText().startsWith ("F    C")) << s.chartEditor.getText();
}

TEST_F (CifrasScreenTest, FontSizeStopsAt48AndIsReadBackAtTheNextStart)
{
    library.cifras = { makeChart ("Lua", {}, "E", utf8 (luaChart)) };
    auto& s = show();
    s.openChart (library.cifras[0].id);
    ASSERT_TRUE (s.largerButton.isVisible());

    // Twenty steps of 2 ask for 40 more, which would take the view's default of 20 to 60. The size
    // must stop at 48, and the stored setting must hold the capped value too.
    for (int i = 0; i < 20; ++i)
        s.changeFontSize (2.0f);

    EXPECT_EQ (s.view.getFontSize(), 48.0f);
    EXPECT_EQ (settings.user().getDoubleValue (settingsKeys::cifraFontSize), 48.0);
    EXPECT_GE (s.view.getWidth(), s.view.contentSize().x);

    // A second screen on the same context shares its settings. No refresh or chart is involved, so
    // the size has to be read in the constructor.
    CifrasScreen next (&context);
    EXPECT_EQ (next.view.getFontSize(), 48.0f);
}

TEST_F (CifrasScreenTest, SavingNeedsANameAndOffersTheVsOfTheSameTitle)
{
    // The second title differs from the typed name in case and in outer blanks, so the match must
    // ignore both. Putting "Outra" first shows that the link goes to the matching song and not to
    // the first.
    library.songs = { makeSong ("Outra"), makeSong ("  Luz do Dia ") };
    auto& s = show();
    s.newChart();
    EXPECT_TRUE (s.isNew);
    EXPECT_EQ (s.deleteButton.getButtonText(), "Descartar");
    EXPECT_TRUE (s.chartEditor.isVisible());

    // An empty name makes saveChart return false and show an alert, and the library must remain
    // empty.
    EXPECT_FALSE (s.saveChart());
    EXPECT_EQ (waitForAlert().message, utf8 (u8"Dê um nome para a cifra (NOME DA MÚSICA) antes de salvar."));
    closeAllAlerts();
    EXPECT_TRUE (library.cifras.empty());

    type (s.nameEditor, "luz do dia");
    EXPECT_EQ (s.nameEditor.getText(), "LUZ DO DIA");
    s.chartEditor.setText ("E    B\nA lua", true);
    // The chart is already in the library when this returns; the question about the VS comes
    // afterwards and decides the link alone.
    EXPECT_TRUE (s.saveChart());
    ASSERT_EQ (library.cifras.size(), 1u);
    EXPECT_EQ (s.deleteButton.getButtonText(), "Excluir");

    const auto question = waitForAlert();
    EXPECT_EQ (question.message, utf8 (u8"Há um VS com o mesmo nome (\"  Luz do Dia \"). Vincular esta cifra a ele?"));
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr); // it does not ask again
    // Answering writes the library again, so the link is in the file without a further call to
    // saveChart.
    EXPECT_EQ (libraryFileQuery (".cifras[0].songId"), library.songs[1].id);
    EXPECT_EQ (s.vsCombo.getText(), "  Luz do Dia ");
    EXPECT_TRUE (s.carryButton.isEnabled());
    EXPECT_FALSE (s.unsavedEdits);
}

TEST_F (CifrasScreenTest, UnsavedEditsSurviveLeavingTheScreenAndAreWhatIsSaved)
{
    library.cifras = { makeChart ("Lua", "Banda", "E", utf8 (luaChart)) };
    // A round trip through the file makes the screen start from charts as they are after loading.
    // The id is read from the library again below, after the load.
    ASSERT_TRUE (library.save());
    library.load();
    auto& s = show();
    s.openChart (library.cifras[0].id);

    s.nameEditor.setText ({}, false);
    type (s.nameEditor, "lua nova");
    s.artistEditor.setText ({}, false);
    type (s.artistEditor, "outra banda");
    // A chart with text opens in the view, so the screen changes mode before text is typed into
    // the chart editor.
    s.setViewMode (true);
    s.chartEditor.moveCaretToEnd();
    type (s.chartEditor, "\nE\nNa beira do mar");
    ASSERT_TRUE (s.unsavedEdits);

    // Another screen, then back: the main component calls refresh when it shows the screen.
    s.setVisible (false);
    s.setVisible (true);
    // refresh must not refill the fields from the library while edits are pending, or the three
    // changes above would be lost.
    s.refresh();
    EXPECT_EQ (s.nameEditor.getText(), "LUA NOVA");
    EXPECT_EQ (s.artistEditor.getText(), "OUTRA BANDA");
    EXPECT_TRUE (s.chartEditor.getText().contains ("NA BEIRA DO MAR")) << s.chartEditor.getText(); // lyrics are written in capitals
    EXPECT_EQ (s.saveButton.getButtonText(), "Salvar *");

    ASSERT_TRUE (s.saveChart());
    // The file is checked as well as the fields, because a save that used the stored chart would
    // still look right on the screen.
    EXPECT_EQ (libraryFileQuery (".cifras[0].title"), "LUA NOVA");
    EXPECT_EQ (libraryFileQuery (".cifras[0].artist"), "OUTRA BANDA");
    EXPECT_TRUE (libraryFileQuery (".cifras[0].text").contains ("NA BEIRA DO MAR"));
}

TEST_F (CifrasScreenTest, AChartWhoseVsWasDeletedOpensUnlinked)
{
    // No song has this id, so the link cannot be resolved. The combo falls back to its first entry
    // and carrying is disabled.
    library.cifras = { makeChart ("Lua", {}, "E", utf8 (luaChart), "id-de-um-vs-apagado") };
    auto& s = show();
    s.openChart (library.cifras[0].id);
    EXPECT_EQ (s.vsCombo.getSelectedId(), 1);
    EXPECT_EQ (s.vsCombo.getText(), "Nenhum VS");
    EXPECT_FALSE (s.carryButton.isEnabled());
    EXPECT_EQ (library.cifras[0].songId, "id-de-um-vs-apagado"); // the library itself is not changed
}

TEST_F (CifrasScreenTest, DeletingReportsAFailedSaveAndKeepsTheChart)
{
    library.cifras = { makeChart ("Lua", {}, "E", utf8 (luaChart)), makeChart ("Sol") };
    auto& s = show();
    s.openChart (library.cifras[0].id);

    // The library's folder is a plain file: nothing can be written there.
    const auto blocked = folder / "bloqueado";
    // A path below a plain file cannot be created, so the save fails on any platform without
    // changing permissions.
    blocked.replaceWithText ("x");
    library.file = blocked.getChildFile ("library.json");

    s.deleteOrDiscard();
    EXPECT_EQ (waitForAlert().title, "Excluir cifra");
    clickAlertButton ("Sim"); // its answer opens the next alert at once
    const auto failure = waitForAlert();
    EXPECT_EQ (failure.message, utf8 (u8"Não foi possível salvar a cifra (biblioteca: ") + library.file.getFullPathName() + ").");
    closeAllAlerts();
    // The chart must be back in the library, and still open, once the failed save has been
    // reported. Otherwise memory and file would disagree.
    EXPECT_EQ (library.cifras.size(), 2u);
    EXPECT_TRUE (s.chartOpen);

    // With a writable path the same steps succeed, which shows that the failure left the screen
    // able to try again.
    library.file = folder / "library.json";
    s.deleteOrDiscard();
    const auto again = waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim")) << again.title << " / " << again.message;
    ASSERT_EQ (library.cifras.size(), 1u);
    EXPECT_FALSE (s.chartOpen);
    EXPECT_EQ (libraryFileQuery (".cifras | length"), "1");
    EXPECT_TRUE (s.hintLabel.isVisible());
}

TEST_F (CifrasScreenTest, AnsweringNaoKeepsTheOpenChartSelected)
{
    library.cifras = { makeChart ("A primeira", {}, {}, "E\nla"), makeChart ("B segunda", {}, {}, "A\nla") };
    auto& s = show();
    s.openChart (library.cifras[0].id);
    // Passing true sends the change notification, which is what marks the chart as edited once the
    // loop has been pumped.
    s.nameEditor.setText ("A PRIMEIRA MUDADA", true);
    pumpFor (30);
    EXPECT_TRUE (s.unsavedEdits);

    s.list.selectRow (rowOf (library.cifras[1].id));
    // The question quotes the stored title, not the changed text in the name field.
    EXPECT_EQ (waitForAlert().message, utf8 (u8"Descartar as alterações em \"A primeira\"?"));
    ASSERT_TRUE (answerAlert (utf8 (u8"Não")));
    // The click has already moved the selection to the second row, so it has to be put back on the
    // open chart. The loop is pumped first to let that settle.
    pumpFor (50);
    EXPECT_EQ (s.editedChart.id, library.cifras[0].id);
    EXPECT_EQ (s.list.getSelectedRow(), rowOf (library.cifras[0].id));

    s.list.selectRow (rowOf (library.cifras[1].id));
    waitForAlert();
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (s.editedChart.id, library.cifras[1].id);
    EXPECT_FALSE (s.unsavedEdits);

    // The main component's discard step leaves the list alone.
    s.nameEditor.setText ("OUTRO NOME", true);
    pumpFor (30);
    // This asks nothing: the fields return to the stored chart at once, and "B segunda" appears in
    // capitals as the name field shows it.
    s.discardChanges();
    EXPECT_EQ (s.nameEditor.getText(), "B SEGUNDA");
    EXPECT_FALSE (s.unsavedEdits);
}

TEST_F (CifrasScreenTest, ALargePasteIsRecolouredAndFillsTheEmptyFields)
{
    auto& s = show();
    s.newChart();
    // The whole text arrives as one insertion. Its first line gives the name, the second the
    // artist and the "Tom:" line the key, all of them empty in a new chart.
    s.chartEditor.insertTextAtCaret (utf8 (u8"Luz do Dia\nBanda Exemplo\nTom: A\n\n[Intro] A  E  F#m  D\n\nA       E\nA lua quando brilha\n"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return s.keyEditor.getText() == "A"; }));
    EXPECT_EQ (s.currentKey, "A");
    EXPECT_EQ (s.nameEditor.getText(), "LUZ DO DIA");
    EXPECT_EQ (s.artistEditor.getText(), "BANDA EXEMPLO");
    EXPECT_TRUE (s.unsavedEdits);
}

TEST_F (CifrasScreenTest, CarryingGoesThroughThePasteDialogAndSavesTheVs)
{
    auto song = makeSong ("Luz do Dia", "E");
    Marker intro;
    intro.id = "m1";
    intro.text = "Intro";
    // The library receives a copy of this song, so the local one keeps its original marker and id
    // for the comparisons below.
    song.markers = { intro };
    library.songs = { song, makeSong ("Sem marcas") };
    library.cifras = { makeChart ("Luz do Dia", {}, "E", utf8 (luaChart), song.id), makeChart ("Outra", {}, {}, "E", library.songs[1].id) };

    juce::String gotKey, gotText, gotTitle;
    std::function<void (std::vector<Marker>)> apply;
    // Takes the dialog's place: it records what the screen hands over and keeps the callback, so
    // the test can later act as the user who applies the result.
    context.openPasteDialog = [&] (const juce::String& key, const std::vector<Marker>& markers, std::function<void (std::vector<Marker>)> onApply, const juce::String& text, const juce::String& title)
    {
        gotKey = key;
        gotText = text;
        gotTitle = title;
        EXPECT_EQ (markers.size(), 1u);
        apply = std::move (onApply);
    };
    juce::StringArray changed;
    context.songChanged = [&] (const juce::String& id)
    { changed.add (id); };

    auto& s = show();
    s.openChart (library.cifras[1].id);
    s.carryToSong();
    // A VS without markers gets an alert in place of the dialog. Had the dialog been opened, its
    // check for one marker would fail.
    EXPECT_TRUE (waitForAlert().message.startsWith (utf8 (u8"O VS \"Sem marcas\" ainda não tem marcações.")));
    closeAllAlerts();

    s.openChart (library.cifras[0].id);
    s.carryToSong();
    EXPECT_EQ (gotKey, "E");
    EXPECT_EQ (gotTitle, "Levar a cifra para o VS \"Luz do Dia\"");
    EXPECT_TRUE (gotText.startsWith ("Tom: E"));
    // Calling an empty std::function throws, so the test stops here if the dialog was not opened.
    ASSERT_TRUE (apply);

    auto result = song.markers;
    result[0].partChords = "E  B  C#m  A";
    // The callback has to store the markers, save the library and report the change. The list
    // below must hold this song's id exactly once.
    apply (result);
    EXPECT_TRUE (waitForAlert().message.startsWith (utf8 (u8"Pronto! As notas foram para as marcações de \"Luz do Dia\".")));
    EXPECT_EQ (changed, juce::StringArray (song.id));
    EXPECT_EQ (libraryFileQuery (".songs[0].markers[0].partChords"), "E  B  C#m  A");
}

TEST_F (CifrasScreenTest, PicturesAtTheNominalAndTheSmallestSize)
{
    library.songs = { makeSong ("Luz do Dia", "E") };
    // The charts cover a linked one, one with an artist and key but no text, and two with a title
    // alone, so the pictures show different kinds of rows.
    library.cifras = { makeChart ("Luz do Dia", "Banda Exemplo", "E", utf8 (luaChart), library.songs[0].id),
                       makeChart ("Cabana", utf8 (u8"Alguém"), "G"),
                       makeChart ("X 9"),
                       makeChart ("X 10") };

    for (auto [w, h, name] : { std::tuple<int, int, const char*> { 1440, 836, "cifras-tela-ver" },
                               std::tuple<int, int, const char*> { 1180, 656, "cifras-tela-ver-menor" } })
    {
        // Each pass builds a new screen, so no layout or mode carries over from the larger size to
        // the smaller one.
        auto& s = show (w, h);
        s.openChart (library.cifras[0].id);
        EXPECT_TRUE (s.viewport.isVisible());
        EXPECT_GE (s.viewport.getWidth(), 300);
        savePng (snapshot (s), name);
    }

    // The member is used because the loop's reference is out of scope. It is the screen of the
    // last pass, so this picture has the smallest size.
    screen->setViewMode (true);
    savePng (snapshot (*screen), "cifras-tela-editar-menor");
}

} // namespace tra
