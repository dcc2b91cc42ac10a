/*
 * Shows one drum-loop part as beats against sound rows and turns mouse gestures into new hit lists
 * for the LoopSession. refresh copies the part's hits out of the current rhythm and fills the part
 * list, info line and button states from it; rebuildRows then derives the visible rows and the
 * canvas size. Grid keeps no hits of its own beyond a snapshot for a running drag: it reads and
 * changes the editor's list, so the row numbers and hit indices it works with hold only until that
 * list is rebuilt. Times are in beats from the start of the part, and xOfBeat and beatAtX convert
 * them to and from pixels.
 */
#include "groovana/editor/LoopGridEditor.h"
#include "groovana/editor/LayoutSlices.h"

#include "groovana/editor/EditorPalette.h"
#include "groovana/editor/MainComponent.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/engine/Session.h"
#include "groovana/plugin/GroovanaProcessor.h"
#include "groovana/rhythm/LoopSession.h"

#include <cmath>

namespace groovana
{

namespace
{
using E = EditorColours;
constexpr juce::uint32 offGridColour = 0xffff9f43;

juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// A step is measured in beats, where 1.0 is a quarter note, so an eighth is 0.5 and an eighth
// triplet 1/3.
struct GridChoice
{
    const char* text;
    double step;
};

// The position in this table is the combo box index: the constructor's switch, its loop to 5 and
// the 0..4 clamp in gridStep all depend on the order and the number of entries.
const GridChoice gridChoices[] = {
    { "Colcheia (1/8)", 0.5 },
    { "Semicolcheia (1/16)", 0.25 },
    { "Fusa (1/32)", 0.125 },
    { "Tercina de colcheia", 1.0 / 3.0 },
    { "Tercina de semicolcheia", 1.0 / 6.0 },
};

/** Round half away from zero. */
double roundToStep (double t, double step)
{
    // With a step of 0.25, 0.375 is 1.5 steps and becomes 2 steps, that is 0.5.
    return std::round (t / step) * step;
}

} // namespace

//==============================================================================
LoopGridEditor::LoopGridEditor (GroovanaProcessor& p) :
    processor (p), engine (p.getEngine()), loops (p.getLoopSession())
{
    for (auto [label, text] : { std::pair<juce::Label*, const char*> { &partHeading, "PARTE" }, { &gridHeading, "GRADE" } })
    {
        label->setText (text, juce::dontSendNotification);
        label->setFont (editorFont (12.0f, juce::Font::bold));
        label->setColour (juce::Label::textColourId, juce::Colour (E::dimText));
        label->setJustificationType (juce::Justification::centredRight);
    }

    // The box lists only drum-loop parts, so its index is not a part number and has to go through
    // partMap. The range check also covers -1, which means nothing is selected.
    partBox.onChange = [this]
    {
        const int index = partBox.getSelectedItemIndex();
        if (index >= 0 && index < (int) partMap.size())
            selectPart (partMap[(size_t) index]);
    };

    // Ids start at 1 because JUCE keeps 0 for "nothing selected".
    for (int i = 0; i < 5; ++i)
        gridBox.addItem (gridChoices[i].text, i + 1);
    // The session's recording quantize only picks the starting grid: 1, 3 and 4 have entries of
    // their own and any other value falls back to sixteenths. A later choice in the box is not
    // written back to the session here.
    switch (loops.getRecordQuantize())
    {
        case 1:
            gridBox.setSelectedItemIndex (0, juce::dontSendNotification);
            break;
        case 3:
            gridBox.setSelectedItemIndex (3, juce::dontSendNotification);
            break;
        case 4:
            gridBox.setSelectedItemIndex (4, juce::dontSendNotification);
            break;
        default:
            gridBox.setSelectedItemIndex (1, juce::dontSendNotification);
            break;
    }
    // A new step changes which hits count as off the grid, so the info line has to be worked out
    // again along with the drawing.
    gridBox.onChange = [this]
    { refresh(); };

    addSoundBox.setTextWhenNothingSelected ("+ Acrescentar som");
    addSoundBox.onChange = [this]
    {
        // Item ids are pad + 1, so an empty selection (id 0) gives -1 and is dropped by the range
        // test. That test is also what lets rebuildRows index its array with addedRows unchecked.
        const int pad = addSoundBox.getSelectedId() - 1;
        if (pad >= 0 && pad < numPieces && std::find (rows.begin(), rows.end(), pad) == rows.end())
            addedRows.push_back (pad);
        // Rebuilding clears the box, which brings back its prompt text and takes the pad just
        // added out of the choices.
        rebuildRows();
    };

    alignButton.setButtonText (utf8 (u8"Alinhar à grade"));
    alignButton.setTooltip (utf8 (u8"Leva todas as batidas desta parte para o ponto mais próximo da grade"));
    alignButton.onClick = [this]
    { alignToGrid(); };
    undoButton.setButtonText ("Desfazer");
    undoButton.onClick = [this]
    { undo(); };

    infoLine.setFont (editorFont (13.0f));
    infoLine.setColour (juce::Label::textColourId, juce::Colour (E::dimText));

    for (auto* c : std::initializer_list<juce::Component*> { &partHeading, &gridHeading, &partBox, &gridBox, &addSoundBox, &alignButton, &undoButton, &infoLine })
    {
        c->setWantsKeyboardFocus (false);
        addAndMakeVisible (*c);
    }

    // The canvas must exist before refresh and setSize below, since both end in rebuildRows, which
    // uses it. The viewport is told not to delete it; the unique_ptr owns it.
    grid = std::make_unique<Grid> (*this);
    viewport.setViewedComponent (grid.get(), false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);

    loops.addChangeListener (this);
    processor.getSession().addChangeListener (this);
    part = loops.getSelectedPart();
    // Recorded before any change message is handled, so that the first one is not mistaken for a
    // switch to another loop.
    loopInUse = loops.loopFilePath();
    refresh();
    setSize (1040, 560);
    // About 30 repaints a second, for a moving play-head.
    startTimer (33);
}

LoopGridEditor::~LoopGridEditor()
{
    // The timer and both broadcasters are cut off first, so no callback can reach a canvas that is
    // gone. The viewport then lets go of its pointer before the canvas is destroyed.
    stopTimer();
    processor.getSession().removeChangeListener (this);
    loops.removeChangeListener (this);
    viewport.setViewedComponent (nullptr, false);
    grid.reset();
}

Session& LoopGridEditor::getSession() noexcept
{
    return processor.getSession();
}

double LoopGridEditor::gridStep() const
{
    // The clamp turns an index of -1 (no selection) into the first entry, so the step is always a
    // positive number and can be divided by.
    return gridChoices[juce::jlimit (0, 4, gridBox.getSelectedItemIndex())].step;
}

double LoopGridEditor::partLengthBeats() const
{
    const auto& rhythm = loops.getRhythm();
    // Beats per bar times bars, each taken as at least 1: 4 beats and 2 bars give 8.0, and zeros
    // in the rhythm still give 1.0.
    return (double) juce::jmax (rhythm.compasso, 1) * juce::jmax (rhythm.padroes[(size_t) part].compassos, 1);
}

bool LoopGridEditor::isEditable() const
{
    const auto& rhythm = loops.getRhythm();
    return rhythm.name.isNotEmpty() && ! rhythm.isMidiFolder && ! rhythm.externo;
}

bool LoopGridEditor::isOnGrid (double t) const
{
    const double step = gridStep();
    // The tolerance is a hundredth of a beat. On the eighth-triplet grid a hit at 0.33 is 0.0033
    // away from 1/3 and counts as on the grid; on the sixteenth grid 0.35 is 0.1 away from 0.25
    // and does not.
    return std::abs (t - roundToStep (t, step)) < 0.01;
}

juce::String LoopGridEditor::soundName (int pad) const
{
    auto kit = processor.getSession().getCurrentKit();
    return kit != nullptr ? kit->piece (pad).label : pieceDisplayName (pad);
}

//==============================================================================
void LoopGridEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Another loop in use (the panel's chooser, the phone remote): the undo and the added rows
    // belong to the old one, and a drag under way must not land in the new one.
    if (loops.loopFilePath() != loopInUse)
    {
        loopInUse = loops.loopFilePath();
        undoStack.clear();
        addedRows.clear();
        grid->cancelDrag();
    }

    // refresh overwrites the working hits, which would throw away the hit being dragged, so it is
    // held back during a gesture. After a loop switch cancelDrag has already reset the index and
    // the refresh goes ahead.
    if (grid->getDragIndex() < 0)
        refresh();
}

void LoopGridEditor::timerCallback()
{
    // Redrawing is skipped only when the engine is stopped and its current part is not the one
    // shown.
    if (engine.playState.load() == DrumEngine::stateStopped && engine.currentPart.load() != part)
        return;
    grid->repaint();
}

void LoopGridEditor::selectPart (int newPart)
{
    if (newPart != part)
    {
        part = newPart;
        // Undo entries carry no part number and undo writes to the current part, so they must not
        // outlive a change of part.
        undoStack.clear();
        addedRows.clear();
    }
    refresh();
}

// Pulls everything shown from the rhythm again. The combo boxes are changed without notification,
// because a callback from partBox would lead through selectPart back into this method.
void LoopGridEditor::refresh()
{
    const auto& rhythm = loops.getRhythm();
    const bool editable = isEditable();

    partMap.clear();
    partBox.clear (juce::dontSendNotification);
    for (int p = 0; p < LoopParts::count; ++p)
    {
        if (! isDrumLoopPart (p))
            continue;

        const auto& rp = rhythm.padroes[(size_t) p];
        // A part counts as empty only if it has no hit list and also no single note, which a
        // negative nota marks.
        const bool empty = rp.notas.empty() && rp.nota < 0;
        const auto text = partDisplayName (p, false) + "   (" + juce::String (rp.compassos) + (rp.compassos == 1 ? " compasso" : " compassos") + (empty ? ", vazia)" : ")");
        partMap.push_back (p);
        // The size after the push serves as the id, so ids run from 1 and match partMap index + 1.
        partBox.addItem (text, (int) partMap.size());
    }

    const auto it = std::find (partMap.begin(), partMap.end(), part);
    if (it == partMap.end())
    {
        // A part that is not in the list is replaced by the first one that is. This relies on at
        // least one part passing isDrumLoopPart.
        part = partMap.front();
        partBox.setSelectedItemIndex (0, juce::dontSendNotification);
    }
    else
    {
        partBox.setSelectedItemIndex ((int) (it - partMap.begin()), juce::dontSendNotification);
    }

    // A loop that cannot be edited yields an empty working list, so the canvas shows no hits for
    // it.
    hits = editable ? rhythm.padroes[(size_t) part].notas : std::vector<RhythmHit>();

    for (auto* c : std::initializer_list<juce::Component*> { &partBox, &gridBox, &addSoundBox, &alignButton, &viewport })
        c->setEnabled (editable);
    undoButton.setEnabled (editable && ! undoStack.empty());

    int offGrid = 0;
    for (const auto& h : hits)
        offGrid += isOnGrid (h.t) ? 0 : 1;

    juce::String info;
    if (editable)
    {
        info << (int) hits.size() << " batida(s)";
        if (offGrid > 0)
            info << statusSeparator() << offGrid << " fora da grade (em laranja)";
        info << utf8 (u8"  \u00b7  clique: pôr  \u00b7  arrastar: mover (Alt: livre)  \u00b7  duplo clique ou botão direito: apagar"
                      u8"  \u00b7  roda do mouse ou Shift + arrastar: força");
    }
    else
    {
        info = rhythm.isMidiFolder ? utf8 (u8"Loops MIDI (.mid) são editados no programa em que foram feitos.")
                                   : utf8 (u8"Nenhum loop aberto: crie um em Novo... na aba Loop.");
    }
    infoLine.setText (info, juce::dontSendNotification);
    infoLine.setColour (juce::Label::textColourId, juce::Colour (editable && offGrid > 0 ? offGridColour : E::dimText));

    // Has to come after hits is replaced, because the rows are derived from it.
    rebuildRows();

    // There is no parent window yet when the constructor calls this, hence the null test; once
    // hosted in a dialog, the title follows the loop and the part.
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->setName (utf8 (u8"Editar batidas  \u00b7  ") + rhythm.name + statusSeparator() + partDisplayName (part, false));
}

void LoopGridEditor::rebuildRows()
{
    // A row exists for each pad that has a hit or was added by hand. Hits with an invalid pad get
    // no row, and both painting and hitAt pass over hits without one.
    std::array<bool, numPieces> used {};
    for (const auto& h : hits)
        if (isValidPad (h.pad))
            used[(size_t) h.pad] = true;
    for (const int pad : addedRows)
        used[(size_t) pad] = true;

    // Rows run in ascending pad order, so adding a sound can shift the rows below it; a row number
    // must not be kept across a rebuild.
    rows.clear();
    for (int pad = 0; pad < numPieces; ++pad)
        if (used[(size_t) pad])
            rows.push_back (pad);

    // Only pads that have a sound: a loaded kit's soundless pads keep a label ("Vazio" on the
    // tiles) but a row for them would play nothing.
    auto kit = processor.getSession().getCurrentKit();
    addSoundBox.clear (juce::dontSendNotification);
    for (int group = 0; group < 3; ++group)
    {
        addSoundBox.addSectionHeading (MainComponent::sectionName (group));
        for (const int pad : piecesInGroup (group))
        {
            const auto name = soundName (pad);
            if (! used[(size_t) pad] && name.isNotEmpty() && (kit == nullptr || kit->hasLayers (pad)))
                addSoundBox.addItem (name, pad + 1);
        }
    }

    // At least three rows of height are kept, so the empty-part message has room. The extra 34 is
    // the 26 pixel header plus 8 below: five rows give 5 * 30 + 34 = 184.
    grid->setSize (juce::jmax (viewport.getMaximumVisibleWidth(), 200),
                   juce::jmax ((int) rows.size(), 3) * rowHeight + 34);
    grid->repaint();
}

//==============================================================================
void LoopGridEditor::applyEdit (std::vector<RhythmHit> newHits)
{
    // Saves the list as it stands now, so a caller must not have changed hits beforehand; those
    // that edit in place put the old list back first. At the limit the oldest step is dropped.
    undoStack.push_back (hits);
    if (undoStack.size() > (size_t) maxUndo)
        undoStack.erase (undoStack.begin());

    // The local copy must be taken before newHits is moved from in the next statement.
    hits = newHits;
    loops.setPartHits (part, std::move (newHits));
    undoButton.setEnabled (true);
}

void LoopGridEditor::undo()
{
    if (undoStack.empty())
        return;

    // The list being replaced is not kept anywhere, so an undone edit cannot be redone.
    hits = undoStack.back();
    undoStack.pop_back();
    loops.setPartHits (part, hits);
    undoButton.setEnabled (! undoStack.empty());
}

void LoopGridEditor::alignToGrid()
{
    const double step = gridStep(), length = partLengthBeats();
    std::vector<RhythmHit> aligned;

    for (const auto& h : hits)
    {
        double t = roundToStep (h.t, step);
        // A hit rounded up to the end of the part belongs to the start of the next pass. With a
        // length of 4 and a step of 0.25, 3.9 rounds to 4.0 and wraps to 0.
        if (t >= length - 0.000001)
            t -= length;

        // Two hits of one pad may land on the same point and are merged, keeping the stronger. At
        // length 4, hits at 0.02 with force 90 and 3.95 with force 110 become one hit at 0 with
        // force 110. The small tolerance absorbs rounding in triplet steps.
        const auto same = std::find_if (aligned.begin(), aligned.end(), [&] (const RhythmHit& a)
                                        { return a.pad == h.pad && std::abs (a.t - t) < 0.000001; });
        if (same != aligned.end())
            same->v = juce::jmax (same->v, h.v);
        else
            aligned.push_back ({ t, h.pad, h.v });
    }

    applyEdit (std::move (aligned));
}

//==============================================================================
void LoopGridEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (E::background));
}

