// The note area of the MIDI note editor: rows, hit tests, the press/drag/release modes, wheel,
// scroll and zoom, and painting.
#include "trilhora/studio/midi/DrumEditor.h"

#include "trilhora/audio/AudioEngine.h"
#include "trilhora/ui/FontShim.h"
#include "trilhora/ui/Palette.h"

#include <cmath>

namespace tra
{

namespace
{
const juce::Colour otherNoteColour { 0xff9aa4b2 };
const juce::Colour pianoNoteColour { 0xff7c5cff };

// The remainder is made non-negative before the test because % keeps the sign in C++: note -11
// gives -11, then 1, which is black just as 61 is.
bool isBlackKey (int note)
{
    const auto k = ((note % 12) + 12) % 12;
    return k == 1 || k == 3 || k == 6 || k == 8 || k == 10;
}

// Halves go away from zero on both sides (2.5 to 3, -2.5 to -3), so a drag to the left snaps at
// the same distance as a drag to the right.
double roundHalfAway (double x)
{
    return std::round (x);
}
} // namespace

// Reads the owner at once: rebuildRows() uses its notes, mode, tempo, bar size and song length, so
// the editor must have set those before it creates the grid.
DrumEditor::Grid::Grid (DrumEditor& owner) :
    editor (owner)
{
    // The keys belong to the editor, which handles keyPressed; mouseDown() gives the focus back to
    // it for the same reason.
    setWantsKeyboardFocus (false);
    rebuildRows();
}

DrumEditor::Grid::~Grid() = default;

//==============================================================================
void DrumEditor::Grid::rebuildRows()
{
    rows.clear();
    const auto& notes = editor.notes;

    if (editor.pianoRoll)
    {
        // The range starts as the 88 keys 108 down to 21 and widens to hold notes outside it: a
        // note with key 15 gives rows 108 to 15, 94 in all.
        int highest = 108, lowest = 21;

        for (auto& n : notes)
        {
            highest = juce::jmax (highest, n.key);
            lowest = juce::jmin (lowest, n.key);
        }

        for (int note = highest; note >= lowest; --note)
            rows.push_back (note);
    }
    else
    {
        for (auto& entry : drums::getDrumMap())
            rows.push_back (entry.note);

        std::vector<int> others;

        // Keys that the drum map lacks get one extra row each, however many notes share the key,
        // placed below the mapped rows from high to low.
        for (auto& n : notes)
            if (std::find (rows.begin(), rows.end(), n.key) == rows.end() && std::find (others.begin(), others.end(), n.key) == others.end())
                others.push_back (n.key);

        std::sort (others.begin(), others.end(), std::greater<int>());
        rows.insert (rows.end(), others.begin(), others.end());
    }

    // A different number of rows changes how far the view may scroll, so the scroll is limited
    // again before the repaint.
    clampScroll();
    repaint();
}

bool DrumEditor::Grid::hasRowFor (int note) const
{
    return std::find (rows.begin(), rows.end(), note) != rows.end();
}

// The 80 pixels taken off the bottom are the velocity strip (74) plus a gap of 6. At a height of
// 560 the area runs from y 24 to 480 and the strip starts at 486. Sizes too small for this give an
// empty area, not a negative one.
juce::Rectangle<float> DrumEditor::Grid::noteArea() const
{
    const auto h = juce::jmax ((float) getHeight() - (float) rulerHeight, 0.0f) - 80.0f;
    return { (float) columnWidth, (float) rulerHeight, juce::jmax ((float) getWidth() - (float) columnWidth, 0.0f), juce::jmax (h, 0.0f) };
}

int DrumEditor::Grid::stripTop() const
{
    return getHeight() - juce::jmin (getHeight(), stripHeight);
}

// Piano rows have a fixed height and scroll; drum rows share out the area but stay at least 22
// high. With 400 pixels, 16 rows get 25 each, while 20 rows would get 20 and are held at 22. The
// row count is taken as at least 1 to avoid a division by zero.
float DrumEditor::Grid::rowHeight() const
{
    if (editor.pianoRoll)
        return 14.0f;

    return juce::jmax (22.0f, noteArea().getHeight() / (float) juce::jmax ((int) rows.size(), 1));
}

// The result may be negative or past the last row, so callers check or clamp it before indexing.
// The floor makes a point just above the first row give -1, where a plain cast would give 0. Piano
// example: y 50 with scrollY 28 is 54 / 14, row 3.
int DrumEditor::Grid::rowAt (float y) const
{
    const auto scroll = editor.pianoRoll ? scrollY : 0.0f;
    return (int) std::floor ((y - (float) rulerHeight + scroll) / rowHeight());
}

// The inverse of xOf(); change both together. With firstBeat -0.25 and 60 pixels per beat, x 200
// is beat 0.75 and beat 0 lies at x 155. Points left of the note area give beats before firstBeat.
double DrumEditor::Grid::beatAt (float x) const
{
    return firstBeat + ((double) x - columnWidth) / pixelsPerBeat;
}

float DrumEditor::Grid::xOf (double beat) const
{
    return (float) ((beat - firstBeat) * pixelsPerBeat + columnWidth);
}

double DrumEditor::Grid::visibleBeats() const
{
    return juce::jmax (0.0, (double) (getWidth() - columnWidth)) / pixelsPerBeat;
}

juce::Rectangle<float> DrumEditor::Grid::noteBounds (const Note& note) const
{
    // A key without a row gets the index one past the last row, which places the note just below
    // the rows.
    const auto row = (int) (std::find (rows.begin(), rows.end(), note.key) - rows.begin());
    const auto rh = rowHeight();
    const auto inset = editor.pianoRoll ? 1.0f : 2.0f;
    const auto scroll = editor.pianoRoll ? scrollY : 0.0f;
    // A piano note is as wide as its length, less 1 pixel so that adjoining notes stay apart. A
    // drum hit ignores its length and takes 80 % of a grid step: 0.25 beats at 60 pixels per beat
    // gives 12 pixels. The lower limits keep short notes visible and easy to hit when zoomed out.
    const auto width = editor.pianoRoll
                           ? juce::jmax (4.0f, (float) (pixelsPerBeat * note.length) - 1.0f)
                           : juce::jmax (6.0f, (float) (pixelsPerBeat * (editor.gridStep > 0.0 ? editor.gridStep : 0.25) * 0.8));

    return { xOf (note.start), (float) row * rh + (float) rulerHeight - scroll + inset, width, rh - 2.0f * inset };
}

int DrumEditor::Grid::noteAt (juce::Point<float> p) const
{
    // Without this test, a note scrolled under the keyboard or the ruler could still be hit there.
    if (! noteArea().contains (p))
        return -1;

    // Searches backwards because paint() draws later notes over earlier ones, so the note seen on
    // top is the one found. The returned index holds until the note list changes.
    for (int i = (int) editor.notes.size(); --i >= 0;)
    {
        auto r = noteBounds (editor.notes[(size_t) i]);
        r = { r.getX() - 1.0f, r.getY() - 1.0f, r.getWidth() + 2.0f, r.getHeight() + 2.0f };

        if (r.contains (p))
            return i;
    }

    return -1;
}

// The grip is the last 7 pixels, or 40 % of a narrow note: at 10 pixels wide the last 4 resize and
// the rest still moves it. Drum hits have no grip, since their width does not show their length.
bool DrumEditor::Grid::isOnRightEdge (const Note& note, float x) const
{
    if (! editor.pianoRoll)
        return false;

    const auto r = noteBounds (note);
    return x >= r.getRight() - juce::jmin (r.getWidth() * 0.4f, 7.0f);
}

// Keeps both scroll positions in range; anything that changes the zoom, size, rows or scroll has
// to end here. beatsPerBar must not be 0, because the total is rounded up to whole bars by
// dividing by it.
void DrumEditor::Grid::clampScroll()
{
    if (firstBeat < -0.5)
    {
        firstBeat = -0.5;
    }
    else
    {
        const auto perBar = (double) editor.beatsPerBar;
        double lastEnd = 0.0;

        for (auto& n : editor.notes)
            lastEnd = juce::jmax (lastEnd, n.start + n.length);

        const auto songBeats = editor.lengthSeconds * editor.bpm / 60.0;
        // The view covers at least 16 bars, the song, and two bars after the last note. In 4/4 at
        // 120 bpm, a 60 s song is 120 beats, more than the 64 of 16 bars; with 10 beats visible,
        // firstBeat may reach 120 - 10 + 1 = 111.
        auto total = juce::jmax (16.0 * perBar, songBeats, lastEnd + 2.0 * perBar);
        total = std::ceil (total / perBar) * perBar;
        const auto largest = juce::jmax (total - visibleBeats() + 1.0, -0.5);
        firstBeat = juce::jmin (firstBeat, largest);
    }

    if (scrollY < 0.0f)
        scrollY = 0.0f;
    else
        scrollY = juce::jmin (scrollY, juce::jmax ((float) rows.size() * rowHeight() - noteArea().getHeight(), 0.0f));
}

void DrumEditor::Grid::resized()
{
    clampScroll();
}

juce::Colour DrumEditor::Grid::colourOf (const Note& note) const
{
    return editor.pianoRoll ? pianoNoteColour : drums::getDrumColour (note.key);
}

//==============================================================================
void DrumEditor::Grid::setVelocityAt (juce::Point<float> p)
{
    const auto strip = (float) juce::jmin (getHeight(), stripHeight);
    // The inverse of the bar height drawn in paint(): the strip less 6 pixels stands for 127. In a
    // 74 pixel strip, a point 34 above the bottom gives 34 / 68 * 127 = 63.5, rounded to 64.
    // Points above or below the strip are clamped, so a drag may leave it.
    const auto velocity = juce::jlimit (1, 127, (int) roundHalfAway (((float) getHeight() - p.y) / (strip - 6.0f) * 127.0f));
    auto& notes = editor.notes;
    int nearest = -1;
    // A bar must be less than 8 pixels from the pointer to be picked. Of two equally near, the
    // first in the list wins.
    float best = 8.0f;

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto d = std::abs (xOf (notes[i].start) - p.x);

        if (d < best)
        {
            best = d;
            nearest = (int) i;
        }
    }

