// The beat-grid editor and its canvas: parts offered, the off-grid count and alignment, the undo
// of 100 steps, mouse gestures synthesised on the canvas, and a loop switch while it is open.
#include "EditorTestSupport.h"
#include "groovana/engine-data/WavFixtures.h"

#include "groovana/editor/GroovanaLookAndFeel.h"
#include "groovana/editor/LoopGridEditor.h"
#include "groovana/rhythm/RhythmFile.h"

using namespace groovana;
using namespace groovana::test;

namespace
{
juce::String u (const char* text)
{
    return juce::String::fromUTF8 (text);
}

const int bumbo = pieceIndexForId ("bumbo");
const int caixa = pieceIndexForId ("caixa");

// Positions of the entries in the editor's grid box. They have to follow the order of that box.
enum GridIndex
{
    eighths = 0,
    sixteenths = 1
};

// Each test starts with a new loop, Rock/Grade, and its first part selected. Edits go in through
// the editor or its canvas and are checked in the session's rhythm.
struct GroovanaLoopGrid : public EditorFixture
{
    GroovanaLoopGrid()
    {
        // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE (loops().createLoop ("Rock", "Grade"));
        loops().selectPart (0);
    }

    ~GroovanaLoopGrid() override
    {
        // The editor stays null in a test that never calls open().
        if (editor != nullptr)
            editor->setLookAndFeel (nullptr);
    }

    LoopSession& loops() { return processor->getLoopSession(); }

    // Stores the hits first and then builds the editor, so they are there from the start and add
    // no undo step. The returned reference is valid until the next open() or the end of the test.
    LoopGridEditor& open (std::vector<RhythmHit> hits, int grid = sixteenths)
    {
        loops().setPartHits (0, std::move (hits));
        editor = std::make_unique<LoopGridEditor> (*processor);
        editor->setLookAndFeel (&lookAndFeel);
        // The notification is synchronous, so the new grid is in force before any messages are
        // pumped.
        editor->getGridBox().setSelectedItemIndex (grid, juce::sendNotificationSync);
        tra::test::pumpFor (20);
        return *editor;
    }

    // Reads the session's first part and not the editor's own list, so it shows what was really
    // committed. It stays on part 0 even when the editor shows another.
    const std::vector<RhythmHit>& partHits() { return loops().getRhythm().padroes[0].notas; }

    /** A mouse event on the canvas at a point, pressed at another. */
    juce::MouseEvent event (juce::Point<float> at, juce::ModifierKeys mods, juce::Point<float> downAt, int clicks = 1)
    {
        auto& grid = editor->getGrid();
        // The canvas is both the event's component and its originator, so points are in canvas
        // coordinates. The last argument marks the event as dragged once it has left the point of
        // the press.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &grid, &grid, juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), clicks, at != downAt);
    }

    // Sends the press alone. Actions that commit on release need a mouseUp of their own.
    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        editor->getGrid().mouseDown (event (at, mods, at));
    }

    void dragTo (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = {})
    {
        auto& grid = editor->getGrid();
        // The left button is held for the press and the drag and is gone at the release, while
        // Shift or Alt stays down throughout.
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        grid.mouseDown (event (from, down, from));
        grid.mouseDrag (event (to, down, from));
        grid.mouseUp (event (to, mods, from));
        tra::test::pumpFor (10);
    }

    /** The centre of the hit at beat t on row r. */
    juce::Point<float> hitCentre (int row, double t) { return editor->getGrid().hitBounds (row, t).getCentre(); }
    // A point 15 pixels below the top of the row, for clicks that do not aim at a hit.
    float rowY (int row) { return (float) (LoopGridEditor::headerHeight + LoopGridEditor::rowHeight * row + 15); }

    GroovanaLookAndFeel lookAndFeel;
    std::unique_ptr<LoopGridEditor> editor;
};
} // namespace

