// The chord editor's rows: building them over the lyrics, typing, keys, committing into the
// markers and the questions on closing.
#include "CifraEditorTestSupport.h"

namespace tra
{
using namespace tra::test;

namespace
{
/** One marker with one lyric line (and the given chords). */
std::vector<Marker> oneLine (const juce::String& lyric, const juce::String& chords = {})
{
    return { makeMarker ("Verso", lyric, chords) };
}

bool press (CifraEditor& editor, int row, int keyCode)
{
    return editor.keyPressed (juce::KeyPress (keyCode), editor.getRowEditor (row));
}
} // namespace

using CifraEditorRows = CifraEditorTest;

TEST_F (CifraEditorRows, RowsFollowLyricLinesAndPartRows)
{
    CifraEditor editor ("E", luzDaManha(), {});

    // Intro (part), Verso 1 (3 of its 4 lines: the blank one has no row), Refrão (2), Solo and
    // Final (part rows).
    ASSERT_EQ (editor.getNumRows(), 8);
    EXPECT_TRUE (editor.isPartRow (0));
    EXPECT_EQ (editor.getRowText (0), "E | B | C#m | A");
    EXPECT_TRUE (editor.isPartRow (6));
    EXPECT_EQ (editor.getRowText (6), "");
    EXPECT_EQ (editor.getRowEditor (6)->getTextToShowWhenEmpty(),
               "notas desta parte, ex.: E  B  C#m  A   (ou E | B | C#m | A)");

    // A lyric row is padded to max (24, lyric + 8, chords + 2) characters.
    const auto lyric = utf8 (u8"QUANDO A MANHÃ CHEGAR NO CÉU DE SÃO JOÃO");
    EXPECT_FALSE (editor.isPartRow (1));
    EXPECT_EQ (editor.getRowText (1).length(), lyric.length() + 8);
    EXPECT_EQ (editor.getRowText (1).trimEnd(), chordLine ({ { 0, "E" }, { 11, "B" }, { 25, "C#m" } }));
    EXPECT_EQ (editor.getRowColumns (1), lyric.length() + 8);
    EXPECT_EQ (editor.getRowText (2).length(), 24 + 8); // "EU VOU CANTAR DE CORAÇÃO": 24 characters
    EXPECT_FALSE (editor.isEmptyStateShown());

    // Layout: a part row sits beside a 230-wide header, lyric rows under a full-width one.
    editor.setSize (1240, 860);
    EXPECT_EQ (editor.getHeaderBox (0).getWidth(), 230);
    EXPECT_EQ (editor.getRowEditor (0)->getX(), 258);
    EXPECT_EQ (editor.getRowEditor (1)->getX(), 18);
    EXPECT_EQ (editor.getLyricBox (1).getY(), editor.getRowEditor (1)->getBottom());
    EXPECT_TRUE (editor.getLyricBox (0).isEmpty());

    // Committing without edits gives the markers back as they were.
    const auto original = luzDaManha();
    const auto& committed = editor.getMarkers();

    for (size_t i = 0; i < original.size(); ++i)
    {
        SCOPED_TRACE (original[i].text);
        EXPECT_EQ (committed[i].chords, original[i].chords);
        EXPECT_EQ (committed[i].partChords, original[i].partChords);
        EXPECT_EQ (committed[i].lyrics, original[i].lyrics);
    }
}

TEST_F (CifraEditorRows, SongWithoutMarkersShowsTheEmptyState)
{
    CifraEditor editor ("E", {}, {});
    EXPECT_EQ (editor.getNumRows(), 0);
    EXPECT_TRUE (editor.isEmptyStateShown());

    editor.placeCaret (0, 0); // nothing to place it in
    editor.typeAt (0, 0, "E");
    EXPECT_FALSE (editor.isDirty());
}

TEST_F (CifraEditorRows, TypingAndTheFirstSuggestionOverALyricRow)
{
    CifraEditor editor ("E", oneLine (utf8 (u8"Na noite clara eu vi você chegar")), {});
    editor.typeAt (0, 13, "b");
    editor.typeAt (0, 0, "e");
    editor.typeAt (0, 2, "c#");
    editor.useFirstSuggestion();

    const auto row = editor.getRowText (0);
    EXPECT_TRUE (row.startsWith ("E C#m")) << row;
    EXPECT_EQ (row.indexOf ("B"), 13) << row;
    EXPECT_EQ (editor.getRowCaret (0), 6); // one column past the chord
    EXPECT_EQ (editor.getMarkers()[0].chords, chordLine ({ { 0, "E" }, { 2, "C#m" }, { 13, "B" } }));
    EXPECT_TRUE (editor.isDirty());
    EXPECT_EQ (editor.getSaveButtonText(), "Salvar *");
}

TEST_F (CifraEditorRows, PartRowTypingGivesPartChords)
{
    CifraEditor editor ("E", { makeMarker ("Intro", {}) }, {});
    ASSERT_TRUE (editor.isPartRow (0));

    editor.typeAt (0, 0, "e | c#");
    editor.useFirstSuggestion();
    editor.typeAt (0, editor.getRowText (0).length(), "| a");

    EXPECT_EQ (editor.getMarkers()[0].partChords, "E | C#m | A");
    EXPECT_TRUE (editor.getMarkers()[0].chords.isEmpty());
}

TEST_F (CifraEditorRows, BlankLyricLinesKeepChordLineKOverLyricLineK)
{
    const auto lyrics = utf8 (u8"Primeira linha\n\nTerceira linha\n   \nQuinta linha");
    CifraEditor editor ("E", oneLine (lyrics, "E\n\nA"), {});

    ASSERT_EQ (editor.getNumRows(), 3); // lines 0, 2 and 4
    EXPECT_EQ (editor.getRowText (1).trimEnd(), "A");
    EXPECT_EQ (editor.getMarkers()[0].chords, "E\n\nA"); // untouched rows commit as they were

    editor.typeAt (2, 3, "g");
    const auto lines = juce::StringArray::fromLines (editor.getMarkers()[0].chords);
    ASSERT_EQ (lines.size(), 5);
    EXPECT_EQ (lines[0], "E");
    EXPECT_EQ (lines[1], "");
    EXPECT_EQ (lines[2], "A");
    EXPECT_EQ (lines[3], "");
    EXPECT_EQ (lines[4], "   G");
}

TEST_F (CifraEditorRows, EditsKeepTheFollowingChordsInTheirColumns)
{
    CifraEditor editor ("C", oneLine ("Um dois tres quatro cinco", "E          B"), {});

    // Typing into the spaces left of a chord: the spaces after the caret absorb the new characters.
    editor.typeAt (0, 5, "am");
    EXPECT_EQ (editor.getRowText (0).trimEnd(), "E    Am    B");
    EXPECT_EQ (editor.getRowText (0).indexOf ("B"), 11);

    // ... down to one space before the next chord: then the chord moves right.
    editor.typeAt (0, 7, "7(9)");
    EXPECT_EQ (editor.getRowText (0).trimEnd(), "E    Am7(9) B");

    // Deleting leaves the following chords where they are.
    auto& row = *editor.getRowEditor (0);
    row.setCaretPosition (11);
    row.deleteBackwards (false);
    row.deleteBackwards (false);
    row.deleteBackwards (false);
    row.deleteBackwards (false);
    ASSERT_TRUE (pumpUntil ([&]
                            { return row.getText().trimEnd() == "E    Am     B"; }))
        << row.getText();
}

TEST_F (CifraEditorRows, TheChordFilterKeepsOnlyWhatARowMayHold)
{
    CifraEditor::ChordFilter filter;
    juce::TextEditor field;
    EXPECT_EQ (filter.filterNewText (field, utf8 (u8"C#m7(b5)\tsus4 | G/B xyz Hº")), utf8 (u8"C#m7(b5) sus4 | G/B  °"));
    EXPECT_EQ (filter.filterNewText (field, utf8 (u8"F#m7⁵-  Bbadd9 Ej+")), utf8 (u8"F#m7⁵-  Bbadd9 Ej+"));
    EXPECT_EQ (filter.filterNewText (field, "\n;.,"), "");

    // Typed into a row, the engine's filter then puts the letters right.
    CifraEditor editor ("E", oneLine ("la la la la"), {});
    editor.typeAt (0, 0, utf8 (u8"fº c/e"));
    EXPECT_EQ (editor.getRowText (0).trimEnd(), utf8 (u8"F° C/E"));
}

//==============================================================================
// A chord placed on the syllable right after another chord keeps that chord.

TEST_F (CifraEditorRows, AChordOnTheNextSyllableDoesNotReplaceThePreviousOne)
{
    struct Case
    {
        const char* chords;
        int caret;
        const char* chord;
        const char* expected;
    };

    const Case cases[] = {
        { "C#m", 3, "A", "C#m A" },             // caret right after a chord that was not being typed
        { "C#m B", 3, "A", "C#m A B" },         // and a chord right after the gap: pushed, not replaced
        { "E       B", 1, "F#m", "E F#m   B" }, // room up to the next chord: nothing moves
        { "C#m", 3, "C#m7", "C#m7" },           // a chord that continues it completes it
        { "C#m   B", 1, "A", "A     B" },       // caret inside a chord: that chord is the one replaced
        { "C#m   B", 6, "A", "C#m   A" },       // caret at a chord's start: replaced
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.chords) + " @" + juce::String (c.caret) + " + " + c.chord);
        CifraEditor editor ("E", oneLine ("Eu te amo, meu amor", c.chords), {});
        editor.placeCaret (0, c.caret);
        editor.insertChord (c.chord);
        EXPECT_EQ (editor.getRowText (0).trimEnd(), c.expected);
    }
}

