#pragma once

// The beat-grid editor of one part of the loop in use: one row per drum sound against a grid of
// beats. It edits a working copy of the part's hits and commits every finished edit as a whole
// new list through LoopSession::setPartHits (applyEdit is the one road), with its own undo of up
// to 100 steps. The canvas (Grid) draws rows, grid lines, hits and the play-head and turns mouse
// gestures into edits. A change of the loop in use empties the undo and the added rows, so that
// an undo can never write one loop's hits into another.
// Includes: juce_gui_basics, our rhythm records. Threads: message thread.

#include "groovana/rhythm/Rhythm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace groovana
{

class DrumEngine;
class GroovanaProcessor;
class LoopSession;
class Session;

class LoopGridEditor : public juce::Component, public juce::ChangeListener, public juce::Timer
{
public:
    static constexpr int maxUndo = 100;
    static constexpr int namesWidth = 160;
    static constexpr int headerHeight = 26;
    static constexpr int rowHeight = 30;

    /** The canvas: rows, grid lines, hits, play-head, and the mouse gestures. */
    class Grid : public juce::Component
    {
    public:
        explicit Grid (LoopGridEditor& editor);
        ~Grid() override;

        void paint (juce::Graphics& g) override;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

        float xOfBeat (double t) const;
        double beatAtX (float x) const;
        juce::Rectangle<float> hitBounds (int row, double t) const;
        int hitAt (juce::Point<float> p) const;
        int getDragIndex() const noexcept { return dragIndex; }
        /** Forgets a gesture under way: nothing of it is committed. */
        void cancelDrag();

    private:
        LoopGridEditor& editor;
        std::vector<RhythmHit> dragStartHits;
        int dragIndex = -1;
        bool velocityDrag = false;
        bool changed = false;
        double dragOffset = 0.0;
        int dragStartVelocity = 100;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Grid)
    };

    explicit LoopGridEditor (GroovanaProcessor& processor);
    ~LoopGridEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void selectPart (int part);
    void refresh();
    void applyEdit (std::vector<RhythmHit> newHits);
    void undo();
    void alignToGrid();
    void rebuildRows();

    double gridStep() const;
    double partLengthBeats() const;
    bool isEditable() const;
    bool isOnGrid (double t) const;

    int getPart() const noexcept { return part; }
    const std::vector<RhythmHit>& getHits() const noexcept { return hits; }
    std::vector<RhythmHit>& getWorkingHits() noexcept { return hits; }
    const std::vector<int>& getRows() const noexcept { return rows; }
    const std::vector<int>& getAddedRows() const noexcept { return addedRows; }
    size_t getUndoDepth() const noexcept { return undoStack.size(); }
    LoopSession& getLoopSession() noexcept { return loops; }
    DrumEngine& getEngine() noexcept { return engine; }
    Session& getSession() noexcept;
    Grid& getGrid() noexcept { return *grid; }
    juce::ComboBox& getPartBox() noexcept { return partBox; }
    juce::ComboBox& getGridBox() noexcept { return gridBox; }
    juce::ComboBox& getAddSoundBox() noexcept { return addSoundBox; }
    juce::TextButton& getAlignButton() noexcept { return alignButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::Label& getInfoLine() noexcept { return infoLine; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    /** The name the loaded kit gives a pad's sound, else the piece's display name. */
    juce::String soundName (int pad) const;

private:
    GroovanaProcessor& processor;
    DrumEngine& engine;
    LoopSession& loops;
    int part = 0;
    std::vector<RhythmHit> hits;
    std::vector<int> rows;
    std::vector<int> addedRows;
    std::vector<std::vector<RhythmHit>> undoStack;
    juce::Label partHeading, gridHeading, infoLine;
    juce::ComboBox partBox, gridBox, addSoundBox;
    juce::TextButton alignButton, undoButton;
    std::unique_ptr<Grid> grid;
    juce::Viewport viewport;
    std::vector<int> partMap;
    juce::String loopInUse; // the loop the undo and the added rows belong to

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopGridEditor)
};

} // namespace groovana
