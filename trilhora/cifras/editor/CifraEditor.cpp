/*
 * Shows a song's markers as rows of chord text over lyric lines, lets the user edit, transpose or
 * paste chords, and hands the changed markers to a callback on save. The row editors hold the text
 * being edited and the marker list holds the stored form; commitRows() copies the first into the
 * second. An edit runs through rowChanged(), which corrects the text, remembers it in lastText and
 * refreshes the suggestions, and that refresh commits the rows again. So code that changes the
 * markers directly must rewrite or rebuild the rows before refreshing, or the old row text
 * overwrites the change. lastRow remembers the row in use while the focus is elsewhere.
 */
#include "trilhora/cifras/editor/CifraEditor.h"

#include "trilhora/cifras/ChordText.h"
#include "trilhora/model/Helpers.h"
#include "trilhora/ui/ChordFont.h"
#include "trilhora/ui/Dialogs.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"
#include "trilhora/ui/TraLookAndFeel.h"

#include <cmath>

namespace tra
{

namespace
{
// A function-local static, so the string is built on first use rather than during static
// initialisation.
const juce::String& degreeSign()
{
    static const juce::String sign = juce::String::charToString (0x00b0);
    return sign;
}

constexpr float rowFontHeight = 21.0f;
constexpr int maxSuggestions = 14;
constexpr int maxUsedChords = 16;
// Menu ids are this base plus the semitone shift, so the shifts -5 to 6 become 95 to 106. They
// stay positive, which leaves 0 free for a menu closed without a choice.
constexpr int firstTargetKeyId = 100;

// The row editors, the painted lyrics and the column arithmetic share this font. If one of them
// used another, chords would drift away from their syllables.
juce::Font rowFont()
{
    return makeChordFont (rowFontHeight, juce::Font::bold);
}

/** Lines of a text split at "\n", "\r\n" or a lone "\r"; an empty text has no lines. */
juce::StringArray splitLines (const juce::String& text)
{
    juce::StringArray lines;

    if (text.isEmpty())
        return lines;

    auto p = text.getCharPointer();
    auto lineStart = p;

    while (! p.isEmpty())
    {
        const auto here = p;
        const auto c = p.getAndAdvance();

        if (c == '\r' || c == '\n')
        {
            lines.add (juce::String (lineStart, here));

            // Swallows the "\n" of a "\r\n" pair, so "a\r\nb" gives two lines and not three.
            if (c == '\r' && *p == '\n')
                ++p;

            lineStart = p;
        }
    }

    // The rest after the last break counts as a line even when it is empty: "a\n" gives "a" and
    // "". Callers that don't want such a tail trim the text first.
    lines.add (juce::String (lineStart, p));
    return lines;
}

bool isPlain (const juce::ModifierKeys& mods) noexcept
{
    return ! (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
}

// Tool buttons act on the row that has the caret. Refusing keyboard focus is not enough for that:
// a click on such a button could still hand the focus to a parent component, so the click's focus
// grab is switched off too when takesFocusOnClick is false.
void styleToolButton (juce::TextButton& button, juce::Colour colour, bool takesFocusOnClick)
{
    button.setColour (juce::TextButton::buttonColourId, colour);
    button.setColour (juce::TextButton::textColourOffId, Palette::text);
    button.setColour (juce::TextButton::textColourOnId, Palette::text);
    button.setWantsKeyboardFocus (false);

    if (! takesFocusOnClick)
        button.setMouseClickGrabsKeyboardFocus (false);
}

/** The chord editor's dialog window: its close button asks like "Cancelar" does. */
class ChordEditorWindow : public juce::DialogWindow
{
public:
    ChordEditorWindow (const juce::String& name, std::unique_ptr<CifraEditor> editor) :
        juce::DialogWindow (name, Palette::background, false, false)
    {
        setUsingNativeTitleBar (true);
        // The window takes ownership of the editor here and deletes it together with itself. The
        // second argument makes the window fit itself to the content's size.
        setContentOwned (editor.release(), true);
        setResizable (true, false);
        setResizeLimits (900, 600, 2400, 1600);
        centreWithSize (1240, 860);
    }

    void closeButtonPressed() override
    {
        if (auto* editor = dynamic_cast<CifraEditor*> (getContentComponent()))
            editor->closeEditor (false);
    }

    // The stock dialog window closes itself on Escape, which would skip the question about unsaved
    // chords. The key is handled by the editor's own keyPressed() methods instead.
    bool escapeKeyPressed() override { return false; }

private:
    // The main window's tooltip window only serves its own window: this one shows the editor's tooltips.
    juce::TooltipWindow tooltips { this, 600 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordEditorWindow)
};
} // namespace

//==============================================================================
void openChordEditor (const juce::String& songName, const juce::String& key, const std::vector<Marker>& markers, MarkersCallback onSave)
{
    auto window = std::make_unique<ChordEditorWindow> ("Cifra - " + songName,
                                                       std::make_unique<CifraEditor> (key, markers, std::move (onSave)));
    // Ownership leaves this function with release(); finish() later ends the modal state, and that
    // is what gets the window deleted.
    showModalWindow (window.release());
}

//==============================================================================
class CifraEditor::Content : public juce::Component
{
public:
    explicit Content (CifraEditor& e) :
        owner (e) {}

    void paint (juce::Graphics& g) override { owner.paintContent (g); }
    void mouseDown (const juce::MouseEvent& e) override { owner.contentClicked (e.getPosition()); }

private:
    // A plain reference is enough because the editor owns this component and so outlives it.
    CifraEditor& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

//==============================================================================
bool CifraEditor::ChordFilter::keeps (juce::juce_wchar c) noexcept
{
    // Lower-case a to g covers the flat sign "b" as well as letters inside suffixes. Together with
    // the list below it lets "dim", "maj", "sus", "add" and "aug" through.
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'))
        return true;

    if (c == ' ' || c == '|' || c == 0x00b0 || c == 0x2075)
        return true;

    for (auto k : juce::String ("mM#/-+()suij"))
        if (c == k)
            return true;

    return false;
}

// Applies to text entering through the caret: typing, pasting and insertSymbol(). For example
// "Hm7" arrives as "m7", since "H" is not a kept character.
juce::String CifraEditor::ChordFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    juce::String result;

    for (auto c : newInput)
    {
        // Both replacements must come before the keeps() test, which would drop the tab and the
        // ordinal sign.
        if (c == '\t')
            c = ' ';
        else if (c == 0x00ba) // masculine ordinal, typed for the degree sign
            c = 0x00b0;

        if (keeps (c))
            result += juce::String::charToString (c);
    }