TEST_F (CifraEditorRows, ATypedChordIsStillCompletedByTheSuggestion)
{
    CifraEditor editor ("E", oneLine ("Eu te amo, meu amor", "E"), {});
    editor.typeAt (0, 2, "c#");
    ASSERT_EQ (editor.getSuggestions()[0], "C#m");
    editor.useFirstSuggestion();
    EXPECT_EQ (editor.getRowText (0).trimEnd(), "E C#m");

    // A harmonic-field chord that does not continue the typed one goes after it.
    editor.typeAt (0, 8, "g");
    editor.insertChord ("A");
    EXPECT_EQ (editor.getRowText (0).trimEnd(), "E C#m   G A");
}

//==============================================================================
TEST_F (CifraEditorRows, KeysMoveBetweenRowsAndTakeTheSuggestion)
{
    CifraEditor editor ("E", luzDaManha(), {});
    const int first = 0, last = editor.getNumRows() - 1;

    editor.placeCaret (first, 0);
    EXPECT_TRUE (press (editor, first, juce::KeyPress::upKey));
    EXPECT_EQ (editor.getLastRow(), first); // Up on the first row stays there

    EXPECT_TRUE (press (editor, first, juce::KeyPress::downKey));
    EXPECT_EQ (editor.getLastRow(), 1);

    editor.placeCaret (last, 0);
    EXPECT_TRUE (press (editor, last, juce::KeyPress::downKey));
    EXPECT_EQ (editor.getLastRow(), last);

    // Tab without a token at the caret moves on, keeping the column.
    editor.placeCaret (2, 3);
    EXPECT_TRUE (press (editor, 2, juce::KeyPress::tabKey));
    EXPECT_EQ (editor.getLastRow(), 3);
    EXPECT_EQ (editor.getRowCaret (3), 3);

    // Tab right after a typed "c#" in E: the token becomes "C#m", the caret one column past it.
    editor.typeAt (4, 12, "c#");
    EXPECT_TRUE (press (editor, 4, juce::KeyPress::returnKey));
    EXPECT_EQ (editor.getRowText (4).substring (12, 15), "C#m");
    EXPECT_EQ (editor.getRowCaret (4), 16);
    EXPECT_EQ (editor.getLastRow(), 4);

    // Other keys go on to the row editor.
    EXPECT_FALSE (press (editor, 4, juce::KeyPress::leftKey));
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0),
                                     editor.getRowEditor (4)));
}