void LoopGridEditor::resized()
{
    auto area = getLocalBounds().reduced (12, 10);

    auto top = area.removeFromTop (juce::jmin (32, area.getHeight()));
    // Each call cuts its strip off what is left of the bar, so the order here is the layout: undo
    // and align from the right edge, the rest from the left.
    undoButton.setBounds (takeRight (top, 100));
    takeRight (top, 8);
    alignButton.setBounds (takeRight (top, 150));
    partHeading.setBounds (takeLeft (top, 50));
    takeLeft (top, 8);
    partBox.setBounds (takeLeft (top, 260));
    takeLeft (top, 20);
    gridHeading.setBounds (takeLeft (top, 50));
    takeLeft (top, 8);
    gridBox.setBounds (takeLeft (top, 210));
    takeLeft (top, 20);
    addSoundBox.setBounds (takeLeft (top, 220));

    infoLine.setBounds (area.removeFromBottom (juce::jmin (24, area.getHeight())));
    area.removeFromTop (juce::jmin (8, area.getHeight()));
    area.removeFromBottom (juce::jmin (4, area.getHeight()));
    viewport.setBounds (area);

    // The canvas width follows the viewport, so it has to be set again once the viewport has its
    // new bounds.
    rebuildRows();
}

//==============================================================================
LoopGridEditor::Grid::Grid (LoopGridEditor& owner) :
    editor (owner) {}