    return result;
}

//==============================================================================
CifraEditor::CifraEditor (const juce::String& key, std::vector<Marker> initialMarkers, MarkersCallback saveCallback) :
    songKey (key.trim()),
    markers (std::move (initialMarkers)),
    onSave (std::move (saveCallback)),
    content (std::make_unique<Content> (*this))
{
    using juce::Justification;
    const auto bold = juce::Font::bold;
    const auto plain = juce::Font::plain;

    titleLabel.setText ("Cifra", juce::dontSendNotification);
    setLabelFont (titleLabel, 22.0f, bold, Palette::text, Justification::centredLeft);

    helpLabel.setText (utf8 (u8"Clique em cima da sílaba (ou na própria letra) e digite a nota. A 1ª letra é a nota "
                             u8"(A a G), até 7 caracteres. Tab/Enter usa a 1ª sugestão  ·  setas ↑ ↓ trocam de linha  ·  "
                             u8"as notas aparecem em cima da letra no \"Letra no monitor\" (botão Mostrar cifra)."),
                       juce::dontSendNotification);
    setLabelFont (helpLabel, 13.0f, plain, Palette::textMuted, Justification::centredLeft);
    helpLabel.setMinimumHorizontalScale (0.8f);

    const std::pair<juce::Label*, juce::String> captions[] = {
        { &keyLabel, "TOM" },
        { &fieldLabel, {} },
        { &transposeLabel, "TRANSPOR" },
        { &suggestionsLabel, utf8 (u8"SUGESTÕES  (Tab / Enter usa a 1ª)") },
        { &usedLabel, utf8 (u8"JÁ USADAS NESTA CIFRA") },
        { &symbolsLabel, utf8 (u8"SÍMBOLOS") },
    };

    for (const auto& [label, text] : captions)
    {
        label->setText (text, juce::dontSendNotification);
        setLabelFont (*label, 12.0f, bold, Palette::textMuted, Justification::centredLeft);
    }

    emptyLabel.setText (utf8 (u8"Esta música ainda não tem marcações.\nCrie as marcações (Intro, Verso, Refrão, Solo...) "
                              u8"em \"Marcações e letra\" e depois volte aqui para colocar a cifra."),
                        juce::dontSendNotification);
    setLabelFont (emptyLabel, 16.0f, plain, Palette::textMuted, Justification::centred);

    saveButton.setButtonText ("Salvar");
    saveButton.setColour (juce::TextButton::buttonColourId, Palette::green.withAlpha ((juce::uint8) 0xcc));
    saveButton.onClick = [this]
    { closeEditor (true); };

    cancelButton.setButtonText ("Cancelar");
    cancelButton.onClick = [this]
    { closeEditor (false); };

    pasteButton.setButtonText ("Colar cifra de um site...");
    pasteButton.setTooltip (utf8 (u8"Cole a cifra copiada de um site (letra com as notas em cima): as notas vão para as "
                                  u8"marcações e, se precisar, são transpostas para o tom"));
    pasteButton.setColour (juce::TextButton::buttonColourId, Palette::cyan.withAlpha ((juce::uint8) 0x4c));
    pasteButton.setColour (juce::TextButton::textColourOffId, Palette::text);
    pasteButton.onClick = [this]
    { pasteChart(); };

    // Key box: the 14 major keys, then the same names as minor keys.
    const char* const keyNames[] = { "C", "C#", "Db", "D", "Eb", "E", "F", "F#", "Gb", "G", "Ab", "A", "Bb", "B" };
    // Major keys get ids 1 to 14 and minor keys 15 to 28, so "C" is 1 and "Cm" is 15. Ids start at
    // 1 because a combo box reports 0 when nothing is selected, which getKey() relies on.
    int id = 1;

    for (auto* name : keyNames)
        keyBox.addItem (name, id++);

    for (auto* name : keyNames)
        keyBox.addItem (juce::String (name) + "m", id++);

    keyBox.setEditableText (false);
    keyBox.setTextWhenNothingSelected ("escolha");
    keyBox.setTooltip (utf8 (u8"Tom em que a cifra está: usado no campo harmônico, nas sugestões e na transposição "
                             u8"(começa com o tom da música)"));
    // Runs when the user picks a key. selectKey() changes the box without a notification, so code
    // that calls it has to do these refreshes itself, in the same order: the second one also lays
    // out the buttons changed by the first.
    keyBox.onChange = [this]
    {
        refreshHarmonicField();
        refreshSuggestions();
    };

    downButton.setButtonText (juce::String::charToString (0x2212) + juce::String::charToString (0x00bd));
    downButton.setTooltip ("Descer meio tom em todas as notas da cifra");
    downButton.onClick = [this]
    { transposeBy (-1); };

    upButton.setButtonText ("+" + juce::String::charToString (0x00bd));
    upButton.setTooltip ("Subir meio tom em todas as notas da cifra");
    upButton.onClick = [this]
    { transposeBy (1); };

    toKeyButton.setButtonText ("Para o tom...");
    toKeyButton.setTooltip ("Escolher o tom para onde levar toda a cifra");
    toKeyButton.onClick = [this]
    { showTargetKeyMenu(); };

    for (auto* b : { &downButton, &upButton, &toKeyButton })
        styleToolButton (*b, Palette::raised, false);

    for (int i = 0; i < 7; ++i)
    {
        auto* b = fieldButtons.add (std::make_unique<juce::TextButton>());
        styleToolButton (*b, Palette::cyan.withAlpha ((juce::uint8) 0x2e), false);
        // The button's text also carries the degree label, so the bare chord is kept in the
        // "chord" property and read from there.
        b->onClick = [this, b]
        { insertChord (b->getProperties()["chord"].toString()); };
    }

    // The buttons are created once, up to the maximum, and refreshSuggestions() then only changes
    // their text and visibility. A click may therefore refresh the suggestions without deleting
    // the button whose handler is still running.
    for (int i = 0; i < maxSuggestions; ++i)
    {
        auto* b = suggestionButtons.add (std::make_unique<juce::TextButton>());
        styleToolButton (*b, Palette::accent, false);
        b->onClick = [this, b]
        { insertChord (b->getButtonText()); };
    }

    for (int i = 0; i < maxUsedChords; ++i)
    {
        auto* b = usedButtons.add (std::make_unique<juce::TextButton>());
        styleToolButton (*b, Palette::raised, false);
        b->onClick = [this, b]
        { insertChord (b->getButtonText()); };
    }

    const juce::String symbols[] = { "#", "b", "m", "7", "7M", "9", "/", degreeSign(), juce::String::charToString (0x2075), "-", "sus4", "add9" };

    for (const auto& symbol : symbols)
    {
        auto* b = symbolButtons.add (std::make_unique<juce::TextButton> (symbol));
        styleToolButton (*b, Palette::control, false);
        b->onClick = [this, symbol]
        { insertSymbol (symbol); };

        if (symbol == degreeSign())
            b->setTooltip ("Diminuto");
        else if (symbol == juce::String::charToString (0x2075))
            b->setTooltip (utf8 (u8"Quinta (ex.: m7⁵-)"));
    }

    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &helpLabel, &keyLabel, &fieldLabel, &transposeLabel, &suggestionsLabel, &usedLabel, &symbolsLabel, &saveButton, &cancelButton, &pasteButton, &keyBox, &downButton, &upButton, &toKeyButton })
        addAndMakeVisible (c);

