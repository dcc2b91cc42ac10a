/*
 * Keeps the peaks, regions, markers and play position it is handed and redraws from them, with
 * timeToX and xToTime tying seconds to pixels over the whole component width. The setters replace
 * their data and ask for a repaint. The mouse handlers share dragMode: 0 is idle, 1 moves the play
 * position, 2 moves the marker at draggedIndex. mouseDown picks the mode, mouseDrag changes the
 * local copy, and mouseUp reports the result through onSeek or onMarkerMoved. With no positive
 * length, presses are ignored and markers, regions and play head are left out.
 */
#include "trilhora/audio/ui/WaveformView.h"
#include "common/util/ExactlyEqual.h"

#include "trilhora/ui/FontShim.h"

namespace tra
{

namespace
{
juce::Colour withAlpha (juce::uint32 argb, int alpha)
{
    // The cast selects the overload that takes 0 to 255 and replaces the alpha held in argb; the
    // float overload takes 0 to 1.
    return juce::Colour (argb).withAlpha ((juce::uint8) alpha);
}

juce::Font labelFont (bool markerMode)
{
    return makeFont (markerMode ? 12.5f : 10.5f, juce::Font::bold);
}
} // namespace

WaveformView::WaveformView (bool isMarkerMode) :
    markerMode (isMarkerMode)
{
}

void WaveformView::setPeaks (std::shared_ptr<const std::vector<float>> newPeaks)
{
    peaks = std::move (newPeaks);
    repaint();
}

void WaveformView::setRegionSpans (std::vector<std::pair<double, double>> spans)
{
    regionSpans = std::move (spans);
    repaint();
}

void WaveformView::setMarkers (std::vector<Marker> newMarkers)
{
    markers = std::move (newMarkers);
    repaint();
}

void WaveformView::setStatusText (const juce::String& text)
{
    statusText = text;
    repaint();
}

void WaveformView::setPosition (double seconds, double lengthSeconds)
{
    // During a drag the pointer owns the position, so outside updates are dropped, length
    // included, until mouseUp.
    if (dragMode != 0)
        return;

    // Shifts of up to 0.02 s are skipped to save repaints and are not stored, so slow movement
    // still adds up against the old position.
    if (std::abs (seconds - position) > 0.02 || ! common::exactlyEqual (lengthSeconds, length))
    {
        position = seconds;
        length = lengthSeconds;
        repaint();
    }
}

// The band above the strip holds the labels: two rows of 19 px with 2 px between them in marker
// mode, otherwise one row of 12 px. In marker mode a height of 100 gives a top of 43 and a strip
// 56 high.
juce::Rectangle<float> WaveformView::waveArea() const noexcept
{
    const int w = getWidth(), h = getHeight();
    const int band = juce::jmin (h, markerMode ? 42 : 13);
    return { 0.0f, (float) (band + 1), (float) w, (float) juce::jmax (0, h - band - 2) };
}

float WaveformView::timeToX (double seconds) const noexcept
{
    if (length <= 0.0)
        return 0.0f;

    return (float) (juce::jlimit (0.0, 1.0, seconds / length) * juce::jmax (0, getWidth()));
}

double WaveformView::xToTime (float x) const noexcept
{
    if (length <= 0.0)
        return 0.0;

    // The width is raised to at least 1 so that an unsized component does not divide by zero.
    return juce::jlimit (0.0, length, (double) x / juce::jmax (getWidth(), 1) * length);
}

// Returns the marker nearest to x among those less than 6 px away, or -1; on a tie the lower index
// wins.
int WaveformView::markerAt (float x) const noexcept
{
    int best = -1;
    float bestDistance = 6.0f;

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const float d = std::abs (timeToX (markers[i].time) - x);

        if (d < bestDistance)
        {
            bestDistance = d;
            best = (int) i;
        }
    }

    return best;
}