LoopGridEditor::Grid::~Grid() = default;

float LoopGridEditor::Grid::xOfBeat (double t) const
{
    // 168 is the 160 pixel names column plus an 8 pixel margin on the right. On a canvas 1000
    // wide, 832 pixels hold the beats; with a length of 4, beat 1 lies at 160 + 208 = 368.
    const double w = juce::jmax (getWidth() - 168, 1);
    const double length = juce::jmax (editor.partLengthBeats(), 0.000001);
    return (float) (namesWidth + t / length * w);
}

double LoopGridEditor::Grid::beatAtX (float x) const
{
    const double w = juce::jmax (getWidth() - 168, 1);
    const double length = juce::jmax (editor.partLengthBeats(), 0.000001);
    // The inverse of xOfBeat, held within the part: a point over the names gives 0 and one in the
    // right margin gives the full length, so the result can equal the length itself.
    return juce::jlimit (0.0, length, ((double) x - namesWidth) / w * length);
}

juce::Rectangle<float> LoopGridEditor::Grid::hitBounds (int row, double t) const
{
    const double w = juce::jmax (getWidth() - 168, 1);
    const double length = juce::jmax (editor.partLengthBeats(), 0.000001);
    // A box takes 85% of a grid step, between 6 and 40 pixels. With 832 pixels for 8 beats and a
    // step of 0.25, a step is 26 pixels and the box 22.1. Its left edge, not its middle, marks the
    // time, and it sits 4 pixels inside the row at top and bottom.
    const float k = (float) juce::jlimit (6.0, 40.0, 0.85 * (editor.gridStep() / length * w));
    return { xOfBeat (t), (float) (30 + rowHeight * row), k, 22.0f };
}

