/*
    The MIDI note editor of an instrument track: a drum grid (fixed drum rows) or an 88-key piano
    roll, with add, move, resize, delete, velocity, band selection, quantize, 200 steps of undo and
    redo, a transport row and auditions on the hosted instrument. Every edit is handed to the
    caller at once (so the instrument plays it); "Salvar" hands the notes over to be stored.

    Includes: the UI kit and the audio engine's drum events; no other studio header, so the
    editor stands alone. Threads: message thread only; auditions go to the host's MIDI queue.
*/
#pragma once

#include "trilhora/audio/DrumEvents.h"
#include "trilhora/ui/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tra
{

class AudioEngine;

class DrumEditor : public juce::Component, private juce::Timer
{
public:
    using Note = drums::Note;
    using Events = std::vector<drums::Event>;

    static constexpr int undoLimit = 200;
    static constexpr int timerIntervalMs = 33;
    static constexpr int auditionVelocity = 100;

    /** The smallest size at which every control of the rows keeps its width (for the window
        that holds the editor). */
    static constexpr int minimumWidth = 1064;
    static constexpr int minimumHeight = 560;

    DrumEditor (AudioEngine& engine, const Events& events, double bpm, int beatsPerBar, double offsetSeconds, double lengthSeconds, std::function<void (const Events&)> onNotesChanged, std::function<void (const Events&, const juce::String&)> onSave, std::function<void (bool)> onClose, bool pianoRoll, const juce::String& trackName);

    /** Sends the note-off of every audition still sounding; calls no callback. */
    ~DrumEditor() override;

    class Grid;

    //==============================================================================
    void notesChanged (bool edited);
    void addNote (double beat, int note);
    void deleteSelected();
    void changeVelocity (int delta);
    void quantize (double strength);
    void selectAll();
    /** Marks selected exactly the notes the test accepts (the others unselected). */
    void selectWhere (const std::function<bool (const Note&)>& accept);
    void undo();
    void redo();
    void pushUndo();
    void saveChanges();
    void requestClose();

    /** Sounds (or stops) one note on the hosted instrument; with on and offAfterMs > 0 the
        note-off follows after that time (or when the editor goes, whichever comes first). */
    void auditionNote (int note, bool on, int offAfterMs);

    double snapBeat (double beat) const;
    double currentBeat() const;
    double endBeat() const;
    void goToBeat (double beat);
    void stepBar (int direction);
    const std::vector<int>& rowNotes() const;

    /** "C4" for 60: sharps, octave note / 12 - 1. */
    static juce::String midiNoteName (int note);

    /** "12 notas  |  3 selecionadas", "1 nota  |  1 selecionada", "0 notas". */
    static juce::String counterText (const std::vector<Note>& notes);

    /** "Compasso 3.2   |   1:05.3"; "Compasso -   |   ..." before beat 0. */
    static juce::String positionText (double seconds, double beat, int beatsPerBar);

    /** The text of the "Salvar" description: "Editou a bateria: 12 notas". */
    juce::String saveDescription() const;

    //==============================================================================
    const std::vector<Note>& getNotes() const noexcept { return notes; }
    Events getEvents() const { return drums::appendNoteOns (otherEvents, notes); }
    bool hasUnsavedChanges() const noexcept { return modified; }
    bool isPianoRoll() const noexcept { return pianoRoll; }
    double getGridStep() const noexcept { return gridStep; }

    /** The step of the grid choice with that item id (1..7, clamped). */
    static double gridStepForId (int id) noexcept;
    void setGridStep (double beats);

    /** Sets the length of the first note, undoably. Unlike a resize by the mouse it leaves the
        length of the next added note alone. */
    void setFirstNoteLength (double beats);

    double getDefaultLength() const noexcept { return defaultLength; }
    double getBpm() const noexcept { return bpm; }
    int getBeatsPerBar() const noexcept { return beatsPerBar; }
    size_t getUndoDepth() const noexcept { return undoStack.size(); }
    size_t getRedoDepth() const noexcept { return redoStack.size(); }
    int countSoundingAuditions() const noexcept { return (int) pendingOffs.size(); }

    Grid& getGrid() noexcept { return *grid; }
    juce::String getStatusText() const { return statusLabel.getText(); }
    juce::String getPositionText() const { return positionLabel.getText(); }
    juce::String getTitleText() const { return titleLabel.getText(); }
    juce::String getHelpText() const { return helpLabel.getText(); }
    juce::Button& getUndoButton() noexcept { return undoButton; }
    juce::Button& getRedoButton() noexcept { return redoButton; }
    juce::Button& getSaveButton() noexcept { return saveButton; }
    bool showsPauseButton() const noexcept { return pauseButton.isVisible(); }
    juce::Button& getQuantizeButton() noexcept { return quantizeButton; }
    juce::ComboBox& getGridCombo() noexcept { return gridCombo; }
    juce::ComboBox& getStrengthCombo() noexcept { return strengthCombo; }

    /** Runs one tick of the 33 ms timer now (play head, play button, position text). */
    void tick() { timerCallback(); }

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    friend class Grid;

    void timerCallback() override;
    void togglePlay();
    void stopAndRewind();
    void sendAudition (int note, int channel, bool on);
    void sendPendingOff (int id);
    int auditionChannel() const;
    void scrollToShow (double beat);

    AudioEngine& engine;
    bool pianoRoll;
    juce::String trackName;
    double defaultLength = 0.5;
    double bpm;
    double offsetSeconds;
    double lengthSeconds;
    int beatsPerBar;
    std::vector<Note> notes;
    Events otherEvents;
    std::vector<std::vector<Note>> undoStack, redoStack;
    double gridStep = 0.25;
    bool modified = false;

    std::function<void (const Events&)> onNotesChanged;
    std::function<void (const Events&, const juce::String&)> onSave;
    std::function<void (bool)> onClose;

    juce::Label titleLabel, helpLabel, statusLabel, positionLabel;
    IconButton homeButton, previousButton, playButton, pauseButton, stopButton, nextButton, endButton;
    juce::ComboBox gridCombo, strengthCombo;
    juce::TextButton quantizeButton { "Quantizar (Q)" }, softerButton, louderButton, deleteButton { "Apagar" },
        undoButton { "Desfazer" }, redoButton { "Refazer" }, saveButton { "Salvar" }, closeButton { "Fechar" };
    std::unique_ptr<Grid> grid;
    bool shownPlaying = false;

    // Timed auditions still sounding: id -> note and channel.
    std::map<int, std::pair<int, int>> pendingOffs;
    int nextAuditionId = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumEditor)
};