void WaveformView::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (markerMode && markerAt ((float) e.x) >= 0 ? juce::MouseCursor::LeftRightResizeCursor
                                                              : juce::MouseCursor::PointingHandCursor);
}

void WaveformView::mouseDown (const juce::MouseEvent& e)
{
    if (length <= 0.0)
        return;

    const int hit = markerMode ? markerAt ((float) e.x) : -1;

    if (hit >= 0)
    {
        dragMode = 2;
        draggedIndex = hit;
        selectedMarkerId = markers[(size_t) hit].id;

        if (onMarkerSelected)
            onMarkerSelected (selectedMarkerId);
    }
    else
    {
        dragMode = 1;
        position = xToTime ((float) e.x);
    }

    repaint();
}

void WaveformView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == 2)
    {
        // setMarkers can replace the list in the middle of a drag, so the index is checked before
        // use.
        if (draggedIndex >= 0 && draggedIndex < (int) markers.size())
        {
            markers[(size_t) draggedIndex].time = xToTime ((float) e.x);
            repaint();
        }
    }
    else if (dragMode == 1)
    {
        position = xToTime ((float) e.x);
        repaint();
    }
}

void WaveformView::mouseUp (const juce::MouseEvent&)
{
    const int wasMode = dragMode;
    // Cleared before the callbacks run, since setPosition ignores calls made while a drag is on.
    dragMode = 0;

    if (wasMode == 2 && draggedIndex >= 0 && draggedIndex < (int) markers.size())
    {
        if (onMarkerMoved)
            onMarkerMoved (markers[(size_t) draggedIndex].id, markers[(size_t) draggedIndex].time);
    }
    else if (wasMode == 1)
    {
        if (onSeek)
            onSeek (position);
    }

    draggedIndex = -1;
}

