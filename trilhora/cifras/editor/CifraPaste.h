/*
    The paste-a-chart dialog: a chart copied from a chord web site (lyrics with the chords above
    them) is read with parsePastedChart and its chords go into a song's markers.

    This is the small form of the dialog: one text field, the choice of moving the chart to the
    song's key, and "Aplicar". Every marker receives what findPastedPart proposes for it (its
    lyric lines matched against the pasted lines, or the part of the same section name).

    Includes: juce_gui_basics, the chord-text engine, the app's palette. Threads: message thread.
*/
#pragma once

#include "trilhora/model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tra
{

using MarkersCallback = std::function<void (std::vector<Marker>)>;

/** Opens the paste dialog in its own window and returns at once. When the user applies, onApply
    runs once with the complete new marker list and the window closes; cancelling or closing the
    window calls nothing. An empty title gives "Colar cifra"; a non-empty initial text is put into
    the text field and analysed at once. */
void openPasteDialog (const juce::String& targetKey, const std::vector<Marker>& markers, MarkersCallback onApply,
                      const juce::String& initialText, const juce::String& title);

/** The dialog's content. */
class CifraPaste : public juce::Component
{
public:
    CifraPaste (const juce::String& targetKey, std::vector<Marker> markers, MarkersCallback onApply,
                const juce::String& initialText);
    ~CifraPaste() override;

    /** Parses the text field and shows what was found. */
    void analyse();

    /** Fills the markers from the pasted chart, calls onApply once and closes the window. */
    void apply();

    /** Closes the enclosing window without calling anything. */
    void cancel();

    juce::String getSummary() const { return summary.getText(); }

    /** The markers as apply would hand them over. */
    std::vector<Marker> buildMarkers() const;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void closeWindow();

    const juce::String key;
    const std::vector<Marker> markers;
    MarkersCallback onApply;
    bool applied = false;

    juce::Label title, summary;
    juce::TextEditor text;
    juce::ToggleButton toSongKey;
    juce::TextButton applyButton { "Aplicar" }, cancelButton { "Cancelar" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CifraPaste)
};

} // namespace tra
