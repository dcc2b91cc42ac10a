/*
    The "Cifras" screen: the chord charts of the library, searched by title or artist, and one
    open chart held as an edited copy (name, artist, key, text, linked VS). The chart is edited as
    coloured text or shown with the chart view; it can be transposed, saved, discarded, deleted,
    linked to a VS, carried onto that VS's markers through the paste dialog (reached through the
    AppContext) and shown full screen. The library changes only on save and delete.

    Includes: the chart view and full-screen window, the chord-text engine, the UI kit, the model.
    Threads: message thread only.
*/
#pragma once

#include "trilhora/cifras/screens/CifraFullScreen.h"
#include "trilhora/cifras/screens/CifraView.h"
#include "trilhora/model/Show.h"
#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/Screen.h"

#include <memory>
#include <vector>

namespace tra
{

class CifrasScreen : public Screen, private juce::ListBoxModel
{
public:
    explicit CifrasScreen (AppContext* context);
    ~CifrasScreen() override;

    void refresh() override;

    void newChart();
    void openChart (const juce::String& cifraId);

    /** Stores the open chart; true when nothing is open or it was stored, false (edits kept)
        without a name or when the library cannot be written. */
    bool saveChart();

    /** Drops the open chart's edits: a new chart is closed, a stored one copied back. The list
        is not rebuilt. */
    void discardChanges();

    void readFields();
    void applyKeyField();
    void transposeBy (int semitones);
    void setViewMode (bool editMode);
    void changeFontSize (float delta);

    /** "Excluir" / "Descartar". */
    void deleteOrDiscard();

    /** "Levar para as marcações do VS...". */
    void carryToSong();

    /** "Tela cheia". */
    void openFullScreen();

    bool unsavedEdits = false; // unsaved edits exist
    Cifra editedChart;         // working copy of the open chart
    bool chartOpen = false;
    bool isNew = false;
    bool editMode = false;
    juce::String currentKey; // the key the chart text is written in now

    const std::vector<juce::String>& getRowIds() const noexcept { return rowIds; }
    const juce::StringArray& getVsSongIds() const noexcept { return vsSongIds; }
    CifraWindow* getFullScreenWindow() const noexcept { return fullScreenWindow.get(); }

    /** The key field's filter: note letters, "#" and "m". */
    class KeyFilter : public juce::TextEditor::InputFilter
    {
    public:
        juce::String filterNewText (juce::TextEditor&, const juce::String& newInput) override;
    };

    // Controls, in the order of the screen.
    juce::Label titleLabel;
    juce::TextButton newButton { "+ Nova cifra" };
    juce::TextEditor searchEditor;
    juce::ListBox list { "cifras" };
    juce::Label hintLabel;
    juce::Label nameLabel, artistLabel, keyLabel, vsLabel;
    juce::TextEditor nameEditor, artistEditor, keyEditor;
    juce::ComboBox vsCombo;
    juce::TextButton carryButton;
    juce::Label transposeLabel;
    juce::TextButton downButton, upButton, smallerButton { "A-" }, largerButton { "A+" }, modeButton,
        fullScreenButton { "Tela cheia" }, saveButton { "Salvar" }, deleteButton { "Excluir" };
    juce::TextEditor chartEditor;
    juce::Viewport viewport;
    CifraView view;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void refreshList();
    void showChartInFields();
    void confirmDiscardThen (std::function<void()> action);
    void setDirty (bool dirty);
    void setColouredText (const juce::String& text);
    void normaliseEditedText();
    void fillHeaderFields();
    void fillVsCombo();
    void fitChartView();
    void updateCarryButton();
    void closeChart();
    void chartTextChanged();
    void keyTextChanged();
    void vsChanged();
    juce::PropertiesFile* settings() const { return context.getSettings(); }

    juce::String lastAppliedText;
    AppContext& context;
    bool updating = false;
    std::vector<juce::String> rowIds;
    juce::StringArray vsSongIds;
    std::unique_ptr<CifraWindow> fullScreenWindow;
    int lastTextLength = 0;
    KeyFilter keyFilter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifrasScreen)
};

} // namespace tra
