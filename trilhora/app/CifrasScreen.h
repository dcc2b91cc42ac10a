/*
    The chord-chart library screen "Cifras": the charts of the library and the open chart's
    name and text, with storing and dropping of its edits. This form carries the open chart, the
    unsaved-edits state the main component reads, and the save and discard paths; the chart
    editor, paste dialog and full-screen view join it later.

    Includes: the app's widgets and dialogs, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/Screen.h"
#include "trilhora/model/Show.h"

namespace tra
{

class CifrasScreen : public Screen, private juce::ListBoxModel
{
public:
    explicit CifrasScreen (AppContext* context);
    ~CifrasScreen() override;

    void refresh() override;

    /** True at once when nothing is to be stored; stores the open chart and writes the library
        file; false (edits kept) without a name or when the library cannot be written. */
    bool saveChart();

    /** Drops the open chart's edits (a new chart is cleared, a stored one copied back). */
    void discardChanges();

    /** Opens a chart of the library, or a new empty one for an unknown id. */
    void openChart (const juce::String& cifraId);

    bool unsavedEdits = false; // the open chart has edits not stored in the library
    juce::String editedTitle;  // the open chart's title (may be empty)
    Cifra editedChart;
    bool isNewChart = true;

    juce::TextEditor nameEditor; // "NOME DA MÚSICA"
    juce::TextEditor textEditor;
    juce::ListBox& getList() noexcept { return list; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void fillEditors();
    void editorsChanged();

    AppContext& context;
    juce::Label headingLabel, nameCaption;
    juce::TextButton newButton { "Nova cifra" }, saveButton { "Salvar" };
    juce::ListBox list;
    bool filling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifrasScreen)
};

} // namespace tra
