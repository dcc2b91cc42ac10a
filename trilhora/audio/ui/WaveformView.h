// Draws a song's overview (1600 values) as a bar strip with the played part in a gradient,
// regions along the bottom, labelled markers and the play head; click or drag to seek and, in
// marker mode, pick and drag markers. Message thread only; changes leave through callbacks.
#pragma once

#include "trilhora/model/Song.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>
#include <utility>
#include <vector>

namespace tra
{

class WaveformView : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit WaveformView (bool markerMode);

    std::function<void (double seconds)> onSeek;
    std::function<void()> onDoubleClick;
    std::function<void (const juce::String& markerId)> onMarkerSelected;
    std::function<void (const juce::String& markerId, double seconds)> onMarkerMoved;

    void setPeaks (std::shared_ptr<const std::vector<float>> peaks);
    void setRegionSpans (std::vector<std::pair<double, double>> spans);
    void setMarkers (std::vector<Marker> markers);
    void setStatusText (const juce::String& text);
    void setPosition (double seconds, double lengthSeconds);

    double getPosition() const noexcept { return position; }
    double getLength() const noexcept { return length; }
    const std::vector<Marker>& getMarkers() const noexcept { return markers; }

    juce::String selectedMarkerId;

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** Geometry, public for the owners' hit tests. */
    float timeToX (double seconds) const noexcept;
    double xToTime (float x) const noexcept;
    int markerAt (float x) const noexcept;

    static constexpr juce::uint32 stripColour = 0xff262c3b;
    static constexpr juce::uint32 playedFrom = 0xff7c5cff;
    static constexpr juce::uint32 playedTo = 0xff22d3ee;
    static constexpr juce::uint32 unplayedColour = 0xff8b94a8;
    static constexpr juce::uint32 markerColour = 0xfffbbf24;
    static constexpr juce::uint32 selectedColour = 0xff22d3ee;
    static constexpr juce::uint32 labelBoxColour = 0xff0c0e13;

private:
    juce::Rectangle<float> waveArea() const noexcept;

    const bool markerMode;
    std::shared_ptr<const std::vector<float>> peaks;
    std::vector<std::pair<double, double>> regionSpans;
    std::vector<Marker> markers;
    juce::String statusText;
    double position = 0.0, length = 0.0;
    int dragMode = 0;
    int draggedIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformView)
};

} // namespace tra