    if (nearest < 0)
        return;

    notes[(size_t) nearest].velocity = velocity;

    // Notes of a chord have their bars on top of each other, so when the picked note is selected,
    // the other selected notes near the pointer take the same velocity.
    if (notes[(size_t) nearest].selected)
        for (auto& n : notes)
            if (n.selected && std::abs (xOf (n.start) - p.x) < 8.0f)
                n.velocity = velocity;

    editor.notesChanged (true);
}

// Picks the drag mode from where the press lands, testing ruler, velocity strip, keyboard and then
// notes. Paths that return early without setting a mode count on mouseUp() having left it at none.
void DrumEditor::Grid::mouseDown (const juce::MouseEvent& e)
{
    editor.grabKeyboardFocus();
    const auto p = e.position;
    const auto area = noteArea();
    auto& notes = editor.notes;
    changed = false;
    bandGrew = false;
    pressPoint = p;

    if (p.y < (float) rulerHeight && p.x >= (float) columnWidth)
    {
        const auto beat = juce::jmax (beatAt (p.x), 0.0);
        // The grid counts beats from the start offset while the engine takes seconds: at 120 bpm
        // with an offset of 0.5 s, beat 8 is 8 * 60 / 120 + 0.5 = 4.5 s. The outer limit covers an
        // offset below zero.
        editor.engine.seek (juce::jmax (beat * 60.0 / editor.bpm + editor.offsetSeconds, 0.0));
        dragMode = DragMode::rulerSeek;
        return;
    }

    if (p.y >= (float) stripTop() && p.x >= (float) columnWidth)
    {
        // One undo step for the whole stroke: the drag calls setVelocityAt() again without another
        // snapshot.
        editor.pushUndo();
        dragMode = DragMode::velocity;
        setVelocityAt (p);
        return;
    }

    if (editor.pianoRoll && p.x < (float) columnWidth && p.y >= area.getY() && p.y < area.getBottom())
    {
        const auto row = rowAt (p.y);

        if (row >= 0 && row < (int) rows.size())
        {
            keyboardNote = rows[(size_t) row];
            // Starts the note with no timed end; the note-off comes from mouseDrag() when the key
            // changes, or from mouseUp().
            editor.sendAudition (keyboardNote, editor.auditionChannel(), true);
            dragMode = DragMode::keyboard;
        }

        return;
    }

    if (! area.contains (p))
        return;

    const auto hit = noteAt (p);
    const bool toggle = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isCommandDown();

    if (hit < 0)
    {
        if (e.mods.isPopupMenu())
            return;

        // The band mode also covers a plain click: if the band never grows, mouseUp() adds a note
        // instead.
        dragMode = DragMode::band;
        band = {};
        selectedAtPress.clear();

        for (auto& n : notes)
        {
            if (! toggle)
                n.selected = false;

            // Stored after the clearing above, so without a modifier the saved state is all
            // unselected; with one, the drag can add to what was selected before.
            selectedAtPress.push_back (n.selected);
        }
    }
    else if (e.mods.isPopupMenu())
    {
        editor.pushUndo();
        notes.erase (notes.begin() + hit);
        editor.notesChanged (true);
        return;
    }
    else
    {
        auto& n = notes[(size_t) hit];

        // A plain press on a note that is already selected keeps the whole selection, so that the
        // group can be dragged by any of its notes.
        if (toggle)
            n.selected = ! n.selected;
        else if (! n.selected)
            for (size_t i = 0; i < notes.size(); ++i)
                notes[i].selected = (int) i == hit;

        // The snapshot has to come before the drag changes the notes. If the press ends without a
        // change, mouseUp() takes it off again.
        editor.pushUndo();
        origins.clear();

        // Same order as the notes, one entry each. The drag works from these positions and not
        // from the last event, so rounding and clamping do not add up.
        for (auto& note : notes)
            origins.push_back ({ note.start, note.key, note.length });

        grabbed = hit;
        pressBeat = beatAt (p.x);
        pressRow = rowAt (p.y);
        dragMode = isOnRightEdge (n, p.x) ? DragMode::resize : DragMode::move;

        if (editor.pianoRoll && dragMode == DragMode::move)
            editor.auditionNote (n.key, true, 300);
    }

    editor.notesChanged (false);
}

