/*
 * Keeps the data and view state of the studio's time display, paints them in layers and turns
 * mouse input into callbacks. The setters store a value and ask for a repaint; painting and hit
 * testing then convert between seconds and pixels through the same view start and span. A press
 * chooses a drag mode that the following drag and release obey. Painting the markers also records
 * where their labels landed, and the mouse handlers look clicks up in that record, so labels
 * respond where they were last drawn.
 */
#include "trilhora/studio/StudioTimeline.h"

#include "trilhora/model/Helpers.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

#include <cmath>

namespace tra
{

namespace
{
const juce::Colour mixColour { 0xff38bdf8 };
const juce::Colour recordingColour { 0xffef4444 };
const juce::Colour markerColour { 0xfffbbf24 };

// paintRuler divides by both the tempo and the beats per bar; this limit and the one below keep
// its bar length finite and above 0.
double clampBpm (double bpm)
{
    return juce::jlimit (20.0, 400.0, bpm);
}
int clampBeats (int beats)
{
    return beats <= 0 ? 1 : juce::jmin (beats, 32);
}
} // namespace

StudioTimeline::StudioTimeline()
{
    setOpaque (false);
}

StudioTimeline::~StudioTimeline() = default;

// The counter counts requests, not paints: JUCE may merge several repaint calls into one paint.
void StudioTimeline::changed()
{
    ++repaints;
    repaint();
}

//==============================================================================
void StudioTimeline::setMixPeaks (PeakList peaks, double duration)
{
    mixPeaks = std::move (peaks);
    mixDuration = duration;
    changed();
}

void StudioTimeline::setRecordingStrip (PeakList peaks, double duration, const juce::String& label)
{
    recordingPeaks = std::move (peaks);
    recordingDuration = duration;
    recordingLabel = label;
    changed();
}

void StudioTimeline::setMidiNotes (std::vector<MidiNote> notes)
{
    midiNotes = std::move (notes);
    changed();
}

void StudioTimeline::setTempo (double newBpm, int newBeatsPerBar, double offsetSeconds)
{
    bpm = clampBpm (newBpm);
    beatsPerBar = clampBeats (newBeatsPerBar);
    barOffset = offsetSeconds;
    changed();
}

void StudioTimeline::setMarkers (std::vector<Marker> newMarkers)
{
    markers = std::move (newMarkers);
    changed();
}

void StudioTimeline::setPlayHead (double t)
{
    // Steps under 5 ms are dropped to save repaints. The comparison is with the last accepted
    // position, so slow movement adds up and still gets through.
    if (std::abs (t - playHead) < 0.005)
        return;

    playHead = t;
    changed();
}

void StudioTimeline::setTotalLength (double t)
{
    if (std::abs (t - totalLength) < 0.001)
        return;

    // A short song still gets a ruler of minimumLength: 4 s becomes 10 s.
    totalLength = juce::jmax (t, minimumLength);

    // An unzoomed view stretches with the song. A zoomed one keeps its place, and clampView pulls
    // it back if the song has become shorter than where it was looking.
    if (! zoomed)
    {
        viewSpan = totalLength;
        viewStart = 0.0;
    }

    clampView();
    changed();
}

void StudioTimeline::setRecording (bool show, double start)
{
    showRecording = show;
    recordStart = start;
    changed();
}

//==============================================================================
void StudioTimeline::zoomAround (double factor, double anchor)
{
    // A factor above 1 zooms in. The old span is kept because the new start is worked out from the
    // ratio of the two.
    const double oldSpan = viewSpan;
    double e = viewSpan / factor;
    e = e < 1.0 ? 1.0 : juce::jmin (e, totalLength);

    zoomed = true;
    viewSpan = juce::jlimit (1.0, juce::jmax (totalLength, 1.0), e);
    // Keeps the anchor under the same pixel. From start 0 and span 60, factor 1.25 around 30 gives
    // span 48 and start 30 - 30 * 48 / 60 = 6, so 30 is still in the middle.
    viewStart = anchor - (anchor - viewStart) * viewSpan / juce::jmax (oldSpan, 0.000001);
    viewStart = juce::jlimit (0.0, juce::jmax (0.0, totalLength - viewSpan), viewStart);

    // A view of the whole length counts as unzoomed, which lets it grow with the song again and
    // switches off scrolling and following.
    if (viewSpan >= totalLength - 0.001)
    {
        zoomed = false;
        viewStart = 0.0;
    }

    changed();
}

// The span is limited first because the largest allowed start depends on it. No repaint is
// requested here; callers do that themselves.
void StudioTimeline::clampView()
{
    viewSpan = juce::jlimit (1.0, juce::jmax (totalLength, 1.0), viewSpan);
    viewStart = juce::jlimit (0.0, juce::jmax (0.0, totalLength - viewSpan), viewStart);

    if (viewSpan >= totalLength - 0.001)
    {
        zoomed = false;
        viewStart = 0.0;
    }
}

void StudioTimeline::followPlayHead (double t)
{
    if (! zoomed)
        return;

    // Turns the page instead of scrolling smoothly. With start 10 and span 20, a play head at 29.5
    // has passed 29.4, so the view moves to 28.5 and the head sits 5 % from the left edge. A head
    // before the view is handled the same way.
    if (t > viewStart + 0.97 * viewSpan || t < viewStart)
    {
        viewStart = t - 0.05 * viewSpan;
        clampView();
        changed();
    }
}

void StudioTimeline::showAll()
{
    viewStart = 0.0;
    viewSpan = totalLength;
    zoomed = false;
    changed();
}

void StudioTimeline::clearSelection()
{
    selectionStart = selectionEnd = 0.0;
    changed();
}

// Takes the ends in either order. Like clearSelection it does not call onSelectionChanged, which
// is reserved for changes made with the mouse.
void StudioTimeline::setSelection (double start, double end)
{
    selectionStart = juce::jmax (juce::jmin (start, end), 0.0);
    selectionEnd = juce::jmax (juce::jmax (start, end), 0.0);
    changed();
}

// The width is taken as at least 1, so the division also holds before the component has a size.
double StudioTimeline::timeAtX (float x) const noexcept
{
    const double t = (double) x / juce::jmax (getWidth(), 1) * viewSpan + viewStart;
    return juce::jmax (0.0, t);
}

// Not limited to the component: times outside the view give pixels outside it, which the paint
// functions use to skip or clip.
float StudioTimeline::xOfTime (double t) const noexcept
{
    return (float) ((t - viewStart) / juce::jmax (viewSpan, 0.01) * getWidth());
}

// The strip starts 42 % down the space under the ruler: at height 224 that is 24 + 84 = 108. paint
// computes the same split on its own, so change both together or clicks will not match the
// picture.
float StudioTimeline::recordingStripTop() const noexcept
{
    const float ruler = (float) juce::jmin (getHeight(), rulerHeight);
    return ruler + 0.42f * ((float) getHeight() - ruler);
}

//==============================================================================
int StudioTimeline::markerLabelAt (juce::Point<float> p) const
{
    // Searched backwards because later labels are painted over earlier ones: where two overlap,
    // the one on top gets the click.
    for (auto it = markerHits.rbegin(); it != markerHits.rend(); ++it)
        if (it->area.contains (p))
            return it->index;

    return -1;
}

// The order of the tests sets the priority: a marker label wins over everything, then the popup
// click, then the recording strip, and whatever is left seeks. Label and popup presses leave the
// drag mode at 0, so moving the mouse afterwards does nothing.
void StudioTimeline::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const double t = timeAtX (p.x);