    for (auto* group : { &fieldButtons, &suggestionButtons, &usedButtons, &symbolButtons })
        for (auto* b : *group)
            addAndMakeVisible (b);

    // Added hidden, like the viewport below: buildRows() shows one of the two, depending on
    // whether there are rows.
    addChildComponent (emptyLabel);
    // The false leaves ownership of the content with the unique_ptr; with true the viewport would
    // delete it as well.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, true);
    addChildComponent (viewport);

    // The song's key chooses the first key of the box ("Em" opens with "Em"; no key: "escolha").
    const auto field = harmonicField (songKey);

    // An empty harmonic field means the song's key gave no usable chords, and then the key box
    // stays unselected. Otherwise the first chord, without its degree sign, names the key.
    if (! field.isEmpty())
        selectKey (field[0].replace (degreeSign(), {}));

    // Rows come first because refreshSuggestions() reads and commits them.
    buildRows();
    refreshHarmonicField();
    updateTransposeLabel();
    refreshSuggestions();

    setWantsKeyboardFocus (true);
    setSize (1240, 860);
}

CifraEditor::~CifraEditor()
{
    // Row editors hold a pointer to this object as key and mouse listener and in their text
    // callback, so they are disconnected before the members are destroyed.
    detachRows();
}

void CifraEditor::detachRows()
{
    for (auto& row : rows)
    {
        row.editor->removeKeyListener (this);
        row.editor->removeMouseListener (this);
        row.editor->onTextChange = nullptr;
    }

    // The children are taken out of the content before rows.clear() deletes the editors they point
    // to.
    content->removeAllChildren();
    rows.clear();
}

//==============================================================================
bool CifraEditor::markerHasPartRow (int markerIndex) const
{
    // A marker whose lyrics are empty or only whitespace gets a single free row for partChords;
    // the others get a row for each lyric line with text. The index must be valid.
    return markers[(size_t) markerIndex].lyrics.trim().isEmpty();
}

void CifraEditor::buildRows()
{
    // Discards the old editors with whatever they hold. Text that should survive must be committed
    // to the markers before this call.
    detachRows();
    blocks.clear();
    lastRow = -1;

    const auto font = rowFont();

    for (int i = 0; i < (int) markers.size(); ++i)
    {
        const auto& marker = markers[(size_t) i];
        blocks.push_back ({ i, {} });

        const bool part = markerHasPartRow (i);
        juce::StringArray lyricLines, chordLines;

        if (part)
        {
            lyricLines.add ({});
            chordLines.add (marker.partChords);
        }
        else
        {
            // Trailing blank lines are dropped here exactly as commitRows() does when it counts
            // lyric lines. The two must agree, because lineIndex links a row to its line in
            // marker.chords.
            lyricLines = splitLines (marker.lyrics.trimEnd());
            chordLines = splitLines (marker.chords);
        }

        for (int j = 0; j < lyricLines.size(); ++j)
        {
            const auto lyric = toUpperPortuguese (lyricLines[j].trimEnd());

            if (! part && lyric.trim().isEmpty())
                continue; // a blank lyric line has no row, yet still counts in the line index

            ChordRow row;
            row.markerIndex = i;
            row.lineIndex = j;
            row.partRow = part;
            row.lyric = part ? juce::String() : lyric;

            // There may be fewer chord lines than lyric lines; StringArray returns an empty string
            // for an index past the end, so such a row starts without chords.
            auto text = filterChordText (chordLines[j].trimEnd());

            // Pads with spaces so the caret can stand over a syllable that has no chord yet. With
            // a lyric of 30 characters and chords up to column 20 the row gets max(24, 38, 22) =
            // 38 columns. Part rows have no lyric to align with and stay unpadded.
            if (! part)
                text = text.paddedRight (' ', juce::jmax (24, lyric.length() + 8, text.length() + 2));

            auto editor = std::make_unique<juce::TextEditor>();
            editor->setMultiLine (false);
            // No left indent and no border: column 0 of the chords must start at the editor's left
            // edge, since the lyric is painted from that same x position.
            editor->setIndents (0, 4);
            editor->setBorder ({});
            editor->setFont (font);
            editor->setColour (juce::TextEditor::backgroundColourId, Palette::control.withAlpha ((juce::uint8) 0x8c));
            editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, Palette::cyan.withAlpha ((juce::uint8) 0xb2));
            editor->setColour (juce::TextEditor::textColourId, Palette::cyan);
            // The filter is shared by the rows and stays a member of this class; false tells the
            // text editor not to delete it.
            editor->setInputFilter (&chordFilter, false);

            if (part)
                editor->setTextToShowWhenEmpty ("notas desta parte, ex.: E  B  C#m  A   (ou E | B | C#m | A)",
                                                Palette::textMuted);

            editor->setText (text, false);
            row.lastText = text;
            row.editor = std::move (editor);
            rows.push_back (std::move (row));
        }
    }

    for (auto& row : rows)
    {
        auto* editor = row.editor.get();
        // Key listeners are asked before the text editor handles a key itself, which is how Tab,
        // Enter and the arrows can be taken over.
        editor->addKeyListener (this);
        // True includes nested components, because a click on the text lands on a child inside the
        // TextEditor and not on the editor itself.
        editor->addMouseListener (this, true);
        // Captures the editor and not a row number; the number is looked up when the change
        // arrives. Moving a ChordRow inside the vector does not move the editor it points to.
        editor->onTextChange = [this, editor]
        { rowChanged (rowIndexOf (editor)); };
        content->addAndMakeVisible (editor);
    }

    emptyLabel.setVisible (rows.empty());
    viewport.setVisible (! rows.empty());

    // During construction there is no size yet, and the constructor's setSize() does the layout.
    // On a later rebuild the size stays the same, so the layout has to be asked for here.
    if (! getBounds().isEmpty())
        resized();
}

