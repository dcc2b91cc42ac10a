#pragma once

// The Loop tab of the editor: the loop chooser by style, tempo, meter, metronome and play filter;
// the big part buttons that show what plays, comes next or records; MIDI learn of controller
// buttons for the parts, Stop and the tempo steps; the recording row (or, for a loop that drives
// an external instrument, its note, channel and fill timing); the loop's per-pad volumes; and a
// status line with the bar marks. It owns no loop data: it works on the LoopSession and the
// engine and rebuilds itself on their change messages, polling the engine every 33 ms.
// Includes: juce_gui_basics, our engine, rhythm and plug-in folders. Threads: message thread.

#include "groovana/rhythm/LoopSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace groovana
{

class DrumEngine;
class GroovanaProcessor;
class Session;

/** One part button of the loop panel (slot 0..12 the parts, 13 Stop); acts on press. */
class LoopButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int stopSlot = 13;
    static constexpr int blinkMs = 250;

    explicit LoopButton (int slot);

    std::function<void()> onClick, onRightClick;

    void setLabels (const juce::String& label, const juce::String& subLabel);
    void setState (bool hasContent, bool playing, bool blinking, bool selected, bool recording, const juce::String& stateText);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    int getSlot() const noexcept { return slot; }
    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getSubLabel() const noexcept { return subLabel; }
    const juce::String& getStateText() const noexcept { return stateText; }
    bool isPlaying() const noexcept { return playing; }
    bool isBlinking() const noexcept { return blinking; }
    bool isSelected() const noexcept { return selected; }
    bool isRecording() const noexcept { return recording; }
    bool hasContent() const noexcept { return content; }
    /** What the bottom line shows: the state text, or "vazio" for an empty part. */
    juce::String bottomLine() const;

private:
    const int slot;
    juce::String label, subLabel, stateText;
    bool content = false, playing = false, blinking = false, selected = false, recording = false;
    int blinkPhase = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopButton)
};

class LoopPanel : public juce::Component, public juce::Timer, public juce::ChangeListener
{
public:
    static constexpr int timerIntervalMs = 33;
    static constexpr int numSlots = 14;
    static constexpr int firstPlaceholderId = 100000;

    explicit LoopPanel (GroovanaProcessor& processor);
    ~LoopPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void rebuild();
    void openGridEditor (int part);
    void refreshVolumes();
    void refreshVolumeNames();

    /** "toque o controle..." while learning the slot, "MIDI 36 (C1)", "MIDI CC 20" or empty. */
    juce::String assignmentText (int slot) const;
    /** The status line's text (without drawing). */
    juce::String statusText() const;
    bool isRecordingOrArmed() const;

    //==============================================================================
    // Menus: built by these, answered by the handle functions (the tests answer directly).
    juce::PopupMenu buildPartMenu (int slot) const;
    void showPartMenu (int slot);
    void handlePartMenu (int slot, int result);
    juce::PopupMenu buildTempoButtonsMenu() const;
    void showTempoButtonsMenu();
    void handleTempoButtonsMenu (int result);

    //==============================================================================
    // The recording row.
    void recordClicked();
    void undoClicked();
    /** Asks whether to empty the selected part; answerDelete gives the answer. */
    void deleteClicked();
    /** The answer to the delete question about a part of a loop (its id when it was asked). */
    void answerDelete (bool confirmed, int part, const juce::String& loopId);
    std::function<void (int part, const juce::String& loopId)> onDeleteQuestion; // the tests' stand-in for the box

    //==============================================================================
    // The loop library dialogs and the export. Each show function opens its dialog; the answer
    // functions do what the dialog's buttons do (the tests answer directly). An answer acts only
    // on the loop the dialog named: the chooser or the phone remote may have loaded another.
    void showNewLoopDialog();
    void answerNewLoop (const juce::String& category, const juce::String& typedName, bool external);
    void showEditLoopDialog();
    void answerEditLoop (const juce::String& loopId, const juce::String& category, const juce::String& typedName);
    void confirmDeleteLoop();
    void answerDeleteLoop (const juce::String& loopId);
    void showExportDialog();
    /** The export dialog's answer: part -1 for all parts with hits, format 0 WAV + MIDI, 1 WAV, 2 MIDI;
        quality 0 48 kHz 24 bits, 1 44.1 kHz 24 bits, 2 44.1 kHz 16 bits. Opens the folder chooser. */
    void exportChosen (const juce::String& loopId, int part, int format, int quality);
    /** What the folder chooser gave; exports into a folder named after the loop and the tempo. */
    void exportIntoFolder (const juce::String& loopId, int part, int format, int quality, const juce::File& folder);
    /** The export dialog's "partes" items for the loop in use. */
    juce::StringArray exportPartChoices() const;
    juce::FileChooser* getFolderChooser() const noexcept { return folderChooser.get(); }