//==============================================================================
TEST_F (GroovanaLoopGrid, MidiLoopFoldersOpenDisabled)
{
    const auto folder = home.audioFolder().getChildFile ("Loops/Forro/Baiao");
    folder.createDirectory();
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (10, 36), 100.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    {
        // The stream lives in its own block so that the file is flushed and closed before the loop
        // is loaded.
        juce::FileOutputStream out (folder.getChildFile ("Levada 1.mid"));
        ASSERT_TRUE (midi.writeTo (out));
    }
    loops().loadLoop ("Forro/Baiao");
    ASSERT_TRUE (loops().getRhythm().isMidiFolder);

    // Built here and not through open(), which would first write hits into the loop.
    LoopGridEditor grid (*processor);
    EXPECT_EQ (grid.getInfoLine().getText(), u (u8"Loops MIDI (.mid) são editados no programa em que foram feitos."));
    EXPECT_EQ (grid.getInfoLine().findColour (juce::Label::textColourId).getARGB(), 0xff8a93a0u);
    EXPECT_TRUE (grid.getHits().empty());
    EXPECT_FALSE (grid.getPartBox().isEnabled());
    EXPECT_FALSE (grid.getAlignButton().isEnabled());
}

TEST_F (GroovanaLoopGrid, PartsOfferedAreTheDrumLoopsEight)
{
    auto& grid = open ({ { 0.0, bumbo, 100 } });
    // These changes come after the editor was opened, so the part list has to refresh itself with
    // the new bar count.
    loops().setPartBars (1, 2);
    loops().setPartHits (1, { { 0.0, bumbo, 100 } });
    tra::test::pumpFor (20);

    juce::StringArray items;
    for (int i = 0; i < grid.getPartBox().getNumItems(); ++i)
        items.add (grid.getPartBox().getItemText (i));
    // The session has more parts than the eight offered here; the loop below makes sure that
    // Levada E and Virada 4 stay out.
    EXPECT_EQ (items.size(), 8);
    EXPECT_EQ (items[0], "Levada A   (1 compasso)");
    EXPECT_EQ (items[1], "Levada B   (2 compassos)");
    EXPECT_EQ (items[4], "Virada 1   (1 compasso, vazia)");
    EXPECT_EQ (items[7], "Final   (1 compasso, vazia)");
    for (const auto& item : items)
        EXPECT_FALSE (item.startsWith ("Levada E") || item.startsWith ("Virada 4")) << item;

    // Each hit is given as beat, pad and velocity. This pattern only makes the saved picture worth
    // looking at.
    grid.applyEdit ({ { 0.0, bumbo, 120 }, { 1.5, bumbo, 60 }, { 1.0, caixa, 100 }, { 3.0, caixa, 100 } });
    tra::test::pumpFor (20);
    savePng (snapshot (grid), "groovana-loop-grid-editor");
}

TEST_F (GroovanaLoopGrid, OffGridHitsAreCountedAndAligned)
{
    // The eighth grid has steps of 0.5 beat. 0.3 / 0.5 is 0.6, which rounds to step 1, so aligning
    // moves the hit to 0.5; on sixteenths it would go to 0.25.
    auto& grid = open ({ { 0.3, caixa, 90 } }, eighths);
    EXPECT_TRUE (grid.getInfoLine().getText().startsWith (u (u8"1 batida(s)  \u00b7  1 fora da grade (em laranja)")));
    EXPECT_EQ (grid.getInfoLine().findColour (juce::Label::textColourId).getARGB(), 0xffff9f43u);

    grid.getAlignButton().triggerClick();
    tra::test::pumpFor (20);
    ASSERT_EQ (partHits().size(), 1u);
    EXPECT_DOUBLE_EQ (partHits()[0].t, 0.5);
    EXPECT_EQ (grid.getInfoLine().findColour (juce::Label::textColourId).getARGB(), 0xff8a93a0u);
    EXPECT_FALSE (grid.getInfoLine().getText().contains ("fora da grade"));
}