//==============================================================================
int CifraEditor::rowIndexOf (const juce::Component* component) const
{
    if (component == nullptr)
        return -1;

    for (int i = 0; i < (int) rows.size(); ++i)
    {
        const auto* editor = rows[(size_t) i].editor.get();

        // Events may come from a component nested in the row's TextEditor, so descendants count as
        // the row too.
        if (editor == component || editor->isParentOf (component))
            return i;
    }

    return -1;
}

int CifraEditor::rowColumns (int row) const
{
    const auto& r = rows[(size_t) row];

    // Zero means no column width of its own: layoutContent() stretches part rows over the free
    // width, and transposeBy() then adds no padding to them.
    if (r.partRow)
        return 0;

    return juce::jmax (24, r.lyric.length() + 8, r.editor->getText().trimEnd().length() + 2);
}

int CifraEditor::getRowColumns (int row) const
{
    // Like the getters below, answers an index outside the rows with a neutral value (0, an empty
    // string, false, null or an empty rectangle) instead of reading past the vector.
    return juce::isPositiveAndBelow (row, getNumRows()) ? rowColumns (row) : 0;
}

juce::String CifraEditor::getRowText (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? rows[(size_t) row].editor->getText() : juce::String();
}

int CifraEditor::getRowCaret (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? rows[(size_t) row].editor->getCaretPosition() : 0;
}

bool CifraEditor::isPartRow (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) && rows[(size_t) row].partRow;
}

juce::TextEditor* CifraEditor::getRowEditor (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? rows[(size_t) row].editor.get() : nullptr;
}

juce::Rectangle<int> CifraEditor::getLyricBox (int row) const
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? rows[(size_t) row].lyricBox : juce::Rectangle<int>();
}

juce::Rectangle<int> CifraEditor::getHeaderBox (int block) const
{
    return juce::isPositiveAndBelow (block, (int) blocks.size()) ? blocks[(size_t) block].header : juce::Rectangle<int>();
}

juce::String CifraEditor::getKey() const
{
    // The id decides, not the displayed text, so an unselected box gives an empty key.
    return keyBox.getSelectedId() != 0 ? keyBox.getText() : juce::String();
}

juce::StringArray CifraEditor::getUsedChords() const
{
    return usedChords;
}

juce::StringArray CifraEditor::getHarmonicFieldChords() const
{
    juce::StringArray chords;

    for (auto* b : fieldButtons)
        if (b->isVisible())
            chords.add (b->getProperties()["chord"].toString());

    return chords;
}

float CifraEditor::chordCharWidth() const
{
    return tra::chordCharWidth (rowFont());
}

void CifraEditor::setRowText (int row, const juce::String& text, int caret)
{
    auto& editor = *rows[(size_t) row].editor;
    // While this flag is set rowChanged() returns at once, so a text set by code is not corrected
    // again as if the user had typed it. Callers store the new text in lastText themselves.
    const juce::ScopedValueSetter<bool> setting (updating, true);
    editor.setText (text, false);
    editor.setCaretPosition (juce::jlimit (0, text.length(), caret));
}

void CifraEditor::focusRow (int row)
{
    // Only a row on the screen can take the focus; off the screen the last row stands for it.
    if (auto& editor = *rows[(size_t) row].editor; editor.isShowing())
        editor.grabKeyboardFocus();
}

void CifraEditor::markDirty()
{
    dirty = true;
    saveButton.setButtonText ("Salvar *");
}

int CifraEditor::getCurrentRow()
{
    // Looks for the row with the focus and remembers it. If no row has it, for instance while the
    // key box is in use, the last remembered row answers; -1 means there is none.
    for (int i = 0; i < (int) rows.size(); ++i)
    {
        if (rows[(size_t) i].editor->hasKeyboardFocus (true))
        {
            lastRow = i;
            return i;
        }
    }

    return juce::isPositiveAndBelow (lastRow, getNumRows()) ? lastRow : -1;
}

