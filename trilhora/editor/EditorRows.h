/*
    The rows of the template editor's track list: one TrackRow per track and one SubRow per
    sub-track under it. A row keeps no copy of the data: it reads and writes the editor's song
    through its indices and reports every edit through SongEditorScreen::markChanged. Changes of
    structure end with scheduleRebuildRows, so rows never outlive the layout they were built for.
    Message thread only.
*/
#pragma once

#include "trilhora/editor/SongEditorScreen.h"
#include "trilhora/ui/SafeHorizontalSlider.h"

namespace tra
{

class SongEditorScreen::TrackRow : public juce::Component
{
public:
    TrackRow (SongEditorScreen& editor, int trackIndex);

    /** Swaps the track with its neighbour delta places away (nothing beyond either end). */
    void moveBy (int delta);
    void instrumentChanged();
    void confirmRemove();

    void paint (juce::Graphics&) override;
    void resized() override;

    Track& track() const { return editor.editedSong.tracks[(size_t) trackIndex]; }
    juce::Colour colour() const;

    SongEditorScreen& editor;
    const int trackIndex;
    juce::Rectangle<int> countArea;

    juce::ComboBox instrumentBox;
    juce::TextEditor nameEditor;
    SafeHorizontalSlider fader;
    juce::TextButton muteButton { "M" }, soloButton { "S" };
    IconButton addButton;
    juce::TextButton recordButton;
    IconButton upButton, downButton, removeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackRow)
};

class SongEditorScreen::SubRow : public juce::Component
{
public:
    SubRow (SongEditorScreen& editor, int trackIndex, int subIndex);

    void paint (juce::Graphics&) override;
    void resized() override;

    Sub& sub() const { return editor.editedSong.tracks[(size_t) trackIndex].subs[(size_t) subIndex]; }
    juce::Colour colour() const;

    /** The file button's text for a path: the file's name, a recording's label, or the chooser prompt. */
    static juce::String fileButtonText (const juce::String& path);

    SongEditorScreen& editor;
    const int trackIndex, subIndex;

    juce::TextEditor nameEditor;
    juce::TextButton fileButton;
    SafeHorizontalSlider fader;
    juce::TextButton muteButton { "M" }, soloButton { "S" }, monitorButton { "F" }, moveButton { "Mover" }, editButton { "Editar" };
    IconButton regionsButton, removeButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubRow)
};

/** The colour of a track's instrument: its category's, slate when the caption is not in the table. */
juce::Colour instrumentColour (const juce::String& instrument);

} // namespace tra