int LoopGridEditor::Grid::hitAt (juce::Point<float> p) const
{
    const auto& hits = editor.getHits();
    const auto& rows = editor.getRows();

    // Searched from the end because later hits are painted over earlier ones, so the one on top is
    // found first.
    for (int i = (int) hits.size(); --i >= 0;)
    {
        const auto row = std::find (rows.begin(), rows.end(), hits[(size_t) i].pad);
        if (row == rows.end())
            continue;
        // Two extra pixels on each side make narrow boxes easier to catch.
        if (hitBounds ((int) (row - rows.begin()), hits[(size_t) i].t).expanded (2.0f).contains (p))
            return i;
    }
    return -1;
}

void LoopGridEditor::Grid::cancelDrag()
{
    // Puts back the list from before the gesture. With the index at -1, the drag and release
    // events that still arrive do nothing.
    if (dragIndex >= 0 && changed)
        editor.getWorkingHits() = dragStartHits;
    dragIndex = -1;
    changed = false;
}

void LoopGridEditor::Grid::paint (juce::Graphics& g)
{
    const auto kit = editor.getSession().getCurrentKit(); // held for the whole paint
    juce::ignoreUnused (kit);
    const auto& rows = editor.getRows();
    const auto& hits = editor.getHits();
    const double step = editor.gridStep(), length = editor.partLengthBeats();
    const int beatsPerBar = juce::jmax (1, editor.getLoopSession().getRhythm().compasso);

    g.fillAll (juce::Colour (E::background));

    for (size_t r = 0; r < rows.size(); ++r)
    {
        const int y = headerHeight + rowHeight * (int) r;
        const int pad = rows[r];
        g.setColour (juce::Colour (r % 2 == 0 ? 0xff1a1d23 : 0xff22252b));
        g.fillRect (0, y, getWidth(), rowHeight);
        g.setColour (juce::Colour (pieceTable[(size_t) pad].colour));
        g.fillEllipse (8.0f, (float) (36 + rowHeight * (int) r), 10.0f, 10.0f);
        g.setColour (juce::Colour (E::text));
        g.setFont (editorFont (13.0f, juce::Font::bold));
        g.drawText (editor.soundName (pad), 26, y, 126, rowHeight, juce::Justification::centredLeft, true);
    }

    // Rounded, not truncated, since a quotient such as 4 / (1/3) may fall just short of 12. The
    // loop includes the last index to draw the closing line.
    const int lines = (int) std::lround (length / step);
    for (int i = 0; i <= lines; ++i)
    {
        const double b = i * step;
        float width = 1.0f;
        juce::Colour colour (0x802e343e);
        // The small addition keeps a position that falls just under a bar line from leaving a
        // remainder of nearly a whole bar. Bar lines are widest, whole beats come next and the
        // remaining steps are faintest.
        if (std::fmod (b + 0.000001, (double) beatsPerBar) < 0.001)
        {
            width = 2.0f;
            colour = juce::Colour (E::dimText);
        }
        else if (std::abs (b - std::round (b)) < 0.001)
        {
            colour = juce::Colour (0xff50555e);
        }
        g.setColour (colour);
        g.fillRect (xOfBeat (b) - width / 2.0f, (float) headerHeight, width, (float) (getHeight() - headerHeight));
    }

    g.setFont (editorFont (11.0f));
    for (int k = 0; k < (int) std::lround (length); ++k)
    {
        // In 4 beats per bar, k = 4 is labelled "2" and k = 5 is labelled "2.2".
        const int bar = k / beatsPerBar, beat = k % beatsPerBar;
        g.setColour (juce::Colour (beat == 0 ? E::text : E::dimText));
        g.drawText (beat == 0 ? juce::String (bar + 1) : juce::String (bar + 1) + "." + juce::String (beat + 1),
                    juce::Rectangle<int> ((int) xOfBeat (k) + 3, 0, 60, headerHeight),
                    juce::Justification::centredLeft,
                    false);
    }
    g.setColour (juce::Colour (E::dimText));
    g.drawText ("SONS", 8, 0, 160, headerHeight, juce::Justification::centredLeft, false);

    for (size_t i = 0; i < hits.size(); ++i)
    {
        const auto& h = hits[i];
        const auto row = std::find (rows.begin(), rows.end(), h.pad);
        if (row == rows.end())
            continue;

        const auto box = hitBounds ((int) (row - rows.begin()), h.t);
        // Force shows twice: in the opacity, from 0.3 up to 1.0 at 127, and in the length of the
        // thin bar near the bottom of the box.
        g.setColour (juce::Colour (pieceTable[(size_t) h.pad].colour).withAlpha (0.3f + 0.7f * (float) h.v / 127.0f));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (juce::Colour (0xb2ffffff));
        g.fillRect (box.getX() + 1.0f, box.getY() + 19.0f, (box.getWidth() - 2.0f) * (float) h.v / 127.0f, 2.0f);

        const bool dragged = (int) i == dragIndex;
        if (! editor.isOnGrid (h.t) || dragged)
        {
            // The dragged hit keeps the text colour even when it is off the grid, so it stays
            // distinguishable from the orange ones.
            g.setColour (juce::Colour (dragged ? E::text : offGridColour));
            g.drawRoundedRectangle (box, 3.0f, 2.0f);
        }
    }

    auto& engine = editor.getEngine();
    // The position belongs to the part the engine is playing, so it is drawn only when that is the
    // part on show.
    if (engine.playState.load() == DrumEngine::statePlaying && engine.currentPart.load() == editor.getPart())
    {
        g.setColour (juce::Colour (E::accent));
        g.fillRect (xOfBeat (engine.beatPosition.load()) - 1.0f, 0.0f, 2.0f, (float) getHeight());
    }

    if (hits.empty())
    {
        g.setColour (juce::Colour (E::dimText));
        g.setFont (editorFont (15.0f));
        g.drawText (utf8 (u8"Nenhuma batida nesta parte: escolha um som em \"+ Acrescentar som\" e clique na grade."),
                    0,
                    headerHeight,
                    getWidth(),
                    getHeight() - headerHeight,
                    juce::Justification::centred,
                    true);
    }
}

