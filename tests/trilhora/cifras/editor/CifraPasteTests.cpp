// The paste dialog's two pages: what each marker is offered and receives, the key box and the
// transposition, the texts of the review rows, and the refusals of the paste page.
#include "CifraEditorTestSupport.h"

#include "trilhora/cifras/editor/CifraPaste.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Parses into two parts: 0 is the intro, a row of chords with no lyrics, and 1 is the refrain with
// two lyric lines under chords. The part indices and the "2 linhas" texts expected in the tests
// below depend on this order and these line counts. Its "Tom: G" line means the key is read rather
// than guessed.
const char* const refraoChart = u8"Tom: G\n"
                                u8"[Intro] G  D  Em  C\n"
                                u8"\n"
                                u8"[Refrão]\n"
                                u8"G        D\n"
                                u8"Vem cantar comigo\n"
                                u8"Em        C\n"
                                u8"Esta canção\n";

class CifraPasteDialog : public CifraEditorTest
{
protected:
    // Builds the dialog content without a window and with a null callback, so results are read
    // from apply() instead of being delivered. The text box posts its change message, so the text
    // is there at once but whatever reacts to the change needs the message loop. Tests that call
    // analyse() directly need no pumping.
    std::unique_ptr<CifraPaste> make (const juce::String& key, std::vector<Marker> markers, const juce::String& text)
    {
        auto paste = std::make_unique<CifraPaste> (key, std::move (markers), nullptr);
        paste->textBox.setText (text, true);
        return paste;
    }
};
} // namespace

TEST_F (CifraPasteDialog, TwoMarkersOfOneSectionBothGetTheOnePart)
{
    auto paste = make ("G", { makeMarker ("Intro", {}), makeMarker (utf8 (u8"Refrão"), {}), makeMarker ("Verso", {}), makeMarker (utf8 (u8"Refrão"), {}) }, utf8 (refraoChart));
    ASSERT_TRUE (paste->analyse());
    EXPECT_TRUE (paste->isReviewPage());
    // One entry per marker, in marker order: a part's index, or -1 for no change. Part 1 appears
    // twice because taking a part does not use it up, and "Verso" gets -1 because the chart has no
    // section of that name.
    EXPECT_EQ (paste->getChoices(), (std::vector<int> { 0, 1, -1, 1 }));

    std::vector<PasteMarkerStats> stats;
    const auto markers = paste->apply (&stats);
    // These markers had no lyrics, so the part supplies them along with the chords, and the pasted
    // words arrive in capitals.
    EXPECT_EQ (markers[1].lyrics, utf8 (u8"VEM CANTAR COMIGO\nESTA CANÇÃO"));
    EXPECT_EQ (markers[3].lyrics, markers[1].lyrics);
    EXPECT_EQ (paste->getRow (3).result.getText(), "letra + notas (2 linhas)");
    EXPECT_EQ (paste->getRow (0).result.getText(), "notas: G  D  Em  C");
    EXPECT_EQ (paste->getRow (2).result.getText(), utf8 (u8"não muda"));
    EXPECT_EQ (paste->getRow (2).name.getText(), "VERSO   (sem letra)");
}

TEST_F (CifraPasteDialog, UnnamedMarkersTakeThePartsInOrderUnlessSomeMarkerHasLyrics)
{
    const auto chart = utf8 (u8"[Parte A]\nG    D\numa linha\n\n[Parte B]\nEm   C\noutra linha\n");
    auto withoutLyrics = make ("G", { makeMarker ("Alfa", {}), makeMarker ("Beta", {}), makeMarker ("Gama", {}) }, chart);
    ASSERT_TRUE (withoutLyrics->analyse());
    // No marker name matches a section, so parts are dealt by position: Alfa takes 0, Beta takes
    // 1, and Gama is left with -1 because the chart has only two parts.
    EXPECT_EQ (withoutLyrics->getChoices(), (std::vector<int> { 0, 1, -1 }));
    EXPECT_EQ (withoutLyrics->getRow (2).choice.getText(), utf8 (u8"Não mudar"));

    auto withLyrics = make ("G", { makeMarker ("Alfa", {}), makeMarker ("Beta", "uma linha") }, chart);
    ASSERT_TRUE (withLyrics->analyse());
    // One marker with lyrics is enough to turn off dealing by position, so Alfa gets -1 although
    // part 0 is free. -2 means the chords are found by matching the marker's own lyric lines.
    EXPECT_EQ (withLyrics->getChoices(), (std::vector<int> { -1, -2 }));
    EXPECT_EQ (withLyrics->getRow (1).choice.getText(), "Notas pela letra (acha cada linha na cifra)");
    // A marker with lyrics is offered the parts as "Notas de: ..."
    EXPECT_EQ (withLyrics->getRow (1).choice.getItemText (2), "Notas de: [Parte A]  uma linha  (1 linha)");
}

