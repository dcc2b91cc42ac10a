// The chord editor's window (opening, closing by its buttons and by the title bar), the paste
// dialog, the monospaced columns, and pictures of the editor with a real song.
#include "CifraEditorTestSupport.h"

#include "trilhora/ui/ChordFont.h"

namespace tra
{
using namespace tra::test;

namespace
{
const juce::String songName = utf8 (u8"Luz da Manhã");

/** The dialog of that name, wherever it stands in the desktop's order: the window system may
    bring the window below it to the front while it opens. */
juce::DialogWindow* dialogNamed (const juce::String& name)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* w = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); w != nullptr && w->getName() == name)
            return w;

    return nullptr;
}

juce::DialogWindow* waitForDialog (const juce::String& name)
{
    pumpUntil ([&]
               { return dialogNamed (name) != nullptr; });
    return dialogNamed (name);
}

bool waitUntilGone (const juce::String& name)
{
    return pumpUntil ([&]
                      { return dialogNamed (name) == nullptr; });
}

CifraEditor* editorOf (juce::DialogWindow* window)
{
    return window != nullptr ? dynamic_cast<CifraEditor*> (window->getContentComponent()) : nullptr;
}

/** A chart as chord sites show it, in D. */
juce::String chartInD()
{
    return utf8 (u8"Luz da Manhã\n"
                 u8"Trilhora Demo\n"
                 u8"Tom: D\n"
                 u8"\n"
                 u8"[Intro] D  A  Bm  G\n"
                 u8"\n"
                 u8"[Primeira Parte]\n"
                 u8"D          A              Bm\n"
                 u8"Quando a manhã chegar no céu de São João\n"
                 u8"       G             D\n"
                 u8"Eu vou cantar de coração\n");
}
} // namespace

using CifraEditorWindow = CifraEditorTest;

TEST_F (CifraEditorWindow, OpensAModalResizableWindow)
{
    openChordEditor (songName, "E", luzDaManha(), {});
    auto* window = waitForDialog ("Cifra - " + songName);
    ASSERT_NE (window, nullptr);

    EXPECT_TRUE (window->isCurrentlyModal (false));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getBackgroundColour(), Palette::background);
    EXPECT_EQ (window->getConstrainer()->getMinimumWidth(), 900);
    EXPECT_EQ (window->getConstrainer()->getMinimumHeight(), 600);
    EXPECT_EQ (window->getConstrainer()->getMaximumWidth(), 2400);
    EXPECT_EQ (window->getConstrainer()->getMaximumHeight(), 1600);
    EXPECT_FALSE (window->escapeKeyPressed());

    auto* editor = editorOf (window);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1240);
    EXPECT_EQ (editor->getHeight(), 860);

    // Its tooltips are shown in its own window (a tooltip window of the main window would not reach them).
    juce::TooltipWindow* tips = nullptr;

    for (auto* child : window->getChildren())
        if (auto* t = dynamic_cast<juce::TooltipWindow*> (child))
            tips = t;

    ASSERT_NE (tips, nullptr);
    EXPECT_EQ (tips->getPeer(), editor->getPeer());

    window->closeButtonPressed(); // nothing changed: closes at once
    EXPECT_TRUE (waitUntilGone (window->getName()));
}

TEST_F (CifraEditorWindow, TheTitleBarCloseButtonAsksLikeCancel)
{
    int saves = 0;
    openChordEditor (songName, "E", luzDaManha(), [&] (std::vector<Marker>)
                     { ++saves; });
    auto* window = waitForDialog ("Cifra - " + songName);
    auto* editor = editorOf (window);
    ASSERT_NE (editor, nullptr);

    editor->typeAt (2, 0, "e");
    window->closeButtonPressed();

    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Cifra");
    EXPECT_EQ (alert.message, utf8 (u8"Descartar as alterações na cifra?"));
    ASSERT_TRUE (answerAlert (utf8 (u8"Não")));
    pumpFor (50);
    ASSERT_EQ (findOnDesktop<juce::DialogWindow>(), window); // still open, edits kept
    EXPECT_EQ (editor->getRowText (2).substring (0, 1), "E");

    window->closeButtonPressed();
    ASSERT_EQ (waitForAlert().message, utf8 (u8"Descartar as alterações na cifra?"));
    window->closeButtonPressed(); // a second click while asking: still one question
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_TRUE (waitUntilGone ("Cifra - " + songName));
    EXPECT_EQ (saves, 0);
}