//==============================================================================
void CifraEditor::commitRows()
{
    // Copies the row texts into the markers. It can run as often as needed: a second call without
    // an edit in between changes nothing.
    for (int i = 0; i < (int) markers.size(); ++i)
    {
        auto& marker = markers[(size_t) i];

        if (markerHasPartRow (i))
        {
            for (const auto& row : rows)
                if (row.markerIndex == i && row.partRow)
                    marker.partChords = row.editor->getText().trim();

            continue;
        }

        bool hasRows = false;

        for (const auto& row : rows)
            hasRows = hasRows || row.markerIndex == i;

        if (! hasRows)
            continue;

        auto lines = splitLines (marker.chords);
        const auto lyricCount = splitLines (marker.lyrics.trimEnd()).size();

        // Fills up to the number of lyric lines, so that a row's text can be set at its own index.
        while (lines.size() < lyricCount)
            lines.add ({});

        for (const auto& row : rows)
        {
            if (row.markerIndex != i)
                continue;

            const auto text = row.editor->getText().trimEnd();

            if (row.lineIndex < lines.size())
                lines.set (row.lineIndex, text);
            else
                lines.add (text);
        }

        // Removes the padding that rows carry for the caret, so it does not reach the stored
        // chords.
        for (auto& line : lines)
            line = line.trimEnd();

        // Only empty lines at the end go. Empty lines in between must stay, since a chord line
        // belongs to the lyric line with the same index.
        while (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
            lines.remove (lines.size() - 1);

        marker.chords = lines.joinIntoString ("\n");
    }
}

const std::vector<Marker>& CifraEditor::getMarkers()
{
    // Commits first, so the caller sees text still in the rows. The returned reference is to the
    // editor's own list, whose contents change with later edits.
    commitRows();
    return markers;
}

void CifraEditor::replaceMarkers (std::vector<Marker> newMarkers)
{
    markers = std::move (newMarkers);
    // Must come before refreshSuggestions(), which commits the rows: with the old rows still in
    // place their text would be written over the new markers.
    buildRows();
    markDirty();
    refreshSuggestions();
    content->repaint();
}

//==============================================================================
void CifraEditor::rowChanged (int row)
{
    // Ignores texts set by setRowText() and a change from an editor that is no longer a row, for
    // which rowIndexOf() gives -1.
    if (updating || ! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    auto& r = rows[(size_t) row];
    const auto text = r.editor->getText();
    auto caret = r.editor->getCaretPosition();

    // The chords right of the edit keep their columns over the lyric.
    auto candidate = r.partRow ? text : keepChordColumns (r.lastText, text, caret);
    // Receives the caret by pointer, so that it can be corrected along with the text.
    candidate = filterChordText (candidate, &caret);

    // The minimum is measured on the trimmed text. Counting the padding as text would make the row
    // two columns longer with each edit. With a lyric of 10 characters and the last chord ending
    // at column 30 the minimum is max(24, 18, 32) = 32.
    if (! r.partRow)
        candidate = candidate.paddedRight (' ', juce::jmax (24, r.lyric.length() + 8, candidate.trimEnd().length() + 2));

    if (candidate != text)
        setRowText (row, candidate, caret);

    // The corrected text becomes the base for the next comparison in keepChordColumns() and marks
    // the row as up to date for syncRow().
    r.lastText = candidate;
    lastRow = row;
    markDirty();
    refreshSuggestions();
    content->repaint();
}

void CifraEditor::syncRow (int row)
{
    // A TextEditor reports changes through a posted message, so its text can be ahead of lastText.
    // This handles such a change immediately, for callers about to read the row or the dirty flag.
    if (juce::isPositiveAndBelow (row, getNumRows()) && rows[(size_t) row].editor->getText() != rows[(size_t) row].lastText)
        rowChanged (row);
}

void CifraEditor::scheduleRefresh()
{
    // The call runs later from the message loop, when the editor may be gone; the SafePointer is
    // null by then.
    juce::Component::SafePointer<CifraEditor> safe (this);
    juce::MessageManager::callAsync ([safe]
                                     {
        if (safe != nullptr)
        {
            safe->refreshSuggestions();
            safe->content->repaint();
        } });
}

void CifraEditor::placeCaret (int row, int column)
{
    if (rows.empty())
        return;

    // A row past either end becomes the nearest existing one, so moving up from the first row or
    // down from the last stays there.
    const int r = juce::jlimit (0, getNumRows() - 1, row);
    lastRow = r;

    auto& editor = *rows[(size_t) r].editor;
    focusRow (r);
    editor.setCaretPosition (juce::jlimit (0, editor.getText().length(), column));

    // Row and lyric line are scrolled into view together, with 40 pixels to spare. If they end at
    // 700 in a view 400 high, the new position is 700 - 400 + 40 = 340, which shows 340 to 740.
    const auto area = editor.getBounds().getUnion (rows[(size_t) r].lyricBox);
    const auto view = viewport.getViewArea();

    if (area.getY() < view.getY())
        viewport.setViewPosition (view.getX(), juce::jmax (0, area.getY() - 40));
    else if (area.getBottom() > view.getBottom())
        viewport.setViewPosition (view.getX(), area.getBottom() - view.getHeight() + 40);

    refreshSuggestions();
    content->repaint();
}

void CifraEditor::typeAt (int row, int column, const juce::String& text)
{
    if (rows.empty())
        return;

    placeCaret (juce::jmax (0, row), column);
    const int r = lastRow;

    // Goes character by character and handles each change directly instead of waiting for the
    // posted notification, so the columns are corrected after each one, as with real typing. The
    // row is the one placeCaret() settled on, which may differ from the requested one.
    for (auto c : text)
    {
        rows[(size_t) r].editor->insertTextAtCaret (juce::String::charToString (c));
        rowChanged (r);
    }
}

void CifraEditor::useFirstSuggestion()
{
    if (getCurrentRow() >= 0 && ! suggestions.isEmpty())
        insertChord (suggestions[0]);
}

//==============================================================================
bool CifraEditor::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    // True consumes the key; false passes it on to the text editor. A component that belongs to no
    // row is left alone.
    const int row = rowIndexOf (origin);

    if (row < 0)
        return false;

    lastRow = row;
    const bool plain = isPlain (key.getModifiers());
    auto& editor = *rows[(size_t) row].editor;

    if (plain && (key.isKeyCode (juce::KeyPress::tabKey) || key.isKeyCode (juce::KeyPress::returnKey)))
    {
        // A text change not yet delivered by the row editor counts before the suggestions are read.
        syncRow (row);
        refreshSuggestions();

        // With a chord at the caret the key completes it with the first suggestion; on an empty
        // spot, or without suggestions, it goes to the same column of the next row.
        if (! tokenSpanAt (editor.getText(), editor.getCaretPosition()).isEmpty() && ! suggestions.isEmpty())
            insertChord (suggestions[0]);
        else
            placeCaret (row + 1, editor.getCaretPosition());

        return true;
    }

    if (plain && (key.isKeyCode (juce::KeyPress::upKey) || key.isKeyCode (juce::KeyPress::downKey)))
    {
        placeCaret (key.isKeyCode (juce::KeyPress::upKey) ? row - 1 : row + 1, editor.getCaretPosition());
        return true;
    }

    if (plain && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        closeEditor (false);
        return true;
    }

    scheduleRefresh(); // runs after the row editor has handled the key
    return false;
}

bool CifraEditor::keyPressed (const juce::KeyPress& key)
{
    // Serves Escape when the key reaches the editor itself and not a row, for example after a
    // click outside the rows.
    if (isPlain (key.getModifiers()) && key.isKeyCode (juce::KeyPress::escapeKey))
    {
        closeEditor (false);
        return true;
    }

    return false;
}

void CifraEditor::mouseUp (const juce::MouseEvent& e)
{
    // A click inside a row moves its caret: the suggestions follow it.
    const int row = rowIndexOf (e.eventComponent);

    if (row >= 0)
    {
        lastRow = row;
        scheduleRefresh();
    }
}

//==============================================================================
void CifraEditor::closeEditor (bool save)
{
    // The close button, Escape and the Cancel and Save buttons all end here, so a second request
    // after closing has begun must do nothing.
    if (finished)
        return;

    // A row's change notification may still be on its way (a key typed right before Escape): take it now.
    for (int row = 0; row < getNumRows(); ++row)
        syncRow (row);

    // This test must follow the syncRow() loop, since a late change sets dirty only when it is
    // handled. An unchanged chart closes without a question.
    if (save || ! dirty)
    {
        finish (save);
        return;
    }

    // Only one question at a time: while it is open the editor is behind it.
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    juce::Component::SafePointer<CifraEditor> safe (this);
    confirmYesNo ("Cifra", utf8 (u8"Descartar as alterações na cifra?"), [safe]
                  {
        if (safe != nullptr)
            safe->finish (false); });
}

void CifraEditor::finish (bool save)
{
    if (finished)
        return;

    // Set before the callback and the closing of the window, so that a close request they trigger
    // finds the work already done.
    finished = true;

    if (save && onSave)
    {
        commitRows();
        // The callback gets its own copy, which leaves the editor's list intact until the window
        // is gone.
        auto copy = markers;
        onSave (std::move (copy));
    }

    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        if (window->isCurrentlyModal (false))
        {
            window->exitModalState (0); // launched to be deleted when it leaves its modal state
        }
        else
        {
            window->setVisible (false);
            juce::Component::SafePointer<juce::DialogWindow> safeWindow (window);
            // Deletion is put off because this code may be running inside a click handler of a
            // button in that very window. If something else deletes the window first, the pointer
            // is null and nothing happens.
            juce::MessageManager::callAsync ([safeWindow]
                                             { std::unique_ptr<juce::DialogWindow> owned (safeWindow.getComponent()); });
        }
    }
}