    if (const int hit = markerLabelAt (p); hit >= 0)
    {
        dragMode = 0;

        if (onMarkerClicked)
            onMarkerClicked (hit);

        return;
    }

    if (e.mods.isPopupMenu())
    {
        dragMode = 0;

        // The popup click looks for a marker line within 6 pixels, at any height, and takes the
        // last one in the list that fits. Only when none is near does it ask for a new marker.
        for (int i = (int) markers.size(); --i >= 0;)
        {
            if (std::abs (xOfTime (markers[(size_t) i].time) - p.x) <= 6.0f)
            {
                if (onMarkerMenu)
                    onMarkerMenu (i);

                return;
            }
        }

        if (onNewMarkerAt)
            onNewMarkerAt (t);

        return;
    }

    // A press in the strip neither seeks nor selects yet. It stores the snapped anchor, and the
    // movement that follows decides whether this is a click or a selection.
    if (p.y >= recordingStripTop() && p.x >= 0.0f && p.x <= (float) getWidth())
    {
        dragMode = 2;
        dragged = false;
        mouseDownX = p.x;
        dragAnchor = snapped (t);
        return;
    }

    dragMode = 1;

    if (onSeek)
        onSeek (t);
}

void StudioTimeline::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    const double t = timeAtX (e.position.x);

    if (dragMode == 1)
    {
        if (onSeek)
            onSeek (t);
    }
    else if (dragMode == 2)
    {
        // Up to 3 pixels of movement still count as a click. Once passed, the flag stays set even
        // if the pointer comes back, so the release will not clear the selection.
        if (! dragged && std::abs (e.position.x - mouseDownX) > 3.0f)
            dragged = true;

        if (dragged)
        {
            // The moving end is snapped like the anchor, and the two are sorted so that dragging
            // left works. Both may land on the same grid line, which gives an empty selection.
            const double f = snapped (t);
            selectionStart = juce::jmax (0.0, juce::jmin (f, dragAnchor));
            selectionEnd = juce::jmax (0.0, juce::jmax (f, dragAnchor));
            changed();

            if (onSelectionChanged)
                onSelectionChanged();
        }
    }
}