void LoopGridEditor::Grid::mouseDown (const juce::MouseEvent& e)
{
    const auto& rows = editor.getRows();
    // floor matters above the first row: y = 10 gives -0.53 and so row -1, where a plain cast
    // would give row 0.
    const int row = (int) std::floor ((e.position.y - (float) headerHeight) / (float) rowHeight);
    const bool rowExists = e.position.y >= (float) headerHeight && row >= 0 && row < (int) rows.size();

    if (e.position.x < (float) namesWidth)
    {
        // A click on a name plays the sound and starts no gesture.
        if (rowExists)
            editor.getEngine().triggerPadFromUi (rows[(size_t) row], 110, 1.0f);
        return;
    }

    const int hit = hitAt (e.position);

    // Deletion is committed at once and returns before any drag state is set, so the release that
    // follows has nothing to commit.
    if (e.mods.isRightButtonDown())
    {
        if (hit >= 0)
        {
            auto without = editor.getHits();
            without.erase (without.begin() + hit);
            editor.applyEdit (std::move (without));
        }
        return;
    }

    // Taken before the working list is touched; mouseUp and cancelDrag both restore from it.
    dragStartHits = editor.getHits();
    changed = false;

    if (hit < 0)
    {
        if (! rowExists)
            return;

        const double step = editor.gridStep(), length = editor.partLengthBeats();
        const double at = beatAtX (e.position.x);
        // A new hit goes to the start of the cell clicked, not to the nearest line: with a step of
        // 0.25, 1.3 gives 1.25. The upper limit matters at the right edge, where beatAtX returns
        // the full length: at 4 beats the hit goes to 3.75.
        const double t = juce::jlimit (0.0, juce::jmax (0.0, length - step), std::floor (at / step + 0.000001) * step);
        const int pad = rows[(size_t) row];
        auto& hits = editor.getWorkingHits();
        // Added to the working list only, so that placing it and dragging it on in one gesture
        // make a single undo step. Setting changed below lets a plain click commit as well.
        hits.push_back ({ t, pad, 100 });
        dragIndex = (int) hits.size() - 1;
        velocityDrag = false;
        dragOffset = at - t;
        changed = true;
        editor.getEngine().triggerPadFromUi (pad, 100, 1.0f);
    }
    else
    {
        const auto& h = editor.getHits()[(size_t) hit];
        dragIndex = hit;
        // Shift is read once, at the press, and fixes the kind of drag. Alt is read on each move
        // and can be pressed or let go midway.
        velocityDrag = e.mods.isShiftDown();
        // Remembers where inside the box it was grabbed, so the hit does not jump to the pointer
        // when the drag begins.
        dragOffset = beatAtX (e.position.x) - h.t;
        dragStartVelocity = h.v;
    }
    repaint();
}

