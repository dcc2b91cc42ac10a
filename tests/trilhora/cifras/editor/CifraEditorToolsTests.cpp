// The chord editor's tools: key box, harmonic field, transposition, suggestions, used chords,
// symbols, pasting, and the refusals of each.
#include "CifraEditorTestSupport.h"

namespace tra
{
using namespace tra::test;

namespace
{
// Returns the entries of `among` whose button exists under `root` and is visible, in the order of
// `among`. Comparing the result with the list passed in therefore proves that each entry is shown;
// a button with a text outside the list goes unnoticed.
juce::StringArray visibleTexts (juce::Component& root, const juce::StringArray& among)
{
    juce::StringArray texts;

    // isVisible() reads the button's own flag and not that of its parents, so this also works on
    // an editor that was never put on the desktop.
    for (const auto& text : among)
        if (auto* b = findButton (root, text); b != nullptr && b->isVisible())
            texts.add (text);

    return texts;
}

// The minus is U+2212, not the ASCII hyphen, while the plus below is the ASCII one. findButton
// looks buttons up by these texts, so both must match the labels character for character.
const juce::String minusHalf = juce::String::charToString (0x2212) + juce::String::charToString (0x00bd);
const juce::String plusHalf = "+" + juce::String::charToString (0x00bd);
} // namespace

using CifraEditorTools = CifraEditorTest;

// The key given to the constructor is reduced to a name the box can show: blanks around it are
// dropped (" Em " gives "Em") and so is what follows the basic chord ("Bm7" gives "Bm"). Text that
// is no key, such as "x", ends up like an empty one: no selection and no field.
TEST_F (CifraEditorTools, KeyBoxAndHarmonicFieldFollowTheSongKey)
{
    struct Case
    {
        const char* songKey;
        const char* boxKey;
        const char* header;
        // Null here marks a row of the table that expects no harmonic field.
        const char* firstButton;
        const char* lastButton;
    };

    const Case cases[] = {
        { "E", "E", u8"CAMPO HARMÔNICO DE E (maior)", "E   I", u8"D#°   vii°" },
        { " Em ", "Em", u8"CAMPO HARMÔNICO DE Em (menor)", "Em   i", "D   VII" },
        { "Bb", "Bb", u8"CAMPO HARMÔNICO DE Bb (maior)", "Bb   I", u8"A°   vii°" },
        { "Bm7", "Bm", u8"CAMPO HARMÔNICO DE Bm (menor)", "Bm   i", "A   VII" },
        { "", "", u8"CAMPO HARMÔNICO  (escolha o tom)", nullptr, nullptr },
        { "x", "", u8"CAMPO HARMÔNICO  (escolha o tom)", nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.songKey);
        CifraEditor editor (c.songKey, luzDaManha(), {});
        EXPECT_EQ (editor.getKey(), c.boxKey);
        EXPECT_EQ (editor.getHarmonicFieldHeader(), utf8 (c.header));

        const auto field = editor.getHarmonicFieldChords();

        // Without a key there are no field buttons to look for. The `continue` also keeps the null
        // labels away from utf8().
        if (c.firstButton == nullptr)
        {
            EXPECT_TRUE (field.isEmpty());
            EXPECT_EQ (editor.getKeyBox().getTextWhenNothingSelected(), "escolha");
            continue;
        }

        // A field has one chord per degree. The button text is the chord, three spaces and the
        // degree, so the first and last buttons pin down both ends of the field.
        ASSERT_EQ (field.size(), 7);
        EXPECT_NE (findButton (editor, utf8 (c.firstButton)), nullptr);
        EXPECT_NE (findButton (editor, utf8 (c.lastButton)), nullptr);
    }

    // No markers are needed here: the field comes from the key alone.
    CifraEditor editor ("E", {}, {});
    EXPECT_EQ (editor.getHarmonicFieldChords(), strings ({ "E", "F#m", "G#m", "A", "B", "C#m", utf8 (u8"D#°") }));
    EXPECT_EQ (findButton (editor, "G#m   iii")->getTooltip(), "Grau iii");
}

TEST_F (CifraEditorTools, SelectKeyAddsNamesThatAreNotInTheBox)
{
    CifraEditor editor ("", {}, {});
    auto& box = editor.getKeyBox();
    // Fourteen major keys come first (indices 0 to 13), then fourteen minor ones (14 to 27). Item
    // ids are one above the index: "B" is at index 13, so "Bb" just before it has id 13.
    ASSERT_EQ (box.getNumItems(), 28);
    EXPECT_EQ (box.getItemText (0), "C");
    EXPECT_EQ (box.getItemText (13), "B");
    EXPECT_EQ (box.getItemText (14), "Cm");
    EXPECT_EQ (box.getItemText (27), "Bm");

    editor.selectKey ("Bb");
    EXPECT_EQ (box.getSelectedId(), 13);
    // "G#" is not among the 28 names, so it is appended with the next id, 28 + 1 = 29, and "A#m"
    // then gets 30. Selecting "G#" again finds the added item, and an empty name leaves the
    // selection alone, so the count stays at 30.
    editor.selectKey ("G#");
    EXPECT_EQ (box.getSelectedId(), 29);
    EXPECT_EQ (editor.getKey(), "G#");
    editor.selectKey ("A#m");
    EXPECT_EQ (box.getSelectedId(), 30);
    editor.selectKey ("G#");
    EXPECT_EQ (box.getSelectedId(), 29);
    editor.selectKey ({});
    EXPECT_EQ (box.getSelectedId(), 29);
    EXPECT_EQ (box.getNumItems(), 30);

    // A programmatic selection does not refresh the field; the user's choice does.
    EXPECT_EQ (editor.getHarmonicFieldHeader(), utf8 (u8"CAMPO HARMÔNICO  (escolha o tom)"));
    // The synchronous notification runs the box's change handler before the call returns, so the
    // header can be checked straight away.
    box.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_EQ (editor.getHarmonicFieldHeader(), utf8 (u8"CAMPO HARMÔNICO DE E (maior)"));
}

TEST_F (CifraEditorTools, HalfStepsMoveKeyChordsAndLabel)
{
    CifraEditor editor ("E", luzDaManha(), {});
    editor.setSize (1240, 860);
    auto* down = findButton (editor, minusHalf);
    auto* up = findButton (editor, plusHalf);
    ASSERT_NE (down, nullptr);
    ASSERT_NE (up, nullptr);
    EXPECT_FALSE (down->getWantsKeyboardFocus());

    // triggerClick() only posts the click; the key changes once the message loop has run, hence
    // the wait before the other checks.
    down->triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor.getKey() == "Eb"; }));
    EXPECT_EQ (editor.getTransposeLabel(), "TRANSPOR  (-1)");
    EXPECT_EQ (editor.getHarmonicFieldHeader(), utf8 (u8"CAMPO HARMÔNICO DE Eb (maior)"));
    EXPECT_TRUE (editor.isDirty());

    const auto& m = editor.getMarkers();
    EXPECT_EQ (m[0].partChords, "Eb | Bb | Cm | Ab");
    // Chords keep their columns although their lengths change: "E" grows to "Eb" and "C#m" shrinks
    // to "Cm", yet they still start at 0, 11 and 25, over the same syllables.
    EXPECT_EQ (juce::StringArray::fromLines (m[1].chords)[0], chordLine ({ { 0, "Eb" }, { 11, "Bb" }, { 25, "Cm" } }));
    EXPECT_EQ (juce::StringArray::fromLines (m[2].chords)[1], chordLine ({ { 0, "Ab" }, { 7, "Fm7" }, { 16, "Bb4" }, { 25, "Bb" } }));
    EXPECT_EQ (editor.getRowText (1).trimEnd(), chordLine ({ { 0, "Eb" }, { 11, "Bb" }, { 25, "Cm" } }));
    EXPECT_EQ (editor.getRowText (1).length(), utf8 (u8"QUANDO A MANHÃ CHEGAR NO CÉU DE SÃO JOÃO").length() + 8);

    up->triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor.getKey() == "E"; }));
    // One step down and one up cancel out, so the label loses its number. The chords must come
    // back exactly as they were, sharps included, although they were spelled with flats in
    // between.
    EXPECT_EQ (editor.getTransposeLabel(), "TRANSPOR");
    EXPECT_EQ (editor.getMarkers()[1].chords, luzDaManha()[1].chords);
    EXPECT_EQ (editor.getMarkers()[0].partChords, "E | B | C#m | A");

    // The label shows the offset folded into -5 to +6. Counting starts from 0 here, so the seventh
    // step reads 7 - 12 = -5 and not +7.
    const char* const labels[] = { "TRANSPOR  (+1)", "TRANSPOR  (+2)", "TRANSPOR  (+3)", "TRANSPOR  (+4)", "TRANSPOR  (+5)", "TRANSPOR  (+6)", "TRANSPOR  (-5)" };

    for (auto* label : labels)
    {
        editor.transposeBy (1);
        EXPECT_EQ (editor.getTransposeLabel(), label);
    }

    // Only the label folds: the key and the chords have really moved up seven semitones, so "E" is
    // now "B" and "C#m" is "G#m".
    EXPECT_EQ (editor.getKey(), "B"); // E + 7
    EXPECT_EQ (editor.getMarkers()[0].partChords, "B | F# | G#m | E");
}