//==============================================================================
/** The note area: ruler, row names or keyboard, notes, velocity strip and play head. */
class DrumEditor::Grid : public juce::Component
{
public:
    static constexpr int columnWidth = 140;
    static constexpr int rulerHeight = 24;
    static constexpr int stripHeight = 74;
    static constexpr double minPixelsPerBeat = 8.0;
    static constexpr double maxPixelsPerBeat = 600.0;

    enum class DragMode
    {
        none,
        rulerSeek,
        velocity,
        move,
        resize,
        keyboard,
        band
    };

    explicit Grid (DrumEditor& owner);
    ~Grid() override;

    void rebuildRows();
    const std::vector<int>& getRows() const noexcept { return rows; }
    bool hasRowFor (int note) const;

    float rowHeight() const;
    juce::Rectangle<float> noteArea() const;
    int stripTop() const;
    int rowAt (float y) const;
    double beatAt (float x) const;
    float xOf (double beat) const;
    juce::Rectangle<float> noteBounds (const Note& note) const;
    int noteAt (juce::Point<float> p) const;
    bool isOnRightEdge (const Note& note, float x) const;
    double visibleBeats() const;
    void clampScroll();

    double getFirstBeat() const noexcept { return firstBeat; }
    void setFirstBeat (double beat)
    {
        firstBeat = beat;
        clampScroll();
        repaint();
    }
    double getPixelsPerBeat() const noexcept { return pixelsPerBeat; }
    float getScrollY() const noexcept { return scrollY; }
    void setScrollY (float y)
    {
        scrollY = y;
        clampScroll();
        repaint();
    }
    DragMode getDragMode() const noexcept { return dragMode; }
    int getKeyboardNote() const noexcept { return keyboardNote; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    friend class DrumEditor;

    juce::Colour colourOf (const Note& note) const;
    void setVelocityAt (juce::Point<float> p);
    void paintRows (juce::Graphics& g, juce::Rectangle<float> area);
    void paintLines (juce::Graphics& g, juce::Rectangle<float> area);

    DrumEditor& editor;
    std::vector<int> rows;
    double firstBeat = -0.25;
    double pixelsPerBeat = 60.0;
    float scrollY = 0.0f;
    DragMode dragMode = DragMode::none;

    struct Origin
    {
        double start;
        int note;
        double length;
    };
    std::vector<Origin> origins;
    int grabbed = -1;
    double pressBeat = 0.0;
    int pressRow = 0;
    juce::Point<float> pressPoint;
    bool changed = false;
    bool bandGrew = false;
    juce::Rectangle<float> band;
    int keyboardNote = -1;
    std::vector<bool> selectedAtPress;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Grid)
};

} // namespace tra
