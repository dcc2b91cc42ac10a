// The note grid driven by synthetic mouse and wheel events: rows of both modes, adding, moving,
// resizing, deleting, band selection, the velocity strip, scroll and zoom limits, and snapshots.
#include "DrumEditorTestSupport.h"
#include "trilhora/ui/UiTestSupport.h"

using namespace tra;
using namespace tra::test;

namespace
{
std::vector<drums::Event> groove (int bars)
{
    std::vector<drums::Event> events;

    for (int b = 0; b < bars * 4; ++b)
    {
        addHit (events, b, b % 2 == 0 ? 36 : 38, b % 4 == 0 ? 120 : 90);
        addHit (events, b, 42, 70);
        addHit (events, b + 0.5, 42, 50);
    }

    addHit (events, 0.0, 49, 110);
    addHit (events, 3.5, 46, 80);
    return events;
}

std::vector<drums::Event> melody()
{
    std::vector<drums::Event> events;
    const int notes[] = { 60, 62, 64, 65, 67, 69, 71, 72, 67, 64, 60, 55 };

    for (int i = 0; i < 12; ++i)
    {
        events.push_back (event (i * 0.5, 0x90, notes[i], 70 + i * 4));
        events.push_back (event (i * 0.5 + 0.45, 0x80, notes[i], 0));
    }

    events.push_back (event (0.0, 0x90, 48, 90));
    events.push_back (event (4.0, 0x80, 48, 0));
    drums::sortEvents (events);
    return events;
}
} // namespace

TEST (DrumEditorGrid, RowsOfBothModes)
{
    std::vector<drums::Event> events;
    addHit (events, 0.0, 37);
    addHit (events, 1.0, 80);
    EditorRig drum (events);
    const std::vector<int> fixed { 51, 49, 46, 42, 44, 48, 45, 43, 39, 40, 38, 36 };
    auto expected = fixed;
    expected.insert (expected.end(), { 80, 37 });
    EXPECT_EQ (drum->rowNotes(), expected);
    EXPECT_EQ (drums::getDrumName (37), "Nota 37");

    // A new number adds its row.
    drum->addNote (2.0, 90);
    expected.insert (expected.begin() + 12, 90);
    EXPECT_EQ (drum->rowNotes(), expected);

    EditorRig piano ({}, true);
    ASSERT_EQ (piano->rowNotes().size(), 88u);
    EXPECT_EQ (piano->rowNotes().front(), 108);
    EXPECT_EQ (piano->rowNotes().back(), 21);
    piano->addNote (0.0, 12);
    ASSERT_EQ (piano->rowNotes().size(), 97u);
    EXPECT_EQ (piano->rowNotes().back(), 12);
    EXPECT_EQ (piano.grid().rowHeight(), 14.0f);

    // Piano roll opens with the notes' average row in the middle.
    EditorRig tune (melody(), true);
    auto& grid = tune.grid();
    const auto middle = grid.noteArea().getCentreY();
    const auto average = 63; // integer mean of the melody's 13 notes (824 / 13)
    const auto y = cellPoint (grid, 0.0, average).y;
    EXPECT_NEAR (y, middle, grid.rowHeight());
}

TEST (DrumEditorGrid, ClicksAddMoveResizeAndDelete)
{
    EditorRig rig;
    auto& grid = rig.grid();

    // A click on empty space adds a note floored to the grid, selected; right-click there does nothing.
    click (grid, { cellPoint (grid, 1.4, 38) });
    ASSERT_EQ (rig->getNotes().size(), 1u);
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].start, 1.25);
    EXPECT_EQ (rig->getNotes()[0].key, 38);
    EXPECT_EQ (rig->getNotes()[0].channel, 10);
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].length, 0.125);
    EXPECT_TRUE (rig->getNotes()[0].selected);
    EXPECT_EQ (rig->getUndoDepth(), 1u);

    click (grid, { cellPoint (grid, 3.0, 36) }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (rig->getNotes().size(), 1u);
    EXPECT_EQ (rig->getUndoDepth(), 1u);

    // Press and release on the note without moving: no undo entry, no edit.
    const auto changes = rig.changes.size();
    click (grid, { cellPoint (grid, 1.25, 38) });
    EXPECT_EQ (rig->getUndoDepth(), 1u);
    EXPECT_EQ (rig.changes.size(), changes);

    // A drag moves it by whole grid steps and onto another row.
    const auto from = cellPoint (grid, 1.25, 38);
    const auto to = cellPoint (grid, 2.3, 42);
    click (grid, { from, from.translated (5.0f, 0.0f), to });
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].start, 2.25);
    EXPECT_EQ (rig->getNotes()[0].key, 42);
    EXPECT_EQ (rig->getUndoDepth(), 2u);

    // Dragged left past the start it stops at beat 0.
    click (grid, { cellPoint (grid, 2.25, 42), cellPoint (grid, -0.2, 42) });
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].start, 0.0);

    // Double click and right click delete, each undoable.
    grid.mouseDoubleClick (mouseAt (grid, cellPoint (grid, 0.0, 42)));
    EXPECT_TRUE (rig->getNotes().empty());
    rig->undo();
    click (grid, { cellPoint (grid, 0.0, 42) }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (rig->getNotes().empty());
    rig->undo();
    EXPECT_EQ (rig->getNotes().size(), 1u);

    // The ruler seeks (at 120 BPM beat 8 is 4 s), never before the start, and adds nothing.
    click (grid, { { grid.xOf (8.0), 10.0f } });
    EXPECT_NEAR (rig.engine.getPosition(), 4.0, 1e-3);
    click (grid, { { grid.xOf (-0.2), 10.0f } });
    EXPECT_NEAR (rig.engine.getPosition(), 0.0, 1e-9);
    EXPECT_EQ (rig->getNotes().size(), 1u);
}