// With no key to decide the spelling, the direction of the move does. The steps down in this case
// land on natural notes; the step up shows the choice, with "A" and "D" becoming "A#" and "D#".
TEST_F (CifraEditorTools, TransposingWithoutAKeyUsesFlatsGoingDown)
{
    CifraEditor editor ("", { makeMarker ("Intro", {}, {}, "C# | F#") }, {});
    editor.transposeBy (-1);
    EXPECT_EQ (editor.getMarkers()[0].partChords, "C | F");
    editor.transposeBy (-1);
    EXPECT_EQ (editor.getMarkers()[0].partChords, "B | E");
    editor.transposeBy (-2);
    EXPECT_EQ (editor.getMarkers()[0].partChords, "A | D");
    editor.transposeBy (1);
    EXPECT_EQ (editor.getMarkers()[0].partChords, "A# | D#");
    EXPECT_EQ (editor.getKey(), "");
    // The offset is the sum of the moves, -1 - 1 - 2 + 1 = -3, and it is counted even though there
    // is no key to move.
    EXPECT_EQ (editor.getTransposeLabel(), "TRANSPOR  (-3)");
}

TEST_F (CifraEditorTools, TooLongChordsAreKeptAndListed)
{
    CifraEditor editor ("E", { makeMarker ("Verso", "Quem sabe um dia", "Gm7(11)    Gm7(11)  E"), makeMarker ("Intro", {}, {}, "Dm7(11) | E") }, {});
    editor.transposeBy (1); // to F: flats

    const auto& m = editor.getMarkers();
    // "Gm7(11)" has 7 characters and "Abm7(11)" has 8, one over the limit, but it is kept whole.
    // The gaps absorb the extra character: the second chord still starts at column 11 and the last
    // one at 20.
    EXPECT_EQ (m[0].chords, "Abm7(11)   Abm7(11) F");
    EXPECT_EQ (m[1].partChords, "Ebm7(11) | F");

    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Cifra");
    // Each overlong chord is listed once, in marker order, although "Abm7(11)" occurs twice in the
    // first row.
    EXPECT_EQ (alert.message, utf8 (u8"Estas notas passaram de 7 caracteres ao transpor e precisam ser ajustadas à mão:\n") + "Abm7(11)  Ebm7(11)");
}