TEST_F (CifraPasteDialog, KeyBoxCaptionAndTransposeToggle)
{
    // No "Tom:" line: the key comes from the first chord and the caption says so.
    auto guessed = make ("E", { makeMarker ("Verso", "uma linha bonita") }, "A#        D#\numa linha bonita\n");
    ASSERT_TRUE (guessed->analyse());
    EXPECT_EQ (guessed->keyCaption.getText(), utf8 (u8"A cifra colada está em (provável)"));
    EXPECT_EQ (guessed->keyBox.getText(), "A#"); // not among the 28: added and selected
    EXPECT_GT (guessed->keyBox.getSelectedId(), 100);
    EXPECT_EQ (guessed->transposeToggle.getButtonText(), utf8 (u8"Transpor para E (tom da música):  +6 semitons"));
    // A# is semitone 10 and E is 4, so 4 - 10 wraps round the octave to +6.
    EXPECT_TRUE (guessed->transposeToggle.isEnabled());
    // D# + 6 is A. The gap grows from eight spaces to nine because "E" is one character shorter
    // than "A#", which keeps the second chord in column 10 over the same syllable.
    EXPECT_EQ (guessed->apply()[0].chords.trim(), "E         A");

    // The song's own key: nothing to transpose, chords as pasted.
    auto same = make ("G", { makeMarker (utf8 (u8"Refrão"), {}) }, utf8 (refraoChart));
    ASSERT_TRUE (same->analyse());
    EXPECT_EQ (same->keyCaption.getText(), utf8 (u8"A cifra colada está em"));
    EXPECT_EQ (same->transposeToggle.getButtonText(), utf8 (u8"Mesmo tom da música (G): não precisa transpor"));
    EXPECT_FALSE (same->transposeToggle.isEnabled());
    same->keyBox.setSelectedId (6, juce::sendNotificationSync); // E: the song is in G, three up
    EXPECT_EQ (same->transposeToggle.getButtonText(), utf8 (u8"Transpor para G (tom da música):  +3 semitons"));
    // The key picked by hand overrides the chart's own "Tom: G": G + 3 is A# and D + 3 is F. The
    // second chord stays in column 9.
    EXPECT_EQ (same->apply()[0].chords.upToFirstOccurrenceOf ("\n", false, false).trimEnd(), "A#       F");

    // No usable song key.
    auto keyless = make ({}, { makeMarker (utf8 (u8"Refrão"), {}) }, utf8 (refraoChart));
    ASSERT_TRUE (keyless->analyse());
    EXPECT_EQ (keyless->transposeToggle.getButtonText(), utf8 (u8"A música não tem tom cadastrado: as notas ficam como foram coladas"));
    EXPECT_FALSE (keyless->transposeToggle.isEnabled());
}

TEST_F (CifraPasteDialog, ResultTextsOfLyricMatching)
{
    const auto chart = utf8 (u8"[Verso]\nG          D\nO sol nasceu no mar\nEm         C\nA vida vem de lá\n");
    // The three markers cover the three outcomes: two of three lines found, a single line found
    // under a section name the chart lacks, and nothing found.
    auto paste = make ("G", { makeMarker ("Verso", utf8 (u8"O sol nasceu no mar\nA vida vem de lá\nNada igual a nada")), makeMarker ("Ponte", utf8 (u8"O sol nasceu no mar")), makeMarker ("Fim", "xyzzy qwerty") }, chart);
    ASSERT_TRUE (paste->analyse());

    const struct
    {
        int row;
        const char* text;
        juce::Colour colour;
    } cases[] = {
        { 0, u8"notas em 2 de 3 linhas (as outras ficam como estão)", Palette::yellow },
        { 1, u8"notas na linha", Palette::green },
        { 2, u8"letra não encontrada na cifra colada (fica como está)", Palette::red },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        EXPECT_EQ (paste->getRow (c.row).result.getText(), utf8 (c.text));
        EXPECT_EQ (paste->getRow (c.row).result.findColour (juce::Label::textColourId), c.colour);
    }

    // Item ids start at 1, so id 1 is the first entry. The synchronous notification makes the row
    // recompute its result text before the next line reads it.
    paste->getRow (0).choice.setSelectedId (1, juce::sendNotificationSync); // "Não mudar"
    EXPECT_EQ (paste->getRow (0).result.getText(), utf8 (u8"não muda"));
    // The marker came in without chords, so leaving it unchanged means they are still empty.
    EXPECT_EQ (paste->apply()[0].chords, juce::String());
}