void DrumEditor::Grid::mouseDrag (const juce::MouseEvent& e)
{
    const auto p = e.position;
    auto& notes = editor.notes;

    switch (dragMode)
    {
        case DragMode::rulerSeek:
        {
            const auto beat = juce::jmax (beatAt (p.x), 0.0);
            editor.engine.seek (juce::jmax (beat * 60.0 / editor.bpm + editor.offsetSeconds, 0.0));
            break;
        }

        case DragMode::velocity:
            setVelocityAt (p);
            break;

        case DragMode::move:
        {
            // The origins match the notes by index, so the drag stops acting if the list has
            // changed size since the press.
            if (grabbed < 0 || grabbed >= (int) notes.size() || origins.size() != notes.size())
                break;

            auto delta = beatAt (p.x) - pressBeat;

            // The distance is snapped, not the position, so notes off the grid keep their offset.
            // With a step of 0.25, a drag of 0.4 beats becomes 0.5 and a note at 1.1 goes to 1.6.
            if (editor.gridStep > 0.0)
                delta = roundHalfAway (delta / editor.gridStep) * editor.gridStep;

            const auto rowDelta = rowAt (p.y) - pressRow;

            // Stays true once set, even if the note is dragged back to where it began, so the undo
            // step is then kept.
            if (std::abs (delta) > 1e-9 || rowDelta != 0)
                changed = true;

            const auto before = notes[(size_t) grabbed].key;

            for (size_t i = 0; i < notes.size(); ++i)
            {
                if (! notes[i].selected)
                    continue;

                // Each note stops at beat 0 by itself, so a group can bunch up there; dragging
                // back restores the spacing because the origins are untouched.
                notes[i].start = juce::jmax (origins[i].start + delta, 0.0);
                const auto fromRow = (int) (std::find (rows.begin(), rows.end(), origins[i].note) - rows.begin());
                // Pitch moves by rows, not by key numbers, because neighbouring drum rows need not
                // be neighbouring keys.
                const auto row = juce::jlimit (0, (int) rows.size() - 1, fromRow + rowDelta);
                notes[i].key = rows[(size_t) row];
            }

            // Compared with the key before this event, so a note sounds once per row crossed and
            // not on each mouse movement.
            if (editor.pianoRoll && notes[(size_t) grabbed].key != before)
                editor.auditionNote (notes[(size_t) grabbed].key, true, 250);

            editor.notesChanged (changed);
            break;
        }

        case DragMode::resize:
        {
            if (grabbed < 0 || grabbed >= (int) notes.size() || origins.size() != notes.size())
                break;

            const auto minimum = editor.gridStep > 0.0 ? editor.gridStep : 0.03;
            const auto delta = beatAt (p.x) - pressBeat;

            if (std::abs (delta) * pixelsPerBeat > 2.0)
                changed = true;

            for (size_t i = 0; i < notes.size(); ++i)
            {
                if (! notes[i].selected && (int) i != grabbed)
                    continue;

                // Here the end is snapped, not the distance: start 1.0, length 0.5 and a drag of
                // 0.3 give 1.8, snapped to 1.75 at a step of 0.25, so the length becomes 0.75. The
                // lower limit keeps the end after the start.
                auto end = origins[i].start + origins[i].length + delta;

                if (editor.gridStep > 0.0)
                    end = roundHalfAway (end / editor.gridStep) * editor.gridStep;

                notes[i].length = juce::jmax (end - notes[i].start, minimum);
            }

            editor.defaultLength = notes[(size_t) grabbed].length;
            editor.notesChanged (changed);
            break;
        }

        case DragMode::keyboard:
        {
            const auto row = rowAt (p.y);

            // Beyond the first or last row the current key keeps sounding. The old note is stopped
            // before keyboardNote is replaced, since its number is needed for the note-off.
            if (row >= 0 && row < (int) rows.size() && rows[(size_t) row] != keyboardNote)
            {
                editor.sendAudition (keyboardNote, editor.auditionChannel(), false);
                keyboardNote = rows[(size_t) row];
                editor.sendAudition (keyboardNote, editor.auditionChannel(), true);
            }

            break;
        }

        case DragMode::band:
        {
            // Movement of up to 4 pixels still counts as a click. Once the band has grown, it
            // follows the pointer even back inside that distance.
            if (p.getDistanceFrom (pressPoint) <= 4.0f && ! bandGrew)
                break;

            bandGrew = true;
            band = juce::Rectangle<float> (pressPoint, p);
            const bool keep = e.mods.isShiftDown() || e.mods.isCtrlDown() || e.mods.isCommandDown();

            // Worked out afresh from the state at the press, so notes drop out again when the band
            // shrinks. The size check covers notes added since then.
            for (size_t i = 0; i < notes.size(); ++i)
                notes[i].selected = noteBounds (notes[i]).intersects (band) || (keep && i < selectedAtPress.size() && selectedAtPress[i]);

            editor.notesChanged (false);
            break;
        }

        case DragMode::none:
            break;
    }
}

