/*
    The template editor: the edited song's name and tempo, storing it into the library and the
    question before leaving with unsaved changes. This form carries the edited copy, the flags
    the main component reads and the save and leave paths; track rows, regions and markers join
    it later.

    Includes: the app's widgets and dialogs, trilhora/model. Threads: message thread only.
*/
#pragma once

#include "trilhora/ui/AppContext.h"
#include "trilhora/ui/Screen.h"

namespace tra
{

class SongEditorScreen : public Screen, private juce::Timer
{
public:
    explicit SongEditorScreen (AppContext* context);
    ~SongEditorScreen() override;

    /** Fills every field from the edited song; the title follows the mode. */
    void refreshFromSong();

    /** Validates and stores the edited song; unsavedChanges is clear exactly when it was stored. */
    void saveTemplate (bool automatic);

    /** Stores what can be stored, asks before leaving unsaved work, then calls onLeaveConfirmed. */
    void confirmLeave();

    /** Marks the edited song as changed and restarts the automatic-save countdown. */
    void markChanged();

    std::function<void()> onLeaveConfirmed;

    Song editedSong;
    bool isNewSong = false;
    bool discardOffered = false;
    bool unsavedChanges = false;
    int autoSaveCountdown = -1;  // timer ticks until the automatic save; -1 idle
    juce::TextEditor nameEditor; // "MÚSICA"
    juce::TextEditor bpmEditor;

    static constexpr int autoSaveTicks = 15;
    static constexpr int tickMs = 200;

    juce::String getTitleText() const { return titleLabel.getText(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;

    /** The reason the song cannot be stored now; empty when it can. */
    juce::String validationProblem() const;
    bool store (bool reportProblems);

    AppContext& context;
    juce::Label titleLabel, nameCaption, bpmCaption;
    juce::TextButton saveButton { "Salvar" };
    bool filling = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEditorScreen)
};

} // namespace tra