TEST_F (CifraPasteDialog, LongFirstLyricLinesAreCutAt38Characters)
{
    const juce::String line38 = juce::String::repeatedString ("a", 38), line39 = juce::String::repeatedString ("b", 39);
    auto paste = make ("G", { makeMarker ("Alfa", {}) }, "[Um]\nG\n" + line38 + "\n\n[Dois]\nD\n" + line39 + "\n");
    ASSERT_TRUE (paste->analyse());
    auto& box = paste->getRow (0).choice;
    // Item 0 is "Não mudar", so for a marker without lyrics the parts start at item 1. A marker
    // with lyrics also has the matching entry, which moves them to item 2.
    EXPECT_EQ (box.getItemText (1), "[Um]  " + line38 + "  (1 linha)");
    // 39 characters is one over the limit: the first 36 are kept and the ellipsis makes 37, while
    // a line of exactly 38 is shown whole.
    EXPECT_EQ (box.getItemText (2), "[Dois]  " + line39.substring (0, 36) + utf8 (u8"…") + "  (1 linha)");
}

TEST_F (CifraPasteDialog, PastePageRefusesBlankAndChordlessText)
{
    auto paste = make ("G", { makeMarker ("Verso", "uma linha") }, "   \n  ");
    EXPECT_FALSE (paste->mainButton.isEnabled());
    EXPECT_EQ (paste->mainButton.getButtonText(), "Continuar");

    // Any non-blank text enables the button, once the posted change message has run. Missing
    // chords are only discovered by analyse(), which then returns false, shows the alert and stays
    // on the paste page.
    paste->textBox.setText ("so letra aqui\nsem nada em cima", true);
    EXPECT_TRUE (pumpUntil ([&]
                            { return paste->mainButton.isEnabled(); }));
    EXPECT_FALSE (paste->analyse());
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Colar cifra");
    EXPECT_TRUE (alert.message.startsWith (utf8 (u8"Não encontrei notas nesse texto."))) << alert.message;
    EXPECT_FALSE (paste->isReviewPage());
}

TEST_F (CifraPasteDialog, ApplyDeliversOnceAndColarDeNovoKeepsTheText)
{
    int calls = 0;
    std::vector<Marker> delivered;
    // With no title given, the dialog falls back to "Colar cifra"; with no initial text, it opens
    // on the paste page.
    openPasteDialog ("G", { makeMarker ("Intro", {}), makeMarker (utf8 (u8"Refrão"), {}) }, [&] (std::vector<Marker> m)
                     { ++calls; delivered = std::move (m); },
                     {},
                     {});
    ASSERT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() != nullptr; }));
    auto* window = findOnDesktop<juce::DialogWindow>();
    EXPECT_EQ (window->getName(), "Colar cifra");
    auto* paste = dynamic_cast<CifraPaste*> (window->getContentComponent());
    ASSERT_NE (paste, nullptr);

    paste->textBox.setText (utf8 (refraoChart), true);
    ASSERT_TRUE (pumpUntil ([paste]
                            { return paste->mainButton.isEnabled(); }));
    savePng (snapshot (*paste), "cifra-colar-pagina-1");
    paste->mainButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([paste]
                            { return paste->isReviewPage(); }));
    // The intro counts as a part but adds no lyric lines, so both lines come from the refrain.
    EXPECT_EQ (paste->summaryLabel.getText(), "2 partes, 2 linhas de letra com notas");
    savePng (snapshot (*paste), "cifra-colar-pagina-2");

    paste->againButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([paste]
                            { return ! paste->isReviewPage(); }));
    EXPECT_EQ (paste->textBox.getText(), utf8 (refraoChart));
    paste->mainButton.triggerClick();
    // Clicks are posted, not run at once, so both wait in the queue. The first one analyses and
    // turns the page, and by the time the second is handled the same button applies.
    paste->mainButton.triggerClick(); // "Aplicar na cifra"
    EXPECT_TRUE (pumpUntil ([]
                            { return findOnDesktop<juce::DialogWindow>() == nullptr; }));
    // The callback writes to locals of this test, so the dialog has to be gone before the test
    // returns.
    EXPECT_EQ (calls, 1);
    ASSERT_EQ (delivered.size(), 2u);
    EXPECT_EQ (delivered[0].partChords, "G  D  Em  C");
}

} // namespace tra