TEST_F (CifraEditorRows, ClickingALyricPutsTheCaretOnThatSyllable)
{
    CifraEditor editor ("E", luzDaManha(), {});
    editor.setSize (1240, 860);

    auto* content = findChild<juce::Viewport> (editor)->getViewedComponent();
    ASSERT_NE (content, nullptr);

    const auto box = editor.getLyricBox (2);
    const float w = editor.chordCharWidth();
    const auto at = juce::Point<float> ((float) box.getX() + 7.5f * w, (float) box.getCentreY());
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, content, content, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    content->mouseDown (click);

    EXPECT_EQ (editor.getLastRow(), 2);
    EXPECT_EQ (editor.getRowCaret (2), 7); // 7.5 - 0.3 rounds to 7: the "C" of "CANTAR"

    editor.insertChord ("F#m");
    EXPECT_EQ (editor.getRowText (2).substring (7, 10), "F#m");
}

//==============================================================================
TEST_F (CifraEditorRows, SavingCallsTheCallbackOnceWithTheMarkers)
{
    int calls = 0;
    std::vector<Marker> saved;
    CifraEditor editor ("E", luzDaManha(), [&] (std::vector<Marker> m)
                        { ++calls; saved = std::move (m); });

    editor.closeEditor (true); // no change: still saved
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (editor.hasFinished());
    ASSERT_EQ (saved.size(), luzDaManha().size());
    EXPECT_EQ (saved[1].chords, luzDaManha()[1].chords);

    editor.closeEditor (true);
    EXPECT_EQ (calls, 1);
}

