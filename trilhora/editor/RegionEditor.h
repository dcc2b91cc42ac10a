/*
    The region editor: regions of emphasis (a solo, an effect) of one sub-track, drawn on its
    waveform over the song's bar and beat grid. Regions are drawn, moved and resized with the
    mouse (edges snap to the beat), edited in fields, listed and deleted, and heard at once through
    the engine's audition with the regions applied.

    It edits the template editor's song in place; after every finished gesture, field change or
    deletion it hands a new immutable copy of the region list to the audition and calls onChange.
    A list handed over is never changed again.

    Includes: the shared widgets, trilhora/audio (engine), trilhora/model.
    Threads: message thread; the thumbnail is read on its cache's thread and reports by message.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/IconButton.h"
#include "trilhora/ui/SafeHorizontalSlider.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace tra
{

class RegionEditor : public juce::Component, private juce::Timer, private juce::ChangeListener, public juce::ListBoxModel
{
public:
    explicit RegionEditor (AppContext& context);
    ~RegionEditor() override;

    /** Opens on one sub-track of the song (which must outlive the open editor). */
    void open (Song* song, int trackIndex, int subIndex, std::function<void()> onChange, std::function<void()> onClose);
    void close();
    bool isOpen() const noexcept { return song != nullptr; }

    void selectRegion (int index);
    int getSelected() const noexcept { return selected; }
    void showAll();
    void deleteSelected();
    void togglePreview();
    void previewFrom (double seconds);
    void previewRegion();

    /** The edited sub-track's regions; an empty list while nothing valid is open. */
    std::vector<Region>& regions();
    const Sub* getSub() const;

    /** The file's length, else the song's duration; never below 1 s. */
    double getTotalLength() const;
    /** The time put on the beat grid (when snapping is on and the song has a tempo). */
    double snap (double seconds) const;

    void sortAndReselect();
    void handOver();
    void fillFields();
    void applyFields();

    static juce::String gainText (double gainDb);
    static double gainFromText (const juce::String& text);

    // Component
    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // ListBoxModel
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    /** The waveform with the grid and the regions; every mouse gesture lands here. */
    class WaveView : public juce::Component
    {
    public:
        explicit WaveView (RegionEditor& owner);

        enum DragMode
        {
            none = 0,
            create,
            move,
            leftEdge,
            rightEdge
        };

        double timeAt (float x) const;
        float xOf (double seconds) const;
        /** What a press at x would grab, and which region (-1 on empty area). */
        std::pair<DragMode, int> hitTest (float x) const;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
        void paint (juce::Graphics&) override;

        /** The gestures behind the mouse overrides, in pixels of this view. */
        void press (float x, bool rightButton);
        void dragTo (float x, float pressX);
        void release();
        void wheel (float x, float delta, bool zoom);

        juce::Rectangle<float> waveArea() const;

        double viewStart = 0.0;
        double visibleLength = 1.0;
        RegionEditor& owner;
        int dragMode = none;
        double anchor = 0.0;
        double grabOffset = 0.0;
        int creatingIndex = -1;
        bool changed = false;
    };

    // State (read by the tests)
    AppContext& context;
    Song* song = nullptr;
    int trackIndex = -1, subIndex = -1;
    int selected = -1;
    bool listUpdating = false;
    double cursor = 0.0;
    std::function<void()> onChange, onClose;

    juce::AudioThumbnailCache thumbnailCache { 4 };
    juce::AudioThumbnail thumbnail;

    juce::Label titleLabel, fileLabel, hintLabel, selectedCaption, listCaption;
    IconButton doneButton, listenButton;
    juce::ToggleButton snapButton;
    juce::TextButton showAllButton;
    WaveView wave;
    juce::Label nameCaption, startCaption, endCaption, gainCaption, fadeCaption;
    juce::TextEditor nameField, startField, endField;
    SafeHorizontalSlider gainSlider, fadeSlider;
    IconButton playRegionButton, deleteButton;
    juce::Label noSelectionLabel;
    juce::ListBox list;
    juce::Rectangle<int> selectedPanel, listPanel;
    bool fieldsUpdating = false;

    static constexpr double minimumLength = 0.05;
    static constexpr double minimumZoomSeconds = 2.0;

private:
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    juce::Colour waveColour() const;
    void refreshListenButton();

    bool previewShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegionEditor)
};

} // namespace tra
