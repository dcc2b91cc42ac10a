/*
    The studio's time view: a bar ruler on top, the whole mix's waveform, and below it the
    recording strip with the chosen sub-track (or MIDI notes), the take being recorded, the
    markers, the selection and the play head. Mouse gestures become seeks, selections, marker
    requests and zoom, reported through the callbacks.

    Includes: trilhora/model, trilhora/audio (peak lists), juce_gui_basics.
    Threads: message thread only.
*/
#pragma once

#include "trilhora/audio/TakeFiles.h"
#include "trilhora/model/Song.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tra
{

class StudioTimeline : public juce::Component
{
public:
    struct MidiNote
    {
        double time = 0.0;
        double height = 0.0;
    };

    StudioTimeline();
    ~StudioTimeline() override;

    static constexpr double initialLength = 60.0;
    static constexpr double minimumLength = 10.0;
    static constexpr int rulerHeight = 24;

    //==============================================================================
    // Data

    void setMixPeaks (PeakList peaks, double duration);
    void setRecordingStrip (PeakList peaks, double duration, const juce::String& label);
    void setMidiNotes (std::vector<MidiNote> notes);
    void setTempo (double bpm, int beatsPerBar, double offsetSeconds);
    void setMarkers (std::vector<Marker> newMarkers);
    void setPlayHead (double t);
    void setTotalLength (double t);
    void setRecording (bool show, double start);

    //==============================================================================
    // View and selection

    void zoomAround (double factor, double anchorTime);
    void clampView();
    void followPlayHead (double t);
    void showAll();
    void clearSelection();
    void setSelection (double start, double end);

    double getViewStart() const noexcept { return viewStart; }
    double getViewSpan() const noexcept { return viewSpan; }
    double getTotalLength() const noexcept { return totalLength; }
    bool isZoomed() const noexcept { return zoomed; }
    double getSelectionStart() const noexcept { return selectionStart; }
    double getSelectionEnd() const noexcept { return selectionEnd; }
    double getPlayHead() const noexcept { return playHead; }
    double getBpm() const noexcept { return bpm; }
    int getBeatsPerBar() const noexcept { return beatsPerBar; }
    bool isShowingRecording() const noexcept { return showRecording; }
    const juce::String& getRecordingLabel() const noexcept { return recordingLabel; }
    const PeakList& getRecordingPeaks() const noexcept { return recordingPeaks; }
    const PeakList& getMixPeaks() const noexcept { return mixPeaks; }
    const std::vector<MidiNote>& getMidiNotes() const noexcept { return midiNotes; }
    const std::vector<Marker>& getMarkers() const noexcept { return markers; }
    int getRepaintCount() const noexcept { return repaints; }

    /** Time under a pixel of the width, never below 0. */
    double timeAtX (float x) const noexcept;
    /** Pixel of a time on the current view. */
    float xOfTime (double t) const noexcept;
    /** Top of the recording strip. */
    float recordingStripTop() const noexcept;

    //==============================================================================
    // Callbacks (any may be empty)

    std::function<void (double)> onSeek;
    std::function<void()> onSelectionChanged;
    std::function<double (double)> snap;
    std::function<void (int)> onMarkerClicked;
    std::function<void (double)> onDoubleClickTime;
    std::function<void (int)> onMarkerMenu;
    std::function<void (double)> onNewMarkerAt;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    struct MarkerHit
    {
        int index = 0;
        juce::Rectangle<float> area;
    };

    void changed();
    int markerLabelAt (juce::Point<float> p) const;
    double snapped (double t) const { return snap ? snap (t) : t; }
    void paintRuler (juce::Graphics&, float top, float bottom);
    void paintPeaks (juce::Graphics&, const PeakList& peaks, double duration, juce::Rectangle<float> area, juce::Colour colour);
    void paintMarkers (juce::Graphics&, float rulerBottom);

    double viewStart = 0.0, viewSpan = initialLength, totalLength = initialLength;
    bool zoomed = false;
    double selectionStart = 0.0, selectionEnd = 0.0, dragAnchor = 0.0;
    float mouseDownX = 0.0f;
    int dragMode = 0; // 0 none, 1 seek, 2 select
    bool dragged = false;
    double recordStart = 0.0;
    bool showRecording = false;
    double playHead = 0.0;

    double bpm = 120.0, barOffset = 0.0;
    int beatsPerBar = 4;

    PeakList mixPeaks, recordingPeaks;
    double mixDuration = 0.0, recordingDuration = 0.0;
    juce::String recordingLabel;
    std::vector<MidiNote> midiNotes;
    std::vector<Marker> markers;
    std::vector<MarkerHit> markerHits;
    int repaints = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StudioTimeline)
};

} // namespace tra