TEST (DrumEditorGrid, PianoRollResizeAndDefaultLength)
{
    EditorRig rig ({}, true);
    auto& grid = rig.grid();
    click (grid, { cellPoint (grid, 1.2, 64) });
    ASSERT_EQ (rig->getNotes().size(), 1u);
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].start, 1.0);
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].length, 0.5);
    EXPECT_EQ (rig->getNotes()[0].channel, 1);

    // Grab the right end and pull it one beat further: the end lands on the grid.
    const auto bounds = grid.noteBounds (rig->getNotes()[0]);
    const juce::Point<float> edge (bounds.getRight() - 2.0f, bounds.getCentreY());
    click (grid, { edge, edge.translated ((float) grid.getPixelsPerBeat() * 1.1f, 0.0f) });
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].length, 1.5);
    EXPECT_DOUBLE_EQ (rig->getDefaultLength(), 1.5);

    // The next note takes the new default length; a move changes its pitch by rows.
    click (grid, { cellPoint (grid, 4.0, 60) });
    EXPECT_DOUBLE_EQ (rig->getNotes()[1].length, 1.5);
    click (grid, { cellPoint (grid, 4.1, 60), cellPoint (grid, 4.1, 67) });
    EXPECT_EQ (rig->getNotes()[1].key, 67);
    EXPECT_DOUBLE_EQ (rig->getNotes()[1].start, 4.0);

    rig->setFirstNoteLength (0.25);
    EXPECT_DOUBLE_EQ (rig->getNotes()[0].length, 0.25);
    EXPECT_DOUBLE_EQ (rig->getDefaultLength(), 1.5) << "only a resize by the mouse sets the next note's length";
}