TEST_F (CifraEditorTools, RefusalsShowTheirTexts)
{
    struct Case
    {
        const char* what;
        std::function<void (CifraEditor&)> act;
        const char* title;
        const char* message;
    };

    // Each action runs on a new editor with no key and no caret placed. The empty chord does have
    // a row, so it shows that an empty name is refused with the same text as a missing row.
    const Case cases[] = {
        { "chord without a row", [] (CifraEditor& e)
          { e.insertChord ("A"); },
          "Cifra",
          u8"Clique primeiro em cima da sílaba onde a nota entra." },
        { "empty chord", [] (CifraEditor& e)
          { e.placeCaret (1, 0); e.insertChord ({}); },
          "Cifra",
          u8"Clique primeiro em cima da sílaba onde a nota entra." },
        { "symbol without a row", [] (CifraEditor& e)
          { e.insertSymbol ("#"); },
          "Cifra",
          u8"Clique primeiro na nota que vai receber o símbolo." },
        { "target key without a key", [] (CifraEditor& e)
          { findButton (e, "Para o tom...")->triggerClick(); },
          "Cifra",
          u8"Escolha primeiro em TOM o tom em que a cifra está agora." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        CifraEditor editor ("", luzDaManha(), {});
        // `auto` makes a copy, so the comparison below is against the markers as they were before
        // the action.
        const auto before = editor.getMarkers();
        c.act (editor);

        const auto alert = waitForAlert();
        EXPECT_EQ (alert.title, c.title);
        EXPECT_EQ (alert.message, utf8 (c.message));
        // dismissAllActiveMenus() returns true if it had a menu to close, so false proves that the
        // refusal opened none.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());
        EXPECT_FALSE (editor.isDirty());
        EXPECT_EQ (editor.getMarkers()[1].chords, before[1].chords);
        // Closed here so that the next case's waitForAlert() can't pick up this alert.
        closeAllAlerts();
    }

    // The key is set this time, so the only thing lacking is a marker to paste into.
    CifraEditor empty ("E", {}, {});
    findButton (empty, "Colar cifra de um site...")->triggerClick();
    const auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Colar cifra");
    EXPECT_EQ (alert.message, utf8 (u8"Primeiro crie as marcações (Intro, Verso, Refrão, Solo...)."));
    EXPECT_EQ (findOnDesktop<juce::DialogWindow>(), nullptr);
}

TEST_F (CifraEditorTools, TheTargetKeyMenuListsElevenKeys)
{
    const auto menu = CifraEditor::buildTargetKeyMenu ("D");
    juce::StringArray texts;
    juce::Array<int> ids;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.text);
        // Section headers are recorded as -1, to tell them apart from the keys that can be chosen.
        ids.add (item.isSectionHeader ? -1 : item.itemID);
    }

    ASSERT_EQ (texts.size(), 12);
    EXPECT_EQ (texts[0], "Levar a cifra de D para:");
    EXPECT_EQ (ids[0], -1);
    EXPECT_EQ (texts[1], "A    (-5 semitons)");
    EXPECT_EQ (texts[5], "Db    (-1 semitom)");
    EXPECT_EQ (texts[6], "Eb    (+1 semitom)");
    EXPECT_EQ (texts[7], "E    (+2 semitons)");
    EXPECT_EQ (texts[11], "Ab    (+6 semitons)");
    // An item's id is 100 plus its semitones: "A" at -5 is 95 and "Ab" at +6 is 106. 100 is absent
    // because it would be the current key. The offset keeps the ids positive, as a menu reports 0
    // when nothing is chosen.
    EXPECT_EQ (ids, juce::Array<int> ({ -1, 95, 96, 97, 98, 99, 101, 102, 103, 104, 105, 106 }));

    // With a key the button opens the menu instead of refusing.
    CifraEditor editor ("D", luzDaManha(), {});
    editor.setSize (1240, 860);
    juce::Component window;
    window.setSize (1240, 860);
    window.addAndMakeVisible (editor);
    window.addToDesktop (0);
    window.setVisible (true);
    // Counted after the host window is on the desktop, so that only a window opened by the click
    // can raise the number.
    const int windowsBefore = juce::Desktop::getInstance().getNumComponents();
    findButton (editor, "Para o tom...")->triggerClick();
    EXPECT_TRUE (pumpUntil ([&]
                            { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }));
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    // The menu goes before the editor and its host window are destroyed at the end of the test.
    juce::PopupMenu::dismissAllActiveMenus();
    window.removeFromDesktop();
}