TEST_F (GroovanaLoopGrid, AligningWrapsAtThePartsEndAndMergesKeepingTheStrongerHit)
{
    // On steps of 0.25, 3.9 is 15.6 steps and rounds to 16, beat 4.0. That is the end of the
    // one-bar part, so the hit wraps to 0.0. There the bumbo's 110 replaces its 60, while the
    // caixa is another pad and keeps its own hit.
    auto& grid = open ({ { 0.0, bumbo, 60 }, { 3.9, bumbo, 110 }, { 3.9, caixa, 50 } }, sixteenths);
    grid.alignToGrid();
    tra::test::pumpFor (20);

    ASSERT_EQ (partHits().size(), 2u);
    EXPECT_DOUBLE_EQ (partHits()[0].t, 0.0);
    EXPECT_EQ (partHits()[0].pad, bumbo);
    EXPECT_EQ (partHits()[0].v, 110);
    EXPECT_EQ (partHits()[1].pad, caixa);
    EXPECT_DOUBLE_EQ (partHits()[1].t, 0.0);
}

TEST_F (GroovanaLoopGrid, UndoKeepsTheLastHundredEdits)
{
    auto& grid = open ({});
    EXPECT_FALSE (grid.getUndoButton().isEnabled());

    // Each edit stores the list from before it. The 101st pushes out the oldest entry, the empty
    // list, so a hundred undos lead back to velocity 1 and not to an empty part.
    for (int i = 1; i <= 101; ++i)
        grid.applyEdit ({ { 0.0, bumbo, i } });
    EXPECT_EQ (grid.getUndoDepth(), 100u);

    for (int i = 0; i < 100; ++i)
        grid.undo();
    EXPECT_FALSE (grid.getUndoButton().isEnabled());
    ASSERT_EQ (partHits().size(), 1u);
    EXPECT_EQ (partHits()[0].v, 1); // the list from before edit 2: edit 1's
    // Undoing with nothing left must leave the hits alone.
    grid.undo();
    EXPECT_EQ (partHits()[0].v, 1);
}

TEST_F (GroovanaLoopGrid, AddedRowsAndAnotherPart)
{
    auto& grid = open ({ { 0.0, bumbo, 100 } });
    ASSERT_EQ (grid.getRows(), std::vector<int> { bumbo });

    // Item ids are the pad index plus one, because JUCE's ComboBox reserves id 0 for "nothing
    // selected".
    grid.getAddSoundBox().setSelectedId (caixa + 1, juce::sendNotificationSync);
    EXPECT_EQ (grid.getRows(), (std::vector<int> { bumbo, caixa }));
    for (int i = 0; i < grid.getAddSoundBox().getNumItems(); ++i)
        EXPECT_NE (grid.getAddSoundBox().getItemId (i), caixa + 1);
    // The box goes back to no selection after each choice, so it works like a menu of sounds still
    // to add.
    EXPECT_EQ (grid.getAddSoundBox().getSelectedId(), 0);

    // Makes one undo step, so the zero depth below shows that changing the part cleared it. The
    // caixa's row has no hits and disappears as well.
    grid.applyEdit ({ { 1.0, bumbo, 100 } });
    grid.getPartBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (grid.getPart(), 1);
    EXPECT_TRUE (grid.getAddedRows().empty());
    EXPECT_EQ (grid.getUndoDepth(), 0u);
}