void DrumEditor::Grid::mouseUp (const juce::MouseEvent& e)
{
    if (dragMode == DragMode::keyboard)
    {
        editor.sendAudition (keyboardNote, editor.auditionChannel(), false);
        keyboardNote = -1;
    }
    else if (dragMode == DragMode::band && ! bandGrew)
    {
        const auto row = rowAt (pressPoint.y);

        if (row >= 0 && row < (int) rows.size())
        {
            auto beat = beatAt (pressPoint.x);

            // Takes the start of the clicked cell, not the nearest line: beat 1.49 at a step of
            // 0.25 gives 1.25. The tiny addition keeps a beat that lies on a line, but came out a
            // hair low, from falling into the cell before.
            if (editor.gridStep > 0.0)
                beat = std::floor (beat / editor.gridStep + 1e-9) * editor.gridStep;

            editor.addNote (juce::jmax (beat, 0.0), rows[(size_t) row]);
        }
    }
    else if ((dragMode == DragMode::move || dragMode == DragMode::resize) && ! changed)
    {
        // Removes the snapshot from mouseDown(), so that a click that only selects leaves no empty
        // undo step.
        if (! editor.undoStack.empty())
            editor.undoStack.pop_back();

        editor.notesChanged (false);
    }

    juce::ignoreUnused (e);
    // Needed after every kind of press: the early returns in mouseDown() set no mode, and paint()
    // draws the band by this mode.
    dragMode = DragMode::none;
    band = {};
    grabbed = -1;
    repaint();
}

