// The MIDI note editor over an engine without a device, events made in code, the callbacks
// recorded, and synthetic mouse and wheel events for its grid.
#pragma once

#include "TestSupport.h"
#include "trilhora/audio/AudioEngine.h"
#include "trilhora/studio/midi/DrumEditor.h"

#include <gtest/gtest.h>

namespace tra::test
{

// Leaving out b2 makes a two-byte message, such as a program change. The -1 is raised to 0 before
// the cast, as it would otherwise be stored as 255.
inline drums::Event event (double time, int b0, int b1, int b2 = -1)
{
    drums::Event e;
    e.time = time;
    e.data = { { (std::uint8_t) b0, (std::uint8_t) b1, (std::uint8_t) juce::jmax (b2, 0) } };
    e.size = b2 < 0 ? 2 : 3;
    return e;
}

/** A note-on and its note-off on channel 10. */
inline void addHit (std::vector<drums::Event>& events, double start, int note, int velocity = 100, double length = 0.1)
{
    events.push_back (event (start, 0x99, note, velocity));
    events.push_back (event (start + length, 0x89, note, 0));
    // Sorting after every hit lets tests add hits in any order and still hand the editor events in
    // time order.
    drums::sortEvents (events);
}

// Engine, editor and the recorded callbacks in one object. Members are destroyed in reverse order,
// so the editor, declared last, goes before the engine it uses and the vectors its callbacks fill.
// Those callbacks hold this, so a rig must stay where it was built.
struct EditorRig
{
    explicit EditorRig (std::vector<drums::Event> events = {}, bool pianoRoll = false, double bpm = 120.0, int beatsPerBar = 4)
    {
        engine.setStudioMode (true);
        // The song runs from 0 to 60 seconds, which is 120 beats at the default tempo; scroll
        // limits and the End key are tested against that.
        editor = std::make_unique<DrumEditor> (
            engine, events, bpm, beatsPerBar, 0.0, 60.0, [this] (const DrumEditor::Events& e)
            { changes.push_back (e); },
            [this] (const DrumEditor::Events& e, const juce::String& description)
            { saves.push_back ({ e, description }); },
            [this] (bool saved)
            { closes.push_back (saved); },
            pianoRoll,
            pianoRoll ? "Teclado" : "");
    }

    DrumEditor& operator*() { return *editor; }
    // An arrow reaches the editor and a dot the rig itself. After editor.reset() only the dot may
    // be used.
    DrumEditor* operator->() { return editor.get(); }
    DrumEditor::Grid& grid() { return editor->getGrid(); }

    AudioEngine engine;
    std::vector<DrumEditor::Events> changes;
    std::vector<std::pair<DrumEditor::Events, juce::String>> saves;
    std::vector<bool> closes;
    std::unique_ptr<DrumEditor> editor;
};

// Positions are local to c. A down point of (0, 0) counts as not given and is replaced by p, so a
// drag path should not start exactly there.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, juce::Point<float> down = {}, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down.isOrigin() ? p : down, now, clicks, false);
}

/** A press, optional drag steps and a release at the last point. */
inline void click (juce::Component& c, std::vector<juce::Point<float>> path, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    // The path needs at least one point, since front() and back() are taken without a check. One
    // point makes a plain click, with no drag step.
    c.mouseDown (mouseAt (c, path.front(), mods));

    for (size_t i = 1; i < path.size(); ++i)
        c.mouseDrag (mouseAt (c, path[i], mods, path.front()));

    c.mouseUp (mouseAt (c, path.back(), mods.withoutMouseButtons(), path.front()));
}

inline void wheel (juce::Component& c, juce::Point<float> p, float deltaY, juce::ModifierKeys mods = {}, float deltaX = 0.0f)
{
    juce::MouseWheelDetails details {};
    details.deltaX = deltaX;
    details.deltaY = deltaY;
    c.mouseWheelMove (mouseAt (c, p, mods), details);
}

/** The centre of the cell at this beat of the row holding this note. */
inline juce::Point<float> cellPoint (DrumEditor::Grid& grid, double beat, int note)
{
    const auto& rows = grid.getRows();
    // The note must have a row: for an unknown one, find returns the end and the point falls below
    // the last row. In the piano roll note 64 is row 108 - 64 = 44, so its centre is 44.5 x 14 =
    // 623 pixels under the ruler, less the scroll.
    const auto row = (int) (std::find (rows.begin(), rows.end(), note) - rows.begin());
    const auto scroll = grid.getScrollY();
    // The 3 pixels to the right put the point inside a note that starts at this beat, and not on
    // its edge.
    return { grid.xOf (beat) + 3.0f, (float) DrumEditor::Grid::rulerHeight + ((float) row + 0.5f) * grid.rowHeight() - scroll };
}

} // namespace tra::test