TEST_F (GroovanaLoopGrid, SoundsToAddAreThePadsThatHaveASound)
{
    // A percussion category of three files: its other nine pads (and the twelve effect pads,
    // with no effects folder) have no sound, though their tiles read "Vazio".
    auto& session = processor->getSession();
    const auto category = home.audioFolder().getChildFile ("Percussao/Baque");
    for (const auto* name : { "01 Alfaia.wav", "02 Agbe.wav", "03 Gongue.wav" })
        ASSERT_TRUE (writeShortWav (category.getChildFile (name)));
    session.rescanFolders();
    const auto& categories = session.getCategories();
    // The category is looked up by name, so the test does not depend on its position in the list.
    for (int i = 0; i < (int) categories.size(); ++i)
        if (categories[(size_t) i].name == "Baque")
            session.selectPercussionCategory (i);
    // Loading runs in the background. Both conditions are needed: the new category must be the
    // current one and its sounds must have finished loading.
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return session.getCurrentSelection().categoryName == "Baque" && ! session.isLoading(); }));
    waitForKit (*processor);

    auto& grid = open ({ { 0.0, bumbo, 100 } });
    auto kit = session.getCurrentKit();
    ASSERT_NE (kit, nullptr);
    // The fourth percussion pad has a label, "Vazio", but no sound, so the label cannot tell which
    // pads to offer. hasLayers is the test used below.
    ASSERT_EQ (kit->piece (piecesInGroup (PieceGroup::percussion)[3]).label, "Vazio");

    juce::StringArray offered, percussion;
    auto& box = grid.getAddSoundBox();
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        const int pad = box.getItemId (i) - 1;
        offered.add (box.getItemText (i));
        EXPECT_TRUE (kit->hasLayers (pad)) << box.getItemText (i) << " has no sound";
        if (groupOfPad (pad) == PieceGroup::percussion)
            percussion.add (box.getItemText (i));
    }
    // The number at the start of each file name and the extension are left out of the caption.
    EXPECT_EQ (percussion, (juce::StringArray { "Alfaia", "Agbe", "Gongue" }));
    EXPECT_FALSE (offered.contains ("Vazio"));
    // All the kit's pieces except the bumbo, which already has a row, plus the three percussion
    // sounds.
    EXPECT_EQ (offered.size(), numKitPieces - 1 + 3) << offered.joinIntoString (", "); // the kit but the bumbo's row
}