void DrumEditor::Grid::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto hit = noteAt (e.position);

    if (hit < 0)
        return;

    editor.pushUndo();
    editor.notes.erase (editor.notes.begin() + hit);
    editor.notesChanged (true);
}

// Uses the same two tests as mouseDown(), so the cursor shows which drag a press would start.
void DrumEditor::Grid::mouseMove (const juce::MouseEvent& e)
{
    const auto hit = noteAt (e.position);

    if (hit >= 0 && isOnRightEdge (editor.notes[(size_t) hit], e.position.x))
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else if (hit >= 0)
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    else
        setMouseCursor (juce::MouseCursor::NormalCursor);
}

void DrumEditor::Grid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.mods.isCtrlDown() || e.mods.isCommandDown())
    {
        // Keeps the beat under the pointer in place while zooming. With beat 0 at the left edge
        // and the pointer 600 pixels in, 60 pixels per beat puts it on beat 10; at 75 the edge
        // becomes 10 - 8 = 2. Near the ends clampScroll() may still shift it.
        const auto anchor = beatAt (e.position.x);
        pixelsPerBeat = juce::jlimit (minPixelsPerBeat, maxPixelsPerBeat, pixelsPerBeat * (wheel.deltaY > 0 ? 1.25 : 0.8));
        firstBeat = anchor - ((double) e.position.x - columnWidth) / pixelsPerBeat;
    }
    else if (editor.pianoRoll && ! e.mods.isShiftDown() && std::abs (wheel.deltaY) >= std::abs (wheel.deltaX))
    {
        scrollY -= wheel.deltaY * 260.0f;
    }
    else
    {
        // The stronger axis scrolls the time, so a plain wheel works on the drum grid too.
        // Dividing by the zoom makes a turn cover the same pixels at any zoom: a delta of 0.1 is
        // 60 pixels, or 1 beat at 60 pixels per beat.
        const auto amount = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
        firstBeat -= amount * 600.0 / pixelsPerBeat;
    }

    clampScroll();
    repaint();
}