TEST (DrumEditorGrid, BandSelectionAndTheVelocityStrip)
{
    EditorRig rig (groove (1));
    auto& grid = rig.grid();
    const auto total = rig->getNotes().size();

    // A band over the first two beats of the hi-hat row only.
    const auto a = cellPoint (grid, -0.1, 42).translated (0.0f, -4.0f);
    const auto b = cellPoint (grid, 1.9, 42).translated (0.0f, 4.0f);
    click (grid, { a, a.translated (6.0f, 1.0f), b });
    EXPECT_EQ (rig->getStatusText(), juce::String (total) + " notas  |  4 selecionadas");
    EXPECT_EQ (rig->getNotes().size(), total); // selecting adds nothing

    // Shift keeps them while a second band adds the kick at beat 2.
    const auto c = cellPoint (grid, 1.9, 36).translated (0.0f, -4.0f);
    const auto d = cellPoint (grid, 2.2, 36).translated (0.0f, 4.0f);
    click (grid, { c, c.translated (6.0f, 1.0f), d }, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (rig->getStatusText(), juce::String (total) + " notas  |  5 selecionadas");

    // The strip sets the force of the note nearest the mouse, and of the selected ones beside it.
    // Half-way up the strip: 34 / 68 x 127 = 63.5, rounded to 64. At beat 1 the snare comes first
    // and is not selected: it alone takes the force. At beat 0.5 the hi-hat is selected: it and the
    // selected notes within 8 pixels (none) take it.
    const auto halfWay = (float) grid.getHeight() - 34.0f;
    const auto velocityAt = [&] (double beat, int key)
    {
        for (auto& n : rig->getNotes())
            if (std::abs (n.start - beat) < 1e-9 && n.key == key)
                return n.velocity;
        return -1;
    };
    click (grid, { { grid.xOf (1.0) + 1.0f, halfWay } });
    EXPECT_EQ (velocityAt (1.0, 38), 64);
    EXPECT_EQ (velocityAt (1.0, 42), 70);
    EXPECT_EQ (rig->getUndoDepth(), 1u);

    click (grid, { { grid.xOf (0.5) - 2.0f, (float) grid.getHeight() - 1.0f } });
    EXPECT_EQ (velocityAt (0.5, 42), 2);
    EXPECT_EQ (velocityAt (0.0, 42), 70);

    // Too far from any note: nothing changes.
    const auto depth = rig->getUndoDepth();
    click (grid, { { grid.xOf (0.25), halfWay } });
    EXPECT_EQ (velocityAt (0.0, 36), 120);
    EXPECT_EQ (rig->getUndoDepth(), depth + 1); // the press keeps its entry, as a press on the strip does
}

TEST (DrumEditorGrid, ScrollAndZoomLimits)
{
    EditorRig rig (groove (2));
    auto& grid = rig.grid();
    const juce::Point<float> inside (500.0f, 100.0f);

    for (int i = 0; i < 40; ++i)
        wheel (grid, inside, 1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (grid.getPixelsPerBeat(), 600.0);

    for (int i = 0; i < 40; ++i)
        wheel (grid, inside, -1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_DOUBLE_EQ (grid.getPixelsPerBeat(), 8.0);

    // Zooming keeps the beat under the mouse in place.
    for (int i = 0; i < 8; ++i)
        wheel (grid, inside, 1.0f, juce::ModifierKeys::ctrlModifier);
    const auto anchor = grid.beatAt (inside.x);
    wheel (grid, inside, 1.0f, juce::ModifierKeys::ctrlModifier);
    EXPECT_NEAR (grid.beatAt (inside.x), anchor, 1e-6);

    for (int i = 0; i < 20; ++i)
        wheel (grid, inside, 1.0f);
    EXPECT_DOUBLE_EQ (grid.getFirstBeat(), -0.5);

    for (int i = 0; i < 200; ++i)
        wheel (grid, inside, -1.0f);
    const auto right = grid.getFirstBeat();
    EXPECT_GT (right, 0.0);
    EXPECT_LE (right, 120.0 - grid.visibleBeats() + 1.0 + 1e-9); // 60 s at 120 BPM = 120 beats

    // The piano roll scrolls vertically with the plain wheel, sideways with Shift.
    EditorRig piano (melody(), true);
    auto& keys = piano.grid();
    keys.setScrollY (0.0f);
    wheel (keys, inside, -1.0f);
    EXPECT_FLOAT_EQ (keys.getScrollY(), 260.0f);
    const auto before = keys.getFirstBeat();
    wheel (keys, inside, -0.2f, juce::ModifierKeys::shiftModifier);
    EXPECT_GT (keys.getFirstBeat(), before);
    keys.setScrollY (1.0e6f);
    EXPECT_FLOAT_EQ (keys.getScrollY(), 88.0f * 14.0f - keys.noteArea().getHeight());
}

TEST (DrumEditorGrid, Snapshots)
{
    ScopedLookAndFeel lookAndFeel;

    struct Shot
    {
        const char* name;
        bool piano;
        int width, height;
    };
    const Shot shots[] = {
        { "drum-editor-grid", false, 1200, 688 },
        { "drum-editor-grid-small", false, DrumEditor::minimumWidth, DrumEditor::minimumHeight },
        { "drum-editor-piano-roll", true, 1200, 768 },
        { "drum-editor-piano-roll-small", true, DrumEditor::minimumWidth, DrumEditor::minimumHeight },
    };

    for (auto& shot : shots)
    {
        EditorRig rig (shot.piano ? melody() : groove (4), shot.piano);

        // The play head in the first bar, and a band over the second beat selects its notes.
        rig.engine.seek (1.3);
        rig->setSize (shot.width, shot.height);
        auto& grid = rig.grid();
        const auto area = grid.noteArea();
        const juce::Point<float> from (grid.xOf (0.95), area.getY() + 2.0f), to (grid.xOf (1.9), area.getBottom() - 2.0f);
        click (grid, { from, from.translated (6.0f, 6.0f), to });
        ASSERT_TRUE (rig->getStatusText().contains ("selecionada")) << shot.name;
        EXPECT_EQ (rig->getSaveButton().getWidth(), 110) << shot.name; // every control keeps its room
        rig->tick();

        const auto image = snapshot (*rig);
        const auto file = savePng (image, shot.name);
        EXPECT_TRUE (file.existsAsFile()) << shot.name;

        // The grid shows notes: some pixel of the note area has a note's colour.
        const auto noteColour = shot.piano ? juce::Colour (0xff7c5cff) : drums::getDrumColour (36);
        const auto shown = area.toNearestInt() + grid.getPosition();
        int matching = 0;
        for (int y = shown.getY(); y < shown.getBottom(); y += 2)
            for (int x = shown.getX(); x < shown.getRight(); x += 2)
                if (colourDistance (image.getPixelAt (x, y), noteColour) < 60)
                    ++matching;
        EXPECT_GT (matching, 20) << shot.name;
    }
}