void LoopGridEditor::Grid::mouseDrag (const juce::MouseEvent& e)
{
    auto& hits = editor.getWorkingHits();
    if (dragIndex < 0 || dragIndex >= (int) hits.size())
        return;

    auto& h = hits[(size_t) dragIndex];
    if (velocityDrag)
    {
        const int dy = juce::roundToInt ((float) e.getDistanceFromDragStartY());
        // Worked out from the starting force and the total distance, so rounding does not build
        // up. Moving up 20 pixels adds 16, from 100 to 116. The floor of 1 means a drag never
        // brings a hit to zero.
        h.v = juce::jlimit (1, 127, dragStartVelocity - juce::roundToInt (dy * 0.8));
    }
    else
    {
        double t = beatAtX (e.position.x) - dragOffset;
        if (! e.mods.isAltDown())
            t = roundToStep (t, editor.gridStep());
        // Keeps the hit inside the part. With a length of 4, a drag that snaps to 4.0 is stored as
        // 3.999, which isOnGrid still accepts.
        h.t = juce::jmin (juce::jmax (t, 0.0), editor.partLengthBeats() - 0.001);
    }
    changed = true;
    repaint();
}

void LoopGridEditor::Grid::mouseUp (const juce::MouseEvent&)
{
    if (dragIndex >= 0 && changed)
    {
        auto edited = editor.getWorkingHits();
        // applyEdit saves whatever is in hits as the undo step, so the edited list is copied out
        // first and the old one put back. The drag index is cleared before the commit so that a
        // change message is not held back as if the drag were still running.
        editor.getWorkingHits() = dragStartHits; // the undo keeps the list from before the gesture
        dragIndex = -1;
        changed = false;
        editor.applyEdit (std::move (edited));
    }
    dragIndex = -1;
    repaint();
}

void LoopGridEditor::Grid::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Right presses have already deleted in mouseDown; going on here could remove another hit
    // lying underneath.
    if (e.mods.isRightButtonDown())
        return;

    // JUCE calls this after the second release, so mouseUp has finished its gesture and the index
    // refers to the committed list.
    const int hit = hitAt (e.position);
    if (hit < 0)
        return;

    auto without = editor.getHits();
    without.erase (without.begin() + hit);
    editor.applyEdit (std::move (without));
}

void LoopGridEditor::Grid::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const int hit = hitAt (e.position);
    if (hit < 0)
    {
        // Away from a hit the event goes on to the parent, so the viewport can scroll.
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }

    auto edited = editor.getHits();
    auto& h = edited[(size_t) hit];
    // Only the sign of the wheel movement counts, not its size: above zero adds 6, anything else
    // takes 6 away. The result stays within 1 to 127, so 124 goes up to 127.
    h.v = juce::jlimit (1, 127, h.v + (wheel.deltaY > 0.0f ? 6 : -6));
    // Each wheel event over a hit is a commit and an undo step of its own.
    editor.applyEdit (std::move (edited));
}

} // namespace groovana