//==============================================================================
void CifraEditor::selectKey (const juce::String& name)
{
    if (name.isEmpty())
        return;

    int highest = 0;

    for (int i = 0; i < keyBox.getNumItems(); ++i)
    {
        if (keyBox.getItemText (i) == name)
        {
            keyBox.setSelectedId (keyBox.getItemId (i), juce::dontSendNotification);
            return;
        }

        highest = juce::jmax (highest, keyBox.getItemId (i));
    }

    // A key that the list lacks is added at the end: "G#m" gets id 29 the first time, after the 28
    // built in. The search above keeps it from being added twice.
    keyBox.addItem (name, highest + 1);
    keyBox.setSelectedId (highest + 1, juce::dontSendNotification);
}

// Changes texts and visibility but not positions. Button widths depend on the text, so a call to
// refreshSuggestions(), which ends in resized(), has to follow.
void CifraEditor::refreshHarmonicField()
{
    const auto key = getKey();
    const auto chords = harmonicField (key);
    const bool minor = isMinorKey (key);
    const auto degrees = degreeLabels (minor);

    if (chords.isEmpty())
        fieldLabel.setText (utf8 (u8"CAMPO HARMÔNICO  (escolha o tom)"), juce::dontSendNotification);
    else
        fieldLabel.setText (utf8 (u8"CAMPO HARMÔNICO DE ") + key + (minor ? " (menor)" : " (maior)"),
                            juce::dontSendNotification);

    for (int i = 0; i < fieldButtons.size(); ++i)
    {
        auto* b = fieldButtons[i];
        b->setVisible (i < chords.size());

        if (i < chords.size())
        {
            b->getProperties().set ("chord", chords[i]);
            b->setButtonText (chords[i] + "   " + degrees[i]);
            b->setTooltip ("Grau " + degrees[i]);
        }
    }
}

void CifraEditor::refreshSuggestions()
{
    juce::String typed;
    const int row = getCurrentRow();

    if (row >= 0)
    {
        const auto& editor = *rows[(size_t) row].editor;
        const auto text = editor.getText();
        const auto caret = editor.getCaretPosition();
        const auto span = tokenSpanAt (text, caret);

        if (! span.isEmpty())
        {
            // What counts as typed is the token up to the caret: in "C#m7" with the caret after
            // "#" it is "C#".
            typed = text.substring (span.start, juce::jmin (caret, span.end));

            if (typed.isEmpty()) // caret at the token's start: the whole token
                typed = text.substring (span.start, span.end);
        }
    }

    // Brings the markers up to date first, so chords just typed in a row count as used.
    commitRows();
    usedChords = collectUsedChords (markers);
    suggestions = suggestChords (typed, getKey(), usedChords, maxSuggestions);

    for (int i = 0; i < suggestionButtons.size(); ++i)
    {
        auto* b = suggestionButtons[i];
        b->setVisible (i < suggestions.size());
        // For hidden buttons the index lies past the end of the list and gives an empty text.
        b->setButtonText (suggestions[i]);
        // The first button stands out because Tab and Enter take that suggestion.
        b->setColour (juce::TextButton::buttonColourId, Palette::accent.withAlpha ((juce::uint8) (i == 0 ? 0xbf : 0x4c)));
    }

    for (int i = 0; i < usedButtons.size(); ++i)
    {
        auto* b = usedButtons[i];
        b->setVisible (i < usedChords.size());
        b->setButtonText (usedChords[i]);
    }

    usedLabel.setVisible (! usedChords.isEmpty());
    // New texts mean new button widths, so the rows of buttons are laid out again.
    resized();
}

void CifraEditor::updateTransposeLabel()
{
    if (transposeTotal == 0)
        transposeLabel.setText ("TRANSPOR", juce::dontSendNotification);
    else
        transposeLabel.setText ("TRANSPOR  (" + juce::String (transposeTotal > 0 ? "+" : "") + juce::String (transposeTotal) + ")",
                                juce::dontSendNotification);
}

//==============================================================================
juce::String CifraEditor::placeChordAtCaret (const juce::String& text, int caret, const juce::String& chord, int& end) const
{
    // A chord that ends exactly at the caret stands on the syllable before it, and placing a
    // chord at the caret keeps it (the new one goes one column on). When the new chord continues
    // it, though, it is the completion of the chord being typed ("C#" + Tab gives "C#m", as the
    // suggestions are made from what was typed): then it takes that chord's place.
    const auto span = tokenSpanAt (text, caret);

    // For "E  C#" with the caret at 5 the token runs from 3 to 5. "C#m" starts with "C#" and
    // replaces it from column 3, whereas "A" does not and is placed from the caret.
    if (! span.isEmpty() && span.end == caret && chord.startsWith (text.substring (span.start, caret)))
        return setChordAtColumn (text, span.start, chord, &end);

    return setChordAtColumn (text, caret, chord, &end);
}

void CifraEditor::insertChord (const juce::String& chordToInsert)
{
    const juce::String chord (chordToInsert); // may name a suggestion, which the refresh below replaces
    const int row = getCurrentRow();

    if (row < 0 || chord.isEmpty())
    {
        showMessageBox ("Cifra", utf8 (u8"Clique primeiro em cima da sílaba onde a nota entra."));
        return;
    }

    auto& r = rows[(size_t) row];
    // Takes in a change the row has not reported yet, so the chord is placed in corrected text and
    // the caret is read afterwards.
    syncRow (row);

    const auto text = r.editor->getText();
    int end = 0;
    auto newText = placeChordAtCaret (text, r.editor->getCaretPosition(), chord, end);

    if (! r.partRow)
        newText = newText.paddedRight (' ', juce::jmax (24, r.lyric.length() + 8, newText.trimEnd().length() + 2));

    // Makes room for a gap after the chord, which an unpadded part row may lack. If the chord ends
    // at 4 and the text is 4 long, it grows to 5 and the caret goes to 5, so the next chord does
    // not run into this one.
    if (newText.length() <= end)
        newText += " ";

    setRowText (row, newText, juce::jmin (end + 1, newText.length()));
    r.lastText = newText;
    focusRow (row);

    markDirty();
    refreshSuggestions();
    content->repaint();
}