void StudioTimeline::mouseUp (const juce::MouseEvent& e)
{
    // A click in the recording strip: it drops the selection, reports that first, and then seeks
    // to the unsnapped time.
    if (dragMode == 2 && ! dragged)
    {
        selectionStart = selectionEnd = 0.0;
        changed();

        if (onSelectionChanged)
            onSelectionChanged();

        if (onSeek)
            onSeek (timeAtX (e.position.x));
    }

    dragMode = 0;
}

// A marker label takes the double click for itself, so onDoubleClickTime is not called for it.
void StudioTimeline::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (const int hit = markerLabelAt (e.position); hit >= 0)
    {
        if (onMarkerClicked)
            onMarkerClicked (hit);

        return;
    }

    if (onDoubleClickTime)
        onDoubleClickTime (timeAtX (e.position.x));
}

void StudioTimeline::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (markerLabelAt (e.position) >= 0 ? juce::MouseCursor::PointingHandCursor
                                                    : juce::MouseCursor::NormalCursor);
}

void StudioTimeline::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    double delta = wheel.deltaY;

    // The stronger axis decides, so a slightly slanted trackpad swipe does not mix both. The
    // horizontal one is taken with its sign reversed.
    if (std::abs (wheel.deltaX) > std::abs (wheel.deltaY))
        delta = -wheel.deltaX;

    if (e.mods.isCtrlDown())
    {
        // The two factors are inverses (1.25 * 0.8 = 1), so one step in and one step out restore
        // the span unless a limit was reached.
        zoomAround (delta > 0 ? 1.25 : 0.8, timeAtX (e.position.x));
        return;
    }

    if (zoomed)
    {
        // Scrolling is relative to the visible span, so it feels alike at every zoom: a delta of
        // 0.5 on a 20 s view moves 3 s towards the start.
        viewStart -= delta * viewSpan * 0.3;
        clampView();
        changed();
    }
}

//==============================================================================
void StudioTimeline::paintRuler (juce::Graphics& g, float top, float bottom)
{
    const float width = (float) getWidth();
    const double bar = beatsPerBar * 60.0 / bpm;
    const double span = juce::jmax (viewSpan, 0.01);
    const double barPixels = bar / span * width;
    const double beatPixels = barPixels / beatsPerBar;

    int step = 1;

    // Doubles the label distance until numbers have at least 34 pixels each: bars 10 pixels wide
    // are labelled every 4th, 40 pixels apart. The limit of 64 ends the loop for very narrow bars.
    while (step < 64 && step * barPixels < 34.0)
        step *= 2;

    g.setFont (makeFont (11.0f));

    // Starts with the bar that holds the left edge, not the first visible line, so that bar's
    // remaining beats are drawn too. There are no bars before the offset, and the loop ends at the
    // first line past the right edge.
    for (int n = juce::jmax (0, (int) ((viewStart - barOffset) / bar));; ++n)
    {
        const double t = n * bar + barOffset;
        const float x = xOfTime (t);

        if (x > width)
            break;

        // Beat lines closer than this would fill the ruler. Each is tested against the width
        // because its bar may be only partly in view.
        if (beatPixels > 14.0)
        {
            g.setColour (Palette::textMuted.withAlpha ((juce::uint8) 0x40));

            for (int beat = 1; beat < beatsPerBar; ++beat)
            {
                const float bx = (float) (x + beat * beatPixels);

                if (bx >= 0.0f && bx <= width)
                    g.fillRect (bx, top, 1.0f, bottom - top);
            }
        }

        if (x >= 0.0f)
        {
            // Counted from the song's first bar and not from the view, so numbers stay on the same
            // bars while scrolling: step 4 labels 1, 5, 9.
            const bool labelled = n % step == 0;
            g.setColour (Palette::textMuted.withAlpha (labelled ? 0.9f : 0.45f));
            g.fillRect (x, top, 1.0f, bottom - top);

            if (labelled)
            {
                g.setColour (Palette::text);
                g.drawText (juce::String (n + 1), juce::Rectangle<float> (x + 3.0f, 0.0f, 40.0f, top), juce::Justification::centredLeft, false);
            }
        }
    }
}