//==============================================================================
TEST_F (GroovanaLoopGrid, CanvasClicksPlaceOnTheGridAndNamesOnlyPlay)
{
    auto& grid = open ({ { 0.0, bumbo, 100 } }, sixteenths);
    auto& canvas = grid.getGrid();

    // The very end of the row places the last step, never the part's end.
    press ({ (float) canvas.getWidth() - 9.0f, rowY (0) });
    // The press alone is not the whole gesture; the release completes it before the hits and the
    // undo depth are checked.
    canvas.mouseUp (event ({ (float) canvas.getWidth() - 9.0f, rowY (0) }, {}, { (float) canvas.getWidth() - 9.0f, rowY (0) }));
    tra::test::pumpFor (10);
    ASSERT_EQ (partHits().size(), 2u);
    EXPECT_DOUBLE_EQ (partHits()[1].t, 3.75);
    EXPECT_EQ (grid.getUndoDepth(), 1u);

    // A click on a name plays the sound and changes nothing.
    auto& channel = processor->getEngine().pads[(size_t) bumbo];
    // The counter is read first, so the check does not depend on earlier triggers.
    const int before = channel.triggerCount.load();
    press ({ 40.0f, rowY (0) });
    EXPECT_EQ (channel.triggerCount.load(), before + 1);
    // A preview plays at a fixed velocity of 110, not at the 100 of the hit in that row.
    EXPECT_FLOAT_EQ (channel.lastVelocity.load(), 110.0f / 127.0f);
    EXPECT_EQ (partHits().size(), 2u);
    EXPECT_EQ (grid.getUndoDepth(), 1u);

    // A right click on empty space does nothing; on a hit it deletes it in one undo step.
    press ({ canvas.xOfBeat (2.0) + 3.0f, rowY (0) }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (partHits().size(), 2u);
    press (hitCentre (0, 0.0), juce::ModifierKeys::rightButtonModifier);
    tra::test::pumpFor (10);
    ASSERT_EQ (partHits().size(), 1u);
    EXPECT_DOUBLE_EQ (partHits()[0].t, 3.75);
    grid.undo();
    EXPECT_EQ (partHits().size(), 2u);
}

TEST_F (GroovanaLoopGrid, CanvasDragsMoveFreelyWithAltAndChangeTheVelocityWithShift)
{
    auto& grid = open ({ { 1.0, caixa, 100 } }, sixteenths);
    auto& canvas = grid.getGrid();
    // The beat width is taken from the canvas, so the drags below are measured in beats whatever
    // its size.
    const float beatWidth = canvas.xOfBeat (1.0) - canvas.xOfBeat (0.0);

    // Shift-drag 200 px up: 127; down: 1.
    auto at = hitCentre (0, 1.0);
    dragTo (at, at.translated (0.0f, -200.0f), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (partHits()[0].v, 127);
    dragTo (at, at.translated (0.0f, 200.0f), juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (partHits()[0].v, 1);
    EXPECT_DOUBLE_EQ (partHits()[0].t, 1.0);

    // Alt-drag leaves it off the grid, outlined orange and counted.
    dragTo (at, at.translated (beatWidth * 0.37f, 0.0f), juce::ModifierKeys::altModifier);
    const double t = partHits()[0].t;
    EXPECT_FALSE (grid.isOnGrid (t)) << t;
    EXPECT_TRUE (grid.getInfoLine().getText().contains ("1 fora da grade"));
    const auto image = snapshot (canvas);
    const auto box = canvas.hitBounds (0, t);
    // The middle of the box's top edge, where the outline is drawn.
    EXPECT_EQ (image.getPixelAt ((int) box.getCentreX(), (int) box.getY()).getARGB(), 0xffff9f43u);
    savePng (image, "groovana-loop-grid");

    // A plain drag snaps to the grid.
    dragTo (hitCentre (0, t), hitCentre (0, t).translated (beatWidth * 0.5f, 0.0f));
    EXPECT_TRUE (grid.isOnGrid (partHits()[0].t)) << partHits()[0].t;
    // Two Shift-drags, the Alt-drag and the plain one.
    EXPECT_EQ (grid.getUndoDepth(), 4u); // one step per gesture
}

TEST_F (GroovanaLoopGrid, ALoopSwitchEmptiesTheUndoAndAbandonsADrag)
{
    auto& grid = open ({ { 0.0, caixa, 100 } });
    grid.applyEdit ({ { 0.0, caixa, 100 }, { 1.0, caixa, 100 } });
    ASSERT_EQ (grid.getUndoDepth(), 1u);
    // Grade is saved with both hits, because it is loaded again at the end and must still have
    // them.
    loops().saveLoop();

    ASSERT_TRUE (loops().createLoop ("Rock", "Outro"));
    loops().setPartHits (0, { { 2.0, bumbo, 80 } });
    loops().saveLoop();
    const auto other = loops().currentLoopPath();
    tra::test::pumpFor (20);
    const auto before = other.loadFileAsString();

    EXPECT_EQ (grid.getUndoDepth(), 0u);
    // The undo is tried through the button and through the method. Either could otherwise write
    // Grade's old hits into Outro, which is now in use.
    grid.getUndoButton().triggerClick();
    grid.undo();
    tra::test::pumpFor (1500); // past the automatic save
    // The file is compared as text, so even an unwanted save with changed content would show.
    EXPECT_EQ (other.loadFileAsString(), before);
    ASSERT_EQ (partHits().size(), 1u);
    EXPECT_EQ (partHits()[0].pad, bumbo);

    // A drag under way when the loop changes commits nothing.
    auto& canvas = grid.getGrid();
    const auto at = hitCentre (0, 2.0);
    const auto down = juce::ModifierKeys::leftButtonModifier;
    // Press and drag without a release, so that the gesture is still open when the loop is
    // switched.
    canvas.mouseDown (event (at, down, at));
    canvas.mouseDrag (event (at.translated (60.0f, 0.0f), down, at));
    loops().loadLoop ("Rock/Grade.ritmo");
    tra::test::pumpFor (20);
    // The late release belongs to a hit of the previous loop. It must neither change Outro's file
    // nor move or add a hit in Grade.
    canvas.mouseUp (event (at.translated (60.0f, 0.0f), {}, at));
    tra::test::pumpFor (1500);
    EXPECT_EQ (other.loadFileAsString(), before);
    EXPECT_EQ (loops().getRhythm().name, "Grade");
    EXPECT_EQ (partHits().size(), 2u);
}