//==============================================================================
void DrumEditor::Grid::paintRows (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto rh = rowHeight();
    const auto scroll = editor.pianoRoll ? scrollY : 0.0f;

    g.saveState();
    // The clip spans the full width because the keys and row names lie left of the note area; it
    // keeps partly scrolled rows out of the ruler and the strip.
    g.reduceClipRegion (juce::Rectangle<float> (0.0f, area.getY(), (float) getWidth(), area.getHeight()).toNearestInt());

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto y = (float) i * rh + area.getY() - scroll;

        if (y > area.getBottom() || y + rh < area.getY())
            continue;

        const auto note = rows[i];

        if (editor.pianoRoll)
        {
            const bool black = isBlackKey (note);
            g.setColour (black ? juce::Colour (0xff151922) : juce::Colour (0xff1a1f2b));
            g.fillRect (area.getX(), y, area.getWidth(), rh);
            g.setColour (juce::Colour (0xffdfe3ea));
            g.fillRect (0.0f, y, (float) columnWidth, rh);

            if (black)
            {
                g.setColour (juce::Colour (0xff20242e));
                g.fillRect (0.0f, y, 86.18f, rh);
            }

            g.setColour (Palette::border);
            g.fillRect (0.0f, y + rh - 1.0f, (float) getWidth(), 1.0f);

            if (note % 12 == 0)
            {
                g.setColour (juce::Colour (0xff303642));
                g.setFont (makeFont (10.5f));
                const auto name = midiNoteName (note) + (note == 60 ? juce::String::fromUTF8 (u8"  dó central") : juce::String());
                g.drawText (name, juce::Rectangle<float> (6.0f, y, 127.0f, rh), juce::Justification::centredRight);
            }
        }
        else
        {
            g.setColour (i % 2 == 0 ? juce::Colour (0xff141821) : juce::Colour (0xff181d27));
            g.fillRect (area.getX(), y, area.getWidth(), rh);
            g.setColour (drums::getDrumColour (note));
            g.fillRoundedRectangle (8.0f, y + (rh - 10.0f) * 0.5f, 10.0f, 10.0f, 3.0f);
            g.setColour (Palette::text);
            g.setFont (makeFont (13.0f));
            g.drawText (drums::getDrumName (note), juce::Rectangle<float> (24.0f, y, 112.0f, rh), juce::Justification::centredLeft);
        }
    }

    g.restoreState();
}