TEST_F (CifraEditorRows, CancelAsksOnlyWhenSomethingChanged)
{
    int calls = 0;
    const auto onSave = [&] (std::vector<Marker>)
    { ++calls; };

    {
        CifraEditor editor ("E", luzDaManha(), onSave);
        editor.closeEditor (false);
        EXPECT_TRUE (editor.hasFinished()); // unchanged: no question
        EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    }

    CifraEditor editor ("E", luzDaManha(), onSave);
    editor.typeAt (1, 3, "a");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), editor.getRowEditor (1)));

    auto alert = waitForAlert();
    EXPECT_EQ (alert.title, "Cifra");
    EXPECT_EQ (alert.message, utf8 (u8"Descartar as alterações na cifra?"));
    ASSERT_TRUE (answerAlert (utf8 (u8"Não")));
    EXPECT_FALSE (editor.hasFinished());
    EXPECT_EQ (editor.getRowText (1).substring (3, 4), "A"); // every edit kept

    editor.closeEditor (false);
    alert = waitForAlert();
    EXPECT_EQ (alert.message, utf8 (u8"Descartar as alterações na cifra?"));
    editor.closeEditor (false); // asked again while the question is open: still one question
    ASSERT_TRUE (answerAlert ("Sim"));
    EXPECT_EQ (findOnDesktop<juce::AlertWindow>(), nullptr);
    EXPECT_TRUE (editor.hasFinished());
    EXPECT_EQ (calls, 0);
}

TEST_F (CifraEditorRows, AnEditWhoseNotificationIsStillPendingIsNotDroppedOnCancel)
{
    // The text editor reports a change asynchronously: a key typed right before Escape must still count.
    CifraEditor editor ("E", luzDaManha(), [] (std::vector<Marker>) {});
    auto* row = editor.getRowEditor (1);
    ASSERT_NE (row, nullptr);
    row->setCaretPosition (3);
    row->insertTextAtCaret ("a");
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), row));

    EXPECT_EQ (waitForAlert().message, utf8 (u8"Descartar as alterações na cifra?"));
    ASSERT_TRUE (answerAlert (utf8 (u8"Não")));
    EXPECT_FALSE (editor.hasFinished());
    EXPECT_TRUE (editor.isDirty());
}

TEST_F (CifraEditorRows, ADeletedEditorIgnoresAnAnswerThatComesLater)
{
    auto editor = std::make_unique<CifraEditor> ("E", luzDaManha(), [] (std::vector<Marker>)
                                                 { FAIL(); });
    editor->typeAt (1, 3, "a");
    editor->closeEditor (false);
    ASSERT_NE (waitForAlert().title, "");
    editor.reset();
    EXPECT_TRUE (answerAlert ("Sim"));
}

} // namespace tra