TEST_F (CifraEditorTools, SuggestionsFollowTheTypedChordAndTheUsedOnes)
{
    CifraEditor editor ("E", { makeMarker ("Intro", {}, {}, "E | F | B"), makeMarker ("Verso", "Na noite clara", "Gm") }, {});
    editor.setSize (1240, 860);

    // Used chords are listed once each in order of appearance, from part rows and lyric rows
    // alike.
    EXPECT_EQ (editor.getUsedChords(), strings ({ "E", "F", "B", "Gm" }));

    // Nothing typed: the field, then the used chords it lacks; no common chords.
    EXPECT_EQ (editor.getSuggestions(),
               strings ({ "E", "F#m", "G#m", "A", "B", "C#m", utf8 (u8"D#°"), "F", "Gm" }));

    // The token being typed ranks the suggestions: "g#" brings "G#m" to the front, and "c" at
    // another column brings "C#m".
    editor.typeAt (1, 4, "g#");
    EXPECT_EQ (editor.getSuggestions()[0], "G#m");
    editor.typeAt (1, 10, "c");
    EXPECT_EQ (editor.getSuggestions()[0], "C#m");
    EXPECT_EQ (editor.getSuggestions().size(), 14);

    // The first suggestion is the strong one; the buttons hold the texts.
    auto* first = findButton (editor, "C#m");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->findColour (juce::TextButton::buttonColourId).getAlpha(), 0xbf);
    EXPECT_FALSE (first->getWantsKeyboardFocus());
    EXPECT_FALSE (first->getMouseClickGrabsKeyboardFocus());

    // Clicking a suggestion puts it on the syllable being typed.
    first->triggerClick();
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor.getRowText (1).substring (10, 13) == "C#m"; }))
        << editor.getRowText (1);
    EXPECT_TRUE (editor.getUsedChords().contains ("C#m"));
    // The click completed only the "c" at column 10. The "g#" typed at column 4 was left as it was
    // and counts as the chord "G#".
    EXPECT_EQ (editor.getUsedChords(), strings ({ "E", "F", "B", "Gm", "G#", "C#m" }));
    EXPECT_NE (findButton (editor, "G#"), nullptr);
}