void StudioTimeline::paintPeaks (juce::Graphics& g, const PeakList& peaks, double duration, juce::Rectangle<float> area, juce::Colour colour)
{
    if (peaks == nullptr || peaks->empty() || duration <= 0.0 || area.getHeight() <= 0.0f)
        return;

    const auto& values = *peaks;
    const int width = getWidth();
    // The points are taken as evenly spread over the duration; the check above keeps this from
    // dividing by 0.
    const double pointsPerSecond = (double) values.size() / duration;
    const float middle = area.getCentreY();
    const float half = area.getHeight() * 0.5f;
    g.setColour (colour);

    // One column per pixel: the largest peak of the points under it.
    for (int x = 0; x < width; ++x)
    {
        const double t0 = (double) x / juce::jmax (width, 1) * viewSpan + viewStart;
        const double t1 = (double) (x + 1) / juce::jmax (width, 1) * viewSpan + viewStart;

        if (t1 <= 0.0 || t0 >= duration)
            continue;

        // Rounds outwards so no point is lost between columns: at 200 points per second, a column
        // from 0.50 to 0.55 s reads points 100 to 109. At least one point is asked for, and the
        // end is held to the list's size.
        auto first = (size_t) juce::jmax (0.0, std::floor (t0 * pointsPerSecond));
        auto last = (size_t) juce::jmax (0.0, std::ceil (t1 * pointsPerSecond));
        last = juce::jmin (juce::jmax (last, first + 1), values.size());

        float peak = 0.0f;

        for (size_t i = first; i < last; ++i)
            peak = juce::jmax (peak, std::abs (values[i]));

        // Peaks above 1 are cut off at the strip's edge instead of spilling into the other strip.
        const float h = juce::jmin (1.0f, peak) * half;

        if (h > 0.0f)
            g.fillRect ((float) x, middle - h, 1.0f, 2.0f * h);
    }
}

void StudioTimeline::paintMarkers (juce::Graphics& g, float rulerBottom)
{
    // The hit areas are rebuilt on each paint, so they follow zoom, scrolling and changed markers.
    markerHits.clear();
    const float width = (float) getWidth();
    const float rowTop[2] = { rulerBottom + 18.0f, rulerBottom + 39.0f };
    // Far to the left means the row is still empty, so the first label fits on row 0.
    float rowEnd[2] = { -1.0e9f, -1.0e9f };
    const auto font = makeFont (11.5f, juce::Font::bold);
    g.setFont (font);
    const auto shown = [this, width] (const Marker& marker)
    {
        const float x = xOfTime (marker.time);
        // 160 is the widest a label gets: a marker that far off the left edge may still have a
        // visible label.
        return x >= -160.0f && x <= width;
    };

    // Every line first: a label on the second row has its line pass the first row, where it
    // must not run through a neighbour's label.
    g.setColour (markerColour.withAlpha (230.0f / 255.0f));

    for (const auto& marker : markers)
        if (shown (marker))
            g.fillRect (xOfTime (marker.time) - 0.75f, rulerBottom, 1.5f, (float) getHeight() - rulerBottom);

    for (size_t i = 0; i < markers.size(); ++i)
    {
        const auto& marker = markers[i];
        const float x = xOfTime (marker.time);

        if (! shown (marker))
            continue;

        const auto text = toUpperPortuguese (marker.text);
        const float labelWidth = juce::jmin (stringWidth (font, text) + 12.0f, 160.0f);
        int row;

        // Takes the first row with 3 pixels free after its last label, and if neither has room,
        // the one that ends sooner. Labels 100 wide at 0, 50 and 80 go to rows 0, 1 and 0. Only
        // the last label of a row is remembered, so this suits markers in time order.
        if (x >= rowEnd[0] + 3.0f)
            row = 0;
        else if (x >= rowEnd[1] + 3.0f)
            row = 1;
        else
            row = rowEnd[0] <= rowEnd[1] ? 0 : 1;

        const juce::Rectangle<float> label (x, rowTop[row], labelWidth, 18.0f);
        rowEnd[row] = label.getRight();

        g.setColour (markerColour);
        g.fillRoundedRectangle (label, 4.0f);
        g.setColour (juce::Colours::black);
        g.drawText (text, label.withTrimmedLeft (6.0f), juce::Justification::centredLeft, true);
        // Stores the index into the marker list, not the position among the drawn labels, since
        // markers out of view are skipped.
        markerHits.push_back ({ (int) i, label });
    }
}