void WaveformView::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void WaveformView::paint (juce::Graphics& g)
{
    const auto area = waveArea();
    const float w = (float) getWidth();
    const float top = area.getY(), a = area.getHeight(), bottom = top + a;

    g.setColour (withAlpha (stripColour, 140));
    g.fillRoundedRectangle (area, 6.0f);

    const float playX = length > 0.0 ? timeToX (position) : 0.0f;

    if (peaks != nullptr && ! peaks->empty() && length > 0.0)
    {
        const int step = markerMode ? 1 : 3;
        const float barWidth = markerMode ? 1.0f : 2.0f;
        const float centre = top + a / 2.0f;
        const float scale = a / 2.0f - 2.0f;
        const auto n = (int) peaks->size();
        const juce::ColourGradient played (juce::Colour (playedFrom), area.getTopLeft(), juce::Colour (playedTo), area.getBottomRight(), false);

        for (int x = 0; (float) x < w; x += step)
        {
            // Each bar shows the highest value of its slice. With 1600 values, 400 px and a step
            // of 3, x = 3 reads indices 12 to 24; the + 1 guarantees a value even when there are
            // fewer values than pixels.
            const int i0 = (int) std::floor ((double) n * x / w);
            const int i1 = juce::jmin ((int) std::floor ((double) n * (x + step) / w) + 1, n);
            float peak = 0.0f;

            for (int i = juce::jmax (0, i0); i < i1; ++i)
                peak = juce::jmax (peak, (*peaks)[(size_t) i]);

            const float half = juce::jmax (peak * scale, 1.0f);

            if ((float) x < playX)
                g.setGradientFill (played);
            else
                g.setColour (withAlpha (unplayedColour, 140));

            g.fillRect (juce::Rectangle<float> ((float) x, centre - half, barWidth, 2.0f * half));
        }
    }
    else
    {
        const juce::Rectangle<float> bar (0.0f, top + (a - 6.0f) / 2.0f, w, 6.0f);
        g.setColour (juce::Colour (stripColour));
        g.fillRoundedRectangle (bar, 3.0f);

        if (length > 0.0)
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (playedFrom), bar.getX(), bar.getY(), juce::Colour (playedTo), bar.getRight(), bar.getY(), false));
            g.fillRoundedRectangle (bar.withWidth (playX), 3.0f);
        }

        // The status text appears only with this placeholder bar, not over drawn peaks.
        if (statusText.isNotEmpty())
        {
            g.setColour (juce::Colour (unplayedColour));
            g.setFont (makeFont (11.0f));
            g.drawText (statusText, juce::Rectangle<float> (8.0f, top, juce::jmax (w - 8.0f, 0.0f), a), juce::Justification::topLeft, true);
        }
    }

    if (length <= 0.0)
        return;

    g.setColour (withAlpha (markerColour, 204));

    for (auto [start, end] : regionSpans)
    {
        const float x1 = timeToX (start), x2 = timeToX (end);
        g.fillRoundedRectangle (x1, bottom - 3.0f, juce::jmax (x2 - x1, 3.0f), 3.0f, 1.5f);
    }

    const auto font = labelFont (markerMode);
    const float labelHeight = markerMode ? 19.0f : 12.0f;
    // Right edge of the last label in each row; the start value leaves room for a first label at x
    // = 0.
    std::vector<float> rowRight ((size_t) (markerMode ? 2 : 1), -1000.0f);

    for (const auto& marker : markers)
    {
        const float x = timeToX (marker.time);
        const bool selected = markerMode && marker.id == selectedMarkerId;
        const auto colour = juce::Colour (selected ? selectedColour : markerColour);

        int row = -1;

        // Takes the first row whose last label ends at least 2 px before x. If row 0 ends at 60, a
        // marker at 61 tries row 1; with no free row it keeps its line but gets no label.
        for (size_t r = 0; r < rowRight.size(); ++r)
        {
            if (rowRight[r] + 2.0f <= x)
            {
                row = (int) r;
                break;
            }
        }

        // The selected marker is labelled even when both rows are taken, and may then cover a
        // neighbour.
        if (row < 0 && selected)
            row = 1;

        // A labelled line in marker mode starts under its own label, at 19 for row 0 and 40 for
        // row 1; other lines start at the top of the strip.
        const float y0 = markerMode && row >= 0 ? (float) row * (labelHeight + 2.0f) + labelHeight : top;
        g.setColour (colour.withAlpha ((juce::uint8) (selected ? 255 : 217)));

        if (selected)
            g.fillRect (juce::Rectangle<float> (x - 1.0f, y0, 2.0f, bottom - y0));
        else
            g.fillRect (juce::Rectangle<float> (x - 0.5f, y0, 1.0f, bottom - y0));

        if (row >= 0)
        {
            const float labelWidth = (float) (int) std::ceil (stringWidth (font, marker.text)) + 8.0f;
            // A label that would pass the right edge moves left: at a width of 400, a 50 px label
            // for x = 380 starts at 350.
            const float labelX = x + labelWidth > w ? w - labelWidth : x;
            const float labelY = (float) row * (labelHeight + 2.0f);

            g.setColour (withAlpha (labelBoxColour, 204));
            g.fillRoundedRectangle (labelX, labelY, labelWidth, labelHeight, 3.0f);
            g.setColour (colour);
            g.setFont (font);
            g.drawText (marker.text, juce::Rectangle<float> (labelX + 4.0f, labelY, juce::jmax (labelWidth - 4.0f, 0.0f), labelHeight), juce::Justification::centredLeft, false);

            if ((size_t) row < rowRight.size())
                rowRight[(size_t) row] = labelX + labelWidth;
        }
    }

    // Drawn last so that the play head lies above bars and markers.
    g.setColour (juce::Colours::white);
    g.fillRect (juce::Rectangle<float> (playX - 1.0f, top, 2.0f, a));
    juce::Path head;
    head.addTriangle (playX - 5.0f, top, playX + 5.0f, top, playX, top + 6.0f);
    g.fillPath (head);
}

} // namespace tra