void CifraEditor::insertSymbol (const juce::String& symbol)
{
    const int row = getCurrentRow();

    if (row < 0)
    {
        showMessageBox ("Cifra", utf8 (u8"Clique primeiro na nota que vai receber o símbolo."));
        return;
    }

    auto& editor = *rows[(size_t) row].editor;
    // Focus returns to the row first, so the user can go on typing after the symbol. The insertion
    // passes the input filter, and rowChanged() is called directly rather than left to the posted
    // notification.
    focusRow (row);
    editor.insertTextAtCaret (symbol);
    rowChanged (row);
}

void CifraEditor::transposeBy (int semitones)
{
    if (semitones == 0)
        return;

    // The transposition works on the markers, so they must first hold what the rows show.
    commitRows();

    std::vector<int> oldColumns, oldCarets;

    for (int i = 0; i < getNumRows(); ++i)
    {
        // Widths and carets are noted before any row changes, so they can be put back afterwards.
        oldColumns.push_back (rowColumns (i));
        oldCarets.push_back (rows[(size_t) i].editor->getCaretPosition());
    }

    const auto oldKey = getKey();
    const auto newKey = transposeKey (oldKey, semitones);
    // The target key decides between sharps and flats. Without a key the direction does: flats
    // going down, sharps going up.
    const bool flats = newKey.isNotEmpty() ? keyUsesFlats (newKey) : semitones < 0;

    juce::StringArray tooLong;
    const ChordMapper transposer = [semitones, flats, &tooLong] (const juce::String& token)
    {
        auto result = transposeChordSymbol (token, semitones, flats);

        // The chord is still used at its full length; the list only feeds the message at the end.
        if (result.length() > maxChordLength)
            tooLong.addIfNotAlreadyThere (result);

        return result;
    };

    for (auto& marker : markers)
    {
        if (marker.chords.isNotEmpty())
        {
            auto lines = splitLines (marker.chords);

            for (auto& line : lines)
                line = mapChords (line, transposer, true).trimEnd();

            marker.chords = lines.joinIntoString ("\n");
        }

        if (marker.partChords.isNotEmpty())
            marker.partChords = mapChords (marker.partChords, transposer, false).trim();
    }

    // Rewrites the existing editors instead of rebuilding the rows, which keeps focus and caret.
    // It must happen before refreshSuggestions(), whose commit would otherwise put the old chords
    // back into the markers.
    for (int i = 0; i < getNumRows(); ++i)
    {
        auto& row = rows[(size_t) i];
        const auto& marker = markers[(size_t) row.markerIndex];
        // commitRows() cut empty lines off the end, so lineIndex may lie past the last line;
        // StringArray then gives an empty string, which is right for a row without chords.
        auto text = row.partRow ? marker.partChords : splitLines (marker.chords)[row.lineIndex];
        text = text.paddedRight (' ', oldColumns[(size_t) i]);
        setRowText (i, text, juce::jmin (oldCarets[(size_t) i], text.length()));
        row.lastText = text;
    }

    if (newKey.isNotEmpty())
        selectKey (newKey);

    // Folds the sum into the range -5 to 6, as twelve semitones lead back to the same key. From
    // +5, another +3 gives 8, shown as -4; -6 becomes 6. The inner "+ 12" is needed because %
    // keeps the sign of a negative number.
    auto total = ((transposeTotal + semitones) % 12 + 12) % 12;
    transposeTotal = total > 6 ? total - 12 : total;

    markDirty();
    updateTransposeLabel();
    refreshHarmonicField();
    refreshSuggestions();
    content->repaint();

    if (! tooLong.isEmpty())
        showMessageBox ("Cifra", utf8 (u8"Estas notas passaram de 7 caracteres ao transpor e precisam ser ajustadas à mão:\n") + tooLong.joinIntoString ("  "));
}

juce::PopupMenu CifraEditor::buildTargetKeyMenu (const juce::String& key)
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Levar a cifra de " + key + " para:");

    // These eleven shifts reach each of the other keys once: -6 is left out because it leads to
    // the same key as 6, and 0 because it changes nothing.
    for (int i : { -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6 })
        menu.addItem (firstTargetKeyId + i, transposeKey (key, i) + "    (" + (i > 0 ? "+" : "") + juce::String (i) + (std::abs (i) == 1 ? " semitom)" : " semitons)"));

    return menu;
}

void CifraEditor::showTargetKeyMenu()
{
    const auto key = getKey();

    // Without a recognised starting key the menu could not name its targets.
    if (harmonicField (key).isEmpty())
    {
        showMessageBox ("Cifra", utf8 (u8"Escolha primeiro em TOM o tom em que a cifra está agora."));
        return;
    }

    juce::Component::SafePointer<CifraEditor> safe (this);
    buildTargetKeyMenu (key).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&toKeyButton), [safe] (int result)
                                            {
        // A result of 0 means the menu was closed without a choice; otherwise subtracting the base
        // gives the semitones, so 97 is -3.
        if (safe != nullptr && result != 0)
            safe->transposeBy (result - firstTargetKeyId); });
}

void CifraEditor::pasteChart()
{
    if (markers.empty())
    {
        showMessageBox ("Colar cifra", utf8 (u8"Primeiro crie as marcações (Intro, Verso, Refrão, Solo...)."));
        return;
    }

    // Gives the dialog the chords as they stand in the rows. Its result later replaces the whole
    // list through replaceMarkers().
    commitRows();
    const auto key = getKey();
    juce::Component::SafePointer<CifraEditor> safe (this);

    // The key chosen in the box goes first, as it may have changed since opening; the song's own
    // key stands in when none is selected.
    openPasteDialog (key.isNotEmpty() ? key : songKey, markers, [safe] (std::vector<Marker> pasted)
                     {
        if (safe != nullptr)
            safe->replaceMarkers (std::move (pasted)); },
                     {},
                     {});
}

//==============================================================================
void CifraEditor::layoutButtonRow (juce::Rectangle<int> area, juce::OwnedArray<juce::TextButton>& buttons, int minimumWidth)
{
    const auto font = makeFont (15.0f, juce::Font::bold);
    int x = area.getX();

    for (auto* b : buttons)
    {
        if (! b->isVisible())
            continue;

        const int width = juce::jmax (minimumWidth, (int) std::ceil (textAdvanceWidth (font, b->getButtonText())) + 22);
        const int left = area.getRight() - x;

        // A button that does not fit gets empty bounds and so disappears without changing its
        // visible flag. The loop goes on, since a narrower one after it may still fit.
        if (width > left)
        {
            b->setBounds ({});
            continue;
        }

        b->setBounds (x, area.getY(), width, area.getHeight());
        // The gap shrinks near the right edge so x does not pass it. With 63 pixels left and a
        // button 60 wide the gap is 3 and not 6.
        x += width + juce::jmin (6, left - width);
    }
}