void DrumEditor::Grid::paintLines (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto step = editor.gridStep > 0.0 ? editor.gridStep : 1.0;
    const auto perBar = editor.beatsPerBar;
    const auto top = area.getY();
    const auto bottom = (float) getHeight();
    // Lines between beats are left out when they would be closer than 6 pixels: a 0.25 step shows
    // at 60 pixels per beat (15) but not at 20 (5).
    const bool drawSteps = step * pixelsPerBeat >= 6.0;
    const auto lastBeat = firstBeat + visibleBeats();

    // Step lines, then beats, then bars on top; counted in steps from beat 0.
    const auto firstStep = (long long) std::floor (juce::jmax (firstBeat, 0.0) / step);

    // Each beat is computed as k * step rather than by repeated addition, so the error does not
    // grow along the song.
    for (auto k = firstStep; (double) k * step <= lastBeat; ++k)
    {
        const auto beat = (double) k * step;
        const auto x = xOf (beat);

        if (x < area.getX())
            continue;

        const auto nearestBeat = std::round (beat);
        // The tolerance lets steps such as 1/3, which have no exact binary value, still count as
        // landing on a beat.
        const bool onBeat = std::abs (beat - nearestBeat) < 1e-6;
        const bool onBar = onBeat && ((long long) nearestBeat % perBar) == 0;

        if (onBar)
        {
            g.setColour (juce::Colour (0xff59627a));
            g.fillRect (x - 0.75f, top, 1.5f, bottom - top);
            g.setColour (Palette::textMuted);
            g.setFont (makeFont (11.5f));
            // Bars are numbered from 1: in 4/4, beat 8 gives 8 / 4 + 1 = 3.
            g.drawText (juce::String ((long long) nearestBeat / perBar + 1), juce::Rectangle<float> (x + 3.0f, 0.0f, 40.0f, (float) rulerHeight), juce::Justification::centredLeft);
        }
        else if (onBeat)
        {
            g.setColour (juce::Colour (0xff363d4f));
            g.fillRect (x, top, 1.0f, bottom - top);
        }
        else if (drawSteps)
        {
            g.setColour (juce::Colour (0xff222836));
            g.fillRect (x, top, 1.0f, bottom - top);
        }
    }
}

