/*
    The chord editor: chords typed over the lyrics of one song's markers.

    Each lyric line gets one chord row, a one-line text field in a monospaced font set directly
    above the lyric, which is drawn in the same font: column n of the row stands over character n
    of the lyric. A marker without lyrics gets one part row for its part chords ("E | B | C#m").
    Above the rows: the key box, transposition, the harmonic field of the key, suggestions for the
    chord being typed, the chords already used, a palette of symbols, and pasting a whole chart.

    The editor works on a private copy of the markers and hands the edited copy to its save
    callback; it never writes the library itself.

    Includes: juce_gui_basics, the chord-text engine, the app's palette and dialogs.
    Threads: message thread only.
*/
#pragma once

#include "trilhora/cifras/editor/CifraPaste.h"
#include "trilhora/model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

/** Opens the chord editor for a song's markers in a modal dialog window and returns at once.
    onSave (may be empty) runs later, once, with the edited markers when the user saves. */
void openChordEditor (const juce::String& songName, const juce::String& key, const std::vector<Marker>& markers, MarkersCallback onSave);

class CifraEditor : public juce::Component, public juce::KeyListener
{
public:
    CifraEditor (const juce::String& key, std::vector<Marker> markers, MarkersCallback onSave);
    ~CifraEditor() override;

    //==============================================================================
    /** Writes the rows into the working markers. */
    void commitRows();

    /** Commits the rows and returns the working markers. */
    const std::vector<Marker>& getMarkers();

    /** Takes a new marker list (after a paste): the rows are built again and the chart counts
        as changed. */
    void replaceMarkers (std::vector<Marker> newMarkers);

    /** Types text into a row as the user would, one character after the other, starting at the
        column (row -1 means row 0). */
    void typeAt (int row, int column, const juce::String& text);

    /** Inserts the first suggestion into the current row, when there are both. */
    void useFirstSuggestion();

    /** "Salvar" (true) finishes at once; "Cancelar", Escape and the window's close button (false)
        ask first when there are unsaved changes. */
    void closeEditor (bool save);

    /** Gives the row the keyboard focus with its caret at the column, and scrolls it into view. */
    void placeCaret (int row, int column);

    //==============================================================================
    // Key, transposition and palettes

    /** Selects the key box item with this text, adding it as a new item when there is none. */
    void selectKey (const juce::String& name);

    /** Transposes every chord of every marker by semitones; the key follows. */
    void transposeBy (int semitones);

    /** Places the chord on the syllable at the caret of the current row. */
    void insertChord (const juce::String& chord);

    /** Inserts a symbol at the caret of the current row, as typing would. */
    void insertSymbol (const juce::String& symbol);

    void refreshHarmonicField();
    void refreshSuggestions();
    void updateTransposeLabel();

    /** Opens the paste dialog for the working markers. */
    void pasteChart();

    /** The menu of "Para o tom...": one item per target key, IDs 100 + semitones. */
    static juce::PopupMenu buildTargetKeyMenu (const juce::String& key);

    //==============================================================================
    // State, for the hosting window and for checks

    int getNumRows() const noexcept { return (int) rows.size(); }
    juce::String getRowText (int row) const;
    int getRowCaret (int row) const;
    bool isPartRow (int row) const;
    int getRowColumns (int row) const;
    juce::TextEditor* getRowEditor (int row) const;
    juce::Rectangle<int> getLyricBox (int row) const;
    juce::Rectangle<int> getHeaderBox (int block) const;
    int getLastRow() const noexcept { return lastRow; }
    int getCurrentRow();

    /** The key of the chart: the key box's text, "" when nothing is selected. */
    juce::String getKey() const;
    juce::ComboBox& getKeyBox() noexcept { return keyBox; }

    const juce::StringArray& getSuggestions() const noexcept { return suggestions; }
    juce::StringArray getUsedChords() const;
    juce::StringArray getHarmonicFieldChords() const;
    juce::String getHarmonicFieldHeader() const { return fieldLabel.getText(); }
    juce::String getTransposeLabel() const { return transposeLabel.getText(); }
    int getTransposeTotal() const noexcept { return transposeTotal; }
    juce::String getSaveButtonText() const { return saveButton.getButtonText(); }
    bool isDirty() const noexcept { return dirty; }
    bool isEmptyStateShown() const { return emptyLabel.isVisible(); }

    /** True once the editor has finished (saved, or closed without saving). */
    bool hasFinished() const noexcept { return finished; }

    /** Width of one character of the row font. */
    float chordCharWidth() const;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component* originatingComponent) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Types and pastes into a chord row keep only what a chord row may hold. */
    class ChordFilter : public juce::TextEditor::InputFilter
    {
    public:
        ChordFilter() = default;
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;

        static bool keeps (juce::juce_wchar character) noexcept;
    };

private:
    struct ChordRow
    {
        int markerIndex = 0;
        int lineIndex = 0;
        bool partRow = false;
        juce::String lyric;
        std::unique_ptr<juce::TextEditor> editor;
        juce::String lastText;
        juce::Rectangle<int> lyricBox;
    };

    struct PartBlock
    {
        int markerIndex = 0;
        juce::Rectangle<int> header;
    };

    class Content;

    void buildRows();
    void detachRows();
    void layoutContent();
    void paintContent (juce::Graphics&);
    void contentClicked (juce::Point<int> position);
    void rowChanged (int row);
    void syncRow (int row);
    void markDirty();
    void focusRow (int row);
    void finish (bool save);
    void scheduleRefresh();
    int rowColumns (int row) const;
    int rowIndexOf (const juce::Component* component) const;
    bool markerHasPartRow (int markerIndex) const;
    void setRowText (int row, const juce::String& text, int caret);
    juce::String placeChordAtCaret (const juce::String& text, int caret, const juce::String& chord, int& end) const;
    void showTargetKeyMenu();

    static void layoutButtonRow (juce::Rectangle<int> area, juce::OwnedArray<juce::TextButton>& buttons, int minimumWidth);

    //==============================================================================
    juce::String songKey;
    std::vector<Marker> markers;
    std::vector<ChordRow> rows;
    std::vector<PartBlock> blocks;
    MarkersCallback onSave;
    bool dirty = false;
    int lastRow = -1;
    bool updating = false;
    bool finished = false;
    ChordFilter chordFilter;
    int transposeTotal = 0;
    juce::StringArray suggestions;
    juce::StringArray usedChords;

    juce::Label titleLabel, helpLabel, keyLabel, fieldLabel, transposeLabel, suggestionsLabel, usedLabel,
        symbolsLabel, emptyLabel;
    juce::TextButton saveButton, cancelButton, pasteButton, downButton, upButton, toKeyButton;
    juce::ComboBox keyBox;
    juce::OwnedArray<juce::TextButton> fieldButtons, suggestionButtons, usedButtons, symbolButtons;
    std::unique_ptr<Content> content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifraEditor)
};

} // namespace tra