TEST_F (CifraEditorWindow, KeysTypedIntoTheWindowReachTheRows)
{
    openChordEditor (songName, "E", luzDaManha(), {});
    auto* window = waitForDialog ("Cifra - " + songName);
    auto* editor = editorOf (window);
    ASSERT_NE (editor, nullptr);
    auto* peer = window->getPeer();
    ASSERT_NE (peer, nullptr);

    // Other suites open windows on the same display and may take the focus away between two
    // steps: each key is sent once the window has the focus again, and its effect is read before
    // the message loop runs (a key press is handled synchronously).
    const auto press = [&] (int code, juce::juce_wchar character, int focusedRow)
    {
        window->toFront (true);
        pumpUntil ([&]
                   { return peer->isFocused(); });

        if (auto* row = editor->getRowEditor (focusedRow); ! row->hasKeyboardFocus (true))
            row->grabKeyboardFocus();

        return peer->handleKeyPress (juce::KeyPress (code, juce::ModifierKeys(), character));
    };

    editor->placeCaret (2, 12);
    press ('c', 'c', 2);
    press ('#', '#', 2);
    pumpFor (20);
    EXPECT_EQ (editor->getRowText (2).substring (12, 14), "C#");

    EXPECT_TRUE (press (juce::KeyPress::tabKey, 0, 2)); // the first suggestion, not the next component
    EXPECT_EQ (editor->getRowText (2).substring (12, 15), "C#m");
    EXPECT_EQ (editor->getRowCaret (2), 16);

    EXPECT_TRUE (press (juce::KeyPress::downKey, 0, 2));
    EXPECT_TRUE (editor->getRowEditor (3)->hasKeyboardFocus (true));
    EXPECT_EQ (editor->getLastRow(), 3);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey, 0, 3));
    EXPECT_EQ (waitForAlert().message, utf8 (u8"Descartar as alterações na cifra?"));
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_TRUE (waitUntilGone ("Cifra - " + songName));
}

TEST_F (CifraEditorWindow, SaveHandsTheEditedMarkersOverAndCloses)
{
    int saves = 0;
    std::vector<Marker> saved;
    openChordEditor (songName, "E", luzDaManha(), [&] (std::vector<Marker> m)
                     { ++saves; saved = std::move (m); });
    auto* editor = editorOf (waitForDialog ("Cifra - " + songName));
    ASSERT_NE (editor, nullptr);

    editor->typeAt (7, 100, " | c#"); // the final: "A | B | E | C#"
    findButton (*editor, "Salvar *")->triggerClick();
    EXPECT_TRUE (waitUntilGone ("Cifra - " + songName));
    EXPECT_EQ (saves, 1);
    ASSERT_EQ (saved.size(), 5u);
    EXPECT_EQ (saved[4].partChords, "A | B | E | C#");
    EXPECT_EQ (saved[1].chords, luzDaManha()[1].chords);
}

TEST_F (CifraEditorWindow, PastingAChartFillsTheMarkersInTheEditorsKey)
{
    openChordEditor (songName, "E", { makeMarker ("Intro", {}), makeMarker ("Verso", utf8 (u8"QUANDO A MANHÃ CHEGAR NO CÉU DE SÃO JOÃO\n"
                                                                                           u8"EU VOU CANTAR DE CORAÇÃO")) },
                     {});
    auto* window = waitForDialog ("Cifra - " + songName);
    auto* editor = editorOf (window);
    ASSERT_NE (editor, nullptr);

    findButton (*editor, "Colar cifra de um site...")->triggerClick();
    auto* pasteWindow = waitForDialog ("Colar cifra");
    ASSERT_NE (pasteWindow, nullptr);
    EXPECT_EQ (pasteWindow->getWidth(), 1100);
    EXPECT_EQ (pasteWindow->getConstrainer()->getMinimumWidth(), 820);

    auto* paste = dynamic_cast<CifraPaste*> (pasteWindow->getContentComponent());
    ASSERT_NE (paste, nullptr);
    paste->textBox.setText (chartInD(), true);
    paste->mainButton.triggerClick(); // "Continuar"
    ASSERT_TRUE (pumpUntil ([&]
                            { return paste->isReviewPage(); }));
    EXPECT_EQ (paste->keyBox.getText(), "D");

    const auto shot = snapshot (*paste);
    savePng (shot, "cifra-editor-colar-cifra");

    paste->mainButton.triggerClick(); // "Aplicar na cifra"
    EXPECT_TRUE (waitUntilGone ("Colar cifra"));
    ASSERT_EQ (findOnDesktop<juce::DialogWindow>(), window);

    // D -> E: two semitones up, in sharps; the chords stand on the same syllables.
    EXPECT_TRUE (editor->isDirty());
    EXPECT_EQ (editor->getRowText (0).trim(), "E  B  C#m  A");
    EXPECT_EQ (editor->getRowText (1).trimEnd(), chordLine ({ { 0, "E" }, { 11, "B" }, { 26, "C#m" } }));
    EXPECT_EQ (editor->getRowText (2).trimEnd(), chordLine ({ { 7, "A" }, { 21, "E" } }));

    editor->closeEditor (false);
    ASSERT_EQ (waitForAlert().message, utf8 (u8"Descartar as alterações na cifra?"));
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_TRUE (waitUntilGone ("Cifra - " + songName));
}

