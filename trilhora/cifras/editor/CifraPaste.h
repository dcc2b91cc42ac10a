/*
    The paste-a-chart dialog "Colar cifra": a chart copied from a chord web site (lyrics with the
    chords above them) becomes chords on the markers of one song.

    Two pages: the paste page takes the text; the review page shows what was found (parts, lyric
    lines with chords, key, shortened chords) and, per marker, what it receives and what comes of
    it, recomputed on every change of the key box, the transpose toggle or a row's choice.
    "Aplicar na cifra" hands the new markers to the caller; the dialog never touches the library.

    Includes: juce_gui_basics, the chord-text engine, the UI kit. Threads: message thread.
*/
#pragma once

#include "trilhora/cifras/LyricMatching.h"
#include "trilhora/cifras/PastedChart.h"
#include "trilhora/model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace tra
{

using MarkersCallback = std::function<void (std::vector<Marker>)>;

/** Opens the paste dialog as an asynchronous modal window and returns at once. onApply runs once
    with the complete new marker list on "Aplicar na cifra"; cancelling, Escape or the close button
    call nothing. An empty title gives "Colar cifra"; a non-empty initial text is put into the text
    box and analysed at once. */
void openPasteDialog (const juce::String& songKey, const std::vector<Marker>& markers, MarkersCallback onApply, const juce::String& initialText, const juce::String& title);

/** The dialog's content. */
class CifraPaste : public juce::Component
{
public:
    CifraPaste (const juce::String& songKey, std::vector<Marker> markers, MarkersCallback onApply);
    ~CifraPaste() override;

    /** Parses the text box and fills the review page; false (a message, page unchanged) when the
        text holds no chords. */
    bool analyse();

    /** The markers as they would be after applying; one stats entry per marker when asked. */
    std::vector<Marker> apply (std::vector<PasteMarkerStats>* stats = nullptr) const;

    void refreshSummary();
    void setPage (bool review);

    /** Delivers the result when asked to (and onApply is set), then ends the dialog. */
    void applyAndClose (bool deliver);

    bool isReviewPage() const noexcept { return page; }
    const juce::String& getSongKey() const noexcept { return songKey; }
    const std::vector<int>& getChoices() const noexcept { return choices; }
    const PastedChart& getChart() const noexcept { return chart; }

    /** One review row per marker. */
    struct PasteRow
    {
        juce::Label name, result;
        juce::ComboBox choice;
    };

    int getNumRows() const noexcept { return (int) rows.size(); }
    PasteRow& getRow (int index) { return *rows[(size_t) index]; }

    juce::Label titleLabel, hintLabel, summaryLabel, keyCaption, warningLabel, columnHeader;
    juce::TextEditor textBox;
    juce::ComboBox keyBox;
    juce::ToggleButton transposeToggle;
    juce::TextButton againButton { "Colar de novo" }, mainButton { "Continuar" }, cancelButton { "Cancelar" };
    juce::Viewport viewport;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void rebuildRows();
    void endDialog();

    juce::String songKey;
    std::vector<Marker> markers;
    MarkersCallback onApply;
    PastedChart chart;
    std::vector<int> choices;
    bool page = false;

    juce::Component rowHolder;
    std::vector<std::unique_ptr<PasteRow>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifraPaste)
};

} // namespace tra