TEST_F (CifraEditorTools, SymbolsGoIntoTheLastRow)
{
    CifraEditor editor ("E", { makeMarker ("Verso", "Na noite clara", "C") }, {});
    // The caret stands right after the "C". Each symbol has to leave the caret behind itself, or
    // the next one would land in the wrong place: "C#", "C#m", "C#m7" and so on.
    editor.placeCaret (0, 1);
    editor.insertSymbol ("#");
    editor.insertSymbol ("m");
    editor.insertSymbol ("7");
    editor.insertSymbol (juce::String::charToString (0x2075));
    editor.insertSymbol ("-");
    EXPECT_EQ (editor.getRowText (0).trimEnd(), utf8 (u8"C#m7⁵-"));
    EXPECT_TRUE (editor.isDirty());

    // The palette: twelve symbols, none taking the focus; tooltips on the two special ones.
    const juce::StringArray symbols { "#", "b", "m", "7", "7M", "9", "/", utf8 (u8"°"), utf8 (u8"⁵"), "-", "sus4", "add9" };
    EXPECT_EQ (visibleTexts (editor, symbols), symbols);

    for (const auto& symbol : symbols)
    {
        EXPECT_FALSE (findButton (editor, symbol)->getWantsKeyboardFocus()) << symbol;
        EXPECT_FALSE (findButton (editor, symbol)->getMouseClickGrabsKeyboardFocus()) << symbol;
    }

    EXPECT_EQ (findButton (editor, utf8 (u8"°"))->getTooltip(), "Diminuto");
    EXPECT_EQ (findButton (editor, utf8 (u8"⁵"))->getTooltip(), utf8 (u8"Quinta (ex.: m7⁵-)"));
    EXPECT_EQ (findButton (editor, "sus4")->getTooltip(), "");
}

TEST_F (CifraEditorTools, ReplacingTheMarkersRebuildsTheRowsAndCountsAsAChange)
{
    CifraEditor editor ("E", luzDaManha(), {});
    auto pasted = luzDaManha();
    // Marker 3 is the solo, which is row 6: the intro takes row 0, the verse rows 1 to 3 (its
    // blank line has none) and the chorus rows 4 and 5.
    pasted[3].partChords = "C#m | A | E | B";
    pasted[1].chords = "A";
    editor.replaceMarkers (pasted);

    EXPECT_TRUE (editor.isDirty());
    EXPECT_EQ (editor.getSaveButtonText(), "Salvar *");
    EXPECT_EQ (editor.getNumRows(), 8);
    EXPECT_EQ (editor.getRowText (6), "C#m | A | E | B");
    EXPECT_EQ (editor.getRowText (1).trimEnd(), "A");
    // The remembered row is forgotten, since it belonged to the rows that were replaced; a caret
    // must be placed again before a chord can be inserted.
    EXPECT_EQ (editor.getLastRow(), -1);
    EXPECT_TRUE (editor.getUsedChords().contains ("C#m"));
}

} // namespace tra