// Layers go from back to front, so the order of the steps decides what covers what; the play head
// comes last and stays visible over everything.
void StudioTimeline::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    const float r = juce::jmin (H, (float) rulerHeight);
    const float m = 0.42f * (H - r);
    const float recTop = r + m;
    const float recHeight = H - recTop;

    // 1. background and strips
    g.setColour (Palette::panel);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);
    g.setColour (Palette::background.withAlpha (0.6f));
    g.fillRect (0.0f, recTop, W, 1.0f);

    // 2. bars and beats
    paintRuler (g, r, H);

    // 3. selection
    if (selectionEnd > selectionStart + 0.005)
    {
        // Tinted in both strips, stronger in the recording strip, where it is made.
        const float x0 = xOfTime (selectionStart), x1 = xOfTime (selectionEnd);
        g.setColour (Palette::accent.withAlpha (0.1f));
        g.fillRect (x0, r, x1 - x0, m);
        g.setColour (Palette::accent.withAlpha (0.3f));
        g.fillRect (x0, recTop, x1 - x0, recHeight);
    }

    // 4. waveforms
    paintPeaks (g, mixPeaks, mixDuration, { 0.0f, r + 4.0f, W, m - 8.0f }, mixColour.withAlpha (0.55f));
    paintPeaks (g, recordingPeaks, recordingDuration, { 0.0f, recTop + 6.0f, W, recHeight - 12.0f }, recordingColour.withAlpha (0.75f));

    // 5. MIDI notes
    if (! midiNotes.empty())
    {
        const float q = juce::jmax (recHeight - 44.0f, 0.0f);
        g.setColour (Palette::cyan);

        for (const auto& note : midiNotes)
        {
            const float x = xOfTime (note.time);

            if (x < -4.0f || x > W + 4.0f)
                continue;

            // Maps heights 35 to 82 onto 0 to 1; values outside stick to the ends. Higher notes
            // lie nearer the top: in a strip 144 pixels high, the 8 pixel marks start between 22
            // and 114 pixels below its top.
            const float level = juce::jlimit (0.0f, 1.0f, (float) ((note.height - 35.0) / 47.0));
            const float y = recTop + 22.0f + q - (q - 8.0f) * level - 8.0f;
            g.fillRoundedRectangle (x - 1.5f, y, 3.0f, 8.0f, 1.0f);
        }
    }

    // 6. strip captions
    g.setFont (makeFont (11.5f));
    g.setColour (Palette::textMuted);
    g.drawText (juce::String::fromUTF8 (u8"MÚSICA (todas as faixas)"), juce::Rectangle<float> (8.0f, r + 2.0f, W - 16.0f, 16.0f), juce::Justification::centredLeft, true);
    const auto caption = recordingLabel.isEmpty()
                             ? juce::String::fromUTF8 (u8"GRAVAÇÃO: nova sub-faixa")
                             : juce::String::fromUTF8 (u8"GRAVAÇÃO: ") + toUpperPortuguese (recordingLabel) + "   (arraste aqui para selecionar um trecho)";
    g.drawText (caption, juce::Rectangle<float> (8.0f, recTop + 2.0f, W - 16.0f, 16.0f), juce::Justification::centredLeft, true);

    // 7. markers
    paintMarkers (g, r);

    // 8. the take being recorded
    if (showRecording && playHead > recordStart)
    {
        // Stretches from the start of the take to the play head, so it grows as setPlayHead moves
        // on.
        const float x0 = xOfTime (recordStart), x1 = xOfTime (playHead);
        g.setColour (recordingColour.withAlpha ((juce::uint8) 0x40));
        g.fillRect (x0, recTop, x1 - x0, recHeight);
        g.setColour (recordingColour);
        g.fillRect (x0, recTop, x1 - x0, 3.0f);
    }

    // 9. position bar
    if (zoomed && totalLength > 0.0)
    {
        const float x = (float) (viewStart / totalLength) * W;
        // At least 20 pixels wide, so the bar stays visible when a long song is zoomed in deeply.
        const float w = juce::jmax (20.0f, (float) (viewSpan / totalLength) * W);
        g.setColour (Palette::text.withAlpha ((juce::uint8) 0x80));
        g.fillRoundedRectangle (x, H - 9.0f, w, 4.0f, 2.0f);
    }

    // 10. play head
    const float px = xOfTime (playHead);
    g.setColour (showRecording ? recordingColour : Palette::green);
    g.fillRect (px - 1.0f, 0.0f, 2.0f, H);
    juce::Path head;
    head.addTriangle (px - 6.0f, 0.0f, px + 6.0f, 0.0f, px, 9.0f);
    g.fillPath (head);
}

} // namespace tra