    //==============================================================================
    // For the tests.
    LoopButton& getButton (int slot) { return *buttons[(size_t) slot]; }
    juce::ComboBox& getLoopChooser() noexcept { return loopChooser; }
    juce::ComboBox& getMeterBox() noexcept { return meterBox; }
    juce::ComboBox& getPlayFilterBox() noexcept { return playFilterBox; }
    juce::ComboBox& getLengthBox() noexcept { return lengthBox; }
    juce::ComboBox& getGridBox() noexcept { return gridBox; }
    juce::ComboBox& getNoteBox() noexcept { return noteBox; }
    juce::ComboBox& getChannelBox() noexcept { return channelBox; }
    juce::ComboBox& getFillBox() noexcept { return fillBox; }
    juce::Slider& getTempoSlider() noexcept { return tempoSlider; }
    juce::Label& getInfoLabel() noexcept { return infoLabel; }
    juce::Label& getHintLabel() noexcept { return hintLabel; }
    juce::Label& getPartLabel() noexcept { return selectedPartLabel; }
    juce::TextButton& getRecordButton() noexcept { return recordButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextButton& getTempoMidiButton() noexcept { return tempoMidiButton; }
    juce::TextButton& getEditBeatsButton() noexcept { return editBeatsButton; }
    juce::TextButton& getExportButton() noexcept { return exportButton; }
    juce::ToggleButton& getFollowToggle() noexcept { return followToggle; }
    juce::Label& getSectionLabel (const juce::String& text);
    const std::vector<int>& getGrooveSlots() const noexcept { return grooveSlots; }
    const std::vector<int>& getFillSlots() const noexcept { return fillSlots; }
    const std::vector<int>& getUsedPads() const noexcept { return usedPads; }
    juce::Slider& getPadSlider (int index) { return *padSliders[(size_t) index]; }
    juce::Label& getPadLabel (int index) { return *padLabels[(size_t) index]; }
    juce::Slider& getMetronomeSlider() noexcept { return metronomeSlider; }
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }
    int getLearnSlot() const noexcept { return learnSlot; }
    int getNoteLearnPart() const noexcept { return noteLearnPart; }
    int getNumChooserRebuilds() const noexcept { return chooserRebuilds; }
    juce::Component* getGridWindow() const noexcept { return gridWindow.getComponent(); }

    /** Text of a volume slider: one decimal, "+" above 0, " dB". */
    static juce::String volumeText (double dB);
    /** The tempo typed into the box: its leading number, or the current tempo when there is none. */
    static double tempoFromText (const juce::String& text, double current);

private:
    bool isStandaloneProgram() const;
    bool isLoaded() const;
    bool partHasContent (int part) const;
    void startButtonLearn (int slot);
    void detectLearn();
    void refreshButtons();
    void refreshRecordRow();
    void refreshTempoMidiButton();
    void layoutBottomRow (juce::Rectangle<int> row);
    void layoutVolumes (juce::Rectangle<int> block);
    void styleSection (juce::Label& label, const juce::String& text, bool rightAligned);

    GroovanaProcessor& processor;
    DrumEngine& engine;
    LoopSession& loops;
    Session& session;

    juce::Label ritmoLabel, tempoLabel, compassoLabel;
    juce::ComboBox loopChooser, meterBox;
    juce::TextButton newButton, editButton, reloadButton, tempoMidiButton;
    std::vector<LoopEntry> catalogue;
    std::vector<int> grooveSlots, fillSlots;
    juce::Label infoLabel;
    juce::Slider tempoSlider;
    juce::ToggleButton followToggle, metronomeToggle;
    juce::Label groovesLabel, fillsLabel;
    juce::TextButton editBeatsButton, exportButton;
    juce::Label playFilterLabel;
    juce::ComboBox playFilterBox;
    juce::Component::SafePointer<juce::DialogWindow> gridWindow;
    std::unique_ptr<juce::FileChooser> folderChooser;
    std::array<std::unique_ptr<LoopButton>, numSlots> buttons;

    juce::TextButton recordButton, undoButton, deleteButton;
    juce::Label selectedPartLabel, lengthLabel, gridLabel, noteLabel, channelLabel, fillLabel;
    juce::ComboBox lengthBox, gridBox, noteBox, channelBox, fillBox;
    int noteLearnPart = -1, noteLearnBaseline = 0;

    juce::Label volumesLabel, hintLabel;
    std::vector<std::unique_ptr<juce::Slider>> padSliders;
    std::vector<std::unique_ptr<juce::Label>> padLabels;
    std::vector<int> usedPads;
    juce::Label metronomeLabel;
    juce::Slider metronomeSlider;

    juce::Rectangle<int> statusArea;
    juce::StringArray catalogueKey;
    int learnSlot = -1, noteBaseline = 0, controllerBaseline = 0;
    int chooserRebuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopPanel)
};

} // namespace groovana