// Paints from back to front: rows, lines, notes, strip, band, play head. The strip must follow the
// lines, which run to the bottom edge and are covered by its background.
void DrumEditor::Grid::paint (juce::Graphics& g)
{
    const auto area = noteArea();
    const auto& notes = editor.notes;
    g.fillAll (juce::Colour (0xff10131a));

    g.setColour (Palette::panel);
    g.fillRect (0.0f, 0.0f, (float) getWidth(), (float) rulerHeight);

    paintRows (g, area);
    paintLines (g, area);

    // Notes.
    g.saveState();
    g.reduceClipRegion (area.toNearestInt());
    const auto pianoNameFont = makeFont (10.0f);

    for (auto& n : notes)
    {
        const auto r = noteBounds (n);

        if (r.getRight() < area.getX() || r.getX() > area.getRight() || r.getBottom() < area.getY() || r.getY() > area.getBottom())
            continue;

        const auto colour = colourOf (n);
        // Velocity shows as opacity, with a floor of 0.35 so that the softest notes remain
        // visible; 127 is fully opaque and 64 about 0.68.
        g.setColour (colour.withMultipliedAlpha (0.35f + 0.65f * (float) n.velocity / 127.0f));
        g.fillRoundedRectangle (r, 3.0f);

        if (editor.pianoRoll)
        {
            g.setColour (colour.withMultipliedBrightness (0.625f));
            g.drawRoundedRectangle (r, 3.0f, 1.0f);

            if (r.getWidth() > 34.0f && rowHeight() >= 12.0f)
            {
                g.setColour (Palette::text);
                g.setFont (pianoNameFont);
                g.drawText (midiNoteName (n.key), r.reduced (3.0f, 0.0f), juce::Justification::centredLeft, false);
            }
        }

        if (n.selected)
        {
            g.setColour (juce::Colours::white);
            g.drawRoundedRectangle (r, 3.0f, 2.0f);
        }
    }

    g.restoreState();

    // Velocity strip.
    const auto strip = juce::Rectangle<float> (0.0f, (float) stripTop(), (float) getWidth(), (float) juce::jmin (getHeight(), stripHeight));
    g.setColour (juce::Colour (0xff0e1118));
    g.fillRect (strip);
    g.setColour (Palette::border);
    g.fillRect (strip.getX(), strip.getY(), strip.getWidth(), 1.0f);
    g.setColour (Palette::textMuted);
    g.setFont (makeFont (11.0f, juce::Font::bold));
    g.drawText (juce::String::fromUTF8 (u8"FORÇA DA NOTA"), juce::Rectangle<float> (8.0f, strip.getY() + 14.0f, 128.0f, 16.0f), juce::Justification::centredLeft);
    g.setFont (makeFont (11.0f));
    g.drawText ("arraste a barra", juce::Rectangle<float> (8.0f, strip.getY() + 32.0f, 128.0f, 16.0f), juce::Justification::centredLeft);

    g.saveState();
    g.reduceClipRegion (juce::Rectangle<float> ((float) columnWidth, strip.getY(), juce::jmax (0.0f, strip.getWidth() - columnWidth), strip.getHeight()).toNearestInt());

    for (auto& n : notes)
    {
        const auto x = xOf (n.start);

        if (x < (float) columnWidth - 3.0f || x > (float) getWidth())
            continue;

        // Must stay the inverse of setVelocityAt(), so that the top of a dragged bar follows the
        // pointer. In a 74 pixel strip, velocity 127 is 68 pixels high.
        const auto h = (strip.getHeight() - 6.0f) * (float) n.velocity / 127.0f;
        g.setColour (colourOf (n));
        g.fillRect (x, strip.getBottom() - h, 3.0f, h);
    }

    g.restoreState();

    if (dragMode == DragMode::band && ! band.isEmpty())
    {
        g.setColour (Palette::accent.withAlpha (0.18f));
        g.fillRect (band);
        g.setColour (Palette::accent);
        g.drawRect (band, 1.0f);
    }

    const auto playX = xOf (editor.currentBeat());

    // Hidden when scrolled out of view; otherwise drawn last and over the full height, so that it
    // also crosses the ruler and the strip.
    if (playX >= area.getX() && playX <= area.getRight())
    {
        g.setColour (Palette::cyan);
        g.fillRect (playX - 1.0f, 0.0f, 2.0f, (float) getHeight());
    }
}

} // namespace tra