TEST_F (CifraEditorWindow, CancellingThePasteDialogCallsNothing)
{
    int calls = 0;
    openPasteDialog (
        "E", luzDaManha(), [&] (std::vector<Marker>)
        { ++calls; },
        chartInD(),
        "Colar a cifra do Verso");
    auto* window = waitForDialog ("Colar a cifra do Verso");
    ASSERT_NE (window, nullptr);

    auto* paste = dynamic_cast<CifraPaste*> (window->getContentComponent());
    ASSERT_NE (paste, nullptr);
    EXPECT_TRUE (paste->isReviewPage()); // the initial text is read at once
    EXPECT_EQ (paste->keyBox.getText(), "D");

    const auto markers = paste->apply();
    EXPECT_EQ (markers[0].partChords, "E  B  C#m  A"); // the intro takes the pasted intro

    window->closeButtonPressed();
    EXPECT_TRUE (waitUntilGone ("Colar a cifra do Verso"));
    EXPECT_EQ (calls, 0);
}

//==============================================================================
TEST_F (CifraEditorWindow, ChordColumnsStandOverLyricCharacters)
{
    EXPECT_EQ (chordTypefaceName(), "DejaVu Sans Mono");
    const auto font = makeChordFont (21.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (textAdvanceWidth (font, "iiiiiiiiii"), textAdvanceWidth (font, "MMMMMMMMMM"));
    EXPECT_FLOAT_EQ (textAdvanceWidth (font, utf8 (u8"ÇÃOÉÚ")), textAdvanceWidth (font, "00000"));

    CifraEditor editor ("E", luzDaManha(), {});
    editor.setSize (1240, 860);
    const float w = editor.chordCharWidth();
    EXPECT_GT (w, 10.0f);

    // Column n of the row field starts n character widths from its left edge, where the lyric starts.
    auto& row = *editor.getRowEditor (1);
    EXPECT_EQ (row.getX(), editor.getLyricBox (1).getX());

    for (int n : { 0, 1, 11, 25, 40 })
    {
        SCOPED_TRACE (n);
        const auto bounds = row.getTextBounds ({ n, n + 1 }).getBounds();
        EXPECT_NEAR ((float) bounds.getX(), (float) n * w, 1.0f);
    }
}

TEST_F (CifraEditorWindow, PicturesOfTheEditor)
{
    openChordEditor (songName, "E", luzDaManha(), {});
    auto* window = waitForDialog ("Cifra - " + songName);
    auto* editor = editorOf (window);
    ASSERT_NE (editor, nullptr);

    editor->typeAt (2, 12, "c#");
    pumpFor (100);
    const auto typing = snapshot (*editor);
    savePng (typing, "cifra-editor-luz-da-manha");

    // The focused row is highlighted over its field and lyric; the suggestions start with "C#".
    EXPECT_EQ (editor->getSuggestions()[0], "C#m");
    const auto lyric = editor->getLyricBox (2);
    ASSERT_FALSE (lyric.isEmpty());

    editor->useFirstSuggestion();
    editor->transposeBy (3);
    pumpFor (100);
    savePng (snapshot (*editor), "cifra-editor-transposta-g");
    EXPECT_EQ (editor->getTransposeLabel(), "TRANSPOR  (+3)");

    window->exitModalState (0);
    EXPECT_TRUE (waitUntilGone (window->getName()));

    CifraEditor empty ("E", {}, {});
    empty.setSize (1240, 860);
    savePng (snapshot (empty), "cifra-editor-sem-marcacoes");
    EXPECT_TRUE (empty.isEmptyStateShown());
}

} // namespace tra