void CifraEditor::resized()
{
    auto area = getLocalBounds().reduced (20, 14);

    titleLabel.setBounds (area.removeFromTop (30));
    helpLabel.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);

    auto bottom = area.removeFromBottom (40);
    saveButton.setBounds (bottom.removeFromRight (150));
    bottom.removeFromRight (10);
    cancelButton.setBounds (bottom.removeFromRight (130));
    pasteButton.setBounds (bottom.removeFromLeft (juce::jmin (240, bottom.getWidth())));
    area.removeFromBottom (10);

    // The widths 110, 14 and 240 are the same as in the tool row below, which keeps the captions
    // above their controls. Change them in both places.
    auto captions = area.removeFromTop (18);
    keyLabel.setBounds (captions.removeFromLeft (110));
    transposeLabel.setBounds (captions.removeFromRight (240));
    captions.removeFromLeft (14);
    fieldLabel.setBounds (captions);

    auto tools = area.removeFromTop (34);
    auto transposeColumn = tools.removeFromRight (240);
    downButton.setBounds (transposeColumn.removeFromLeft (52));
    transposeColumn.removeFromLeft (6);
    upButton.setBounds (transposeColumn.removeFromLeft (52));
    transposeColumn.removeFromLeft (6);
    toKeyButton.setBounds (transposeColumn);
    tools.removeFromRight (14);
    keyBox.setBounds (tools.removeFromLeft (110));
    tools.removeFromLeft (14);
    layoutButtonRow (tools, fieldButtons, 76);

    area.removeFromTop (8);
    suggestionsLabel.setBounds (area.removeFromTop (18));
    layoutButtonRow (area.removeFromTop (34), suggestionButtons, 52);

    area.removeFromTop (8);
    auto paletteCaptions = area.removeFromTop (18);
    const int symbolsWidth = juce::jmin (560, paletteCaptions.getWidth());
    symbolsLabel.setBounds (paletteCaptions.removeFromLeft (symbolsWidth));
    usedLabel.setBounds (paletteCaptions);

    auto palettes = area.removeFromTop (34);
    layoutButtonRow (palettes.removeFromLeft (symbolsWidth), symbolButtons, 34);
    layoutButtonRow (palettes, usedButtons, 52);

    area.removeFromTop (10);
    viewport.setBounds (area);
    emptyLabel.setBounds (area);
    // Comes last because the content's width depends on the viewport size set just above.
    layoutContent();
}

void CifraEditor::layoutContent()
{
    const float w = chordCharWidth();
    int maxColumns = 40;

    for (int i = 0; i < getNumRows(); ++i)
        maxColumns = juce::jmax (maxColumns, rowColumns (i));

    // The content is at least as wide as the visible area and grows with the longest row, which is
    // when the horizontal scroll bar becomes useful.
    const int width = juce::jmax (viewport.getMaximumVisibleWidth(), (int) std::ceil ((float) maxColumns * w) + 46);
    int y = 10;

    for (auto& block : blocks)
    {
        if (markerHasPartRow (block.markerIndex))
        {
            block.header = { 18, y, 230, 32 };

            for (auto& row : rows)
                if (row.markerIndex == block.markerIndex)
                    row.editor->setBounds (258, y, juce::jmax (300, width - 276), 32);

            y += 48;
            continue;
        }

        block.header = { 18, y, width - 36, 30 };
        y += 34;

        for (int i = 0; i < getNumRows(); ++i)
        {
            auto& row = rows[(size_t) i];

            if (row.markerIndex != block.markerIndex)
                continue;

            // Editor and lyric box share the same left edge, which keeps column n of one over
            // column n of the other. In a first block at y = 10 the editor stands at 44, its lyric
            // at 76 and the next row at 116.
            row.editor->setBounds (18, y, (int) std::ceil ((float) rowColumns (i) * w) + 6, 32);
            row.lyricBox = { 18, y + 32, (int) std::ceil ((float) row.lyric.length() * w) + 6, 30 };
            y += 72;
        }

        y += 12;
    }

    content->setSize (width, y + 20);
}

//==============================================================================
void CifraEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
}

void CifraEditor::paintContent (juce::Graphics& g)
{
    g.fillAll (Palette::panel);

    const auto nameFont = makeFont (15.0f, juce::Font::bold);

    for (const auto& block : blocks)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 0x4c));
        g.fillRoundedRectangle (block.header.toFloat(), 6.0f);
        g.setColour (Palette::text);
        g.setFont (nameFont);
        g.drawText (toUpperPortuguese (markers[(size_t) block.markerIndex].text), block.header.reduced (10, 0), juce::Justification::centredLeft, true);
    }

    if (juce::isPositiveAndBelow (lastRow, getNumRows()))
    {
        // Highlights the row in use, also while the focus is on another control. A part row's
        // lyricBox is empty, so the union is then the editor's area alone.
        const auto& row = rows[(size_t) lastRow];
        g.setColour (Palette::cyan.withAlpha ((juce::uint8) 0x12));
        g.fillRect (row.editor->getBounds().getUnion (row.lyricBox).expanded (6, 3));
    }

    const auto font = rowFont();
    g.setFont (font);
    g.setColour (Palette::text);

    // Drawn with the row font from the left edge of the lyric box, matching the editor above. The
    // y coordinate is the text's baseline, hence the ascent.
    for (const auto& row : rows)
        if (! row.partRow)
            g.drawSingleLineText (row.lyric, row.lyricBox.getX(), row.lyricBox.getY() + (int) font.getAscent() + 3);
}

void CifraEditor::contentClicked (juce::Point<int> position)
{
    const float w = chordCharWidth();

    for (int i = 0; i < getNumRows(); ++i)
    {
        const auto& row = rows[(size_t) i];

        if (row.partRow)
            continue;

        // Widened to the editor's width, so a click right of the last syllable also places the
        // caret in the padded part of the row.
        const auto box = row.lyricBox.withWidth (juce::jmax (row.lyricBox.getWidth(), row.editor->getWidth()));

        if (box.contains (position))
        {
            // Taking off 0.3 before rounding favours the character under the mouse. If a character
            // were 10 pixels wide, a click at 57 gives 5.4 and column 5, while 59 gives 5.6 and
            // column 6.
            placeCaret (i, juce::roundToInt ((float) (position.x - box.getX()) / w - 0.3f));
            return;
        }
    }
}

} // namespace tra
