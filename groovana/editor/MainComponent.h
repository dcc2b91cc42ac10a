#pragma once

// The drum machine's one window, in a VST3 host and in the standalone program alike: header with
// the kit chooser, folders, presets and master level; the instrument row with the Loop tab; the
// pad grid of the current section with the pad editor, or the loop panel; the status bar.
// It observes the Session through change messages and the engine through a 16 ms timer that
// polls its atomics; requests go to the engine through its lock-free queues, never a lock.
// Includes: juce_gui_basics, juce_audio_processors, our engine, plug-in and editor folders.
// Threads: message thread.

#include "common/platform/QueuedWindowEvents.h"
#include "groovana/editor/GroovanaLookAndFeel.h"
#include "groovana/editor/LevelMeter.h"
#include "groovana/editor/LoopPanel.h"
#include "groovana/editor/PadComponent.h"
#include "groovana/editor/PadEditor.h"
#include "groovana/engine/AudioFolder.h"
#include "groovana/engine/DrumPieces.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace groovana
{

class DrumEngine;
class GroovanaProcessor;
class LoopSession;
class Session;

/** A MIDI note as "38 (D1)": number, blank, sharp name and octave (60 is C3); "128 ()" outside 0..127. */
juce::String midiNoteLabel (int note);

/** The pad grid: n tiles in rows of at most five, in cells as square as the area allows. The
    bounds of the tiles in section order; empty when n is 0. */
std::vector<juce::Rectangle<int>> padGridCells (int n, juce::Rectangle<int> area);

/** The separator of the status texts: two spaces, a middle dot, two spaces. */
juce::String statusSeparator();

class MainComponent : public juce::AudioProcessorEditor, public juce::Timer, public juce::ChangeListener
{
public:
    static constexpr int defaultWidth = 1240;
    static constexpr int defaultHeight = 780;
    static constexpr int minWidth = 1100;
    static constexpr int minHeight = 700;
    static constexpr int maxWidth = 4000;
    static constexpr int maxHeight = 3000;
    static constexpr int timerIntervalMs = 16;
    static constexpr int pollEveryTicks = 30;
    static constexpr int previewVelocity = 110;
    static constexpr int headerHeight = 64;
    static constexpr int secondRowHeight = 46;
    static constexpr int statusHeight = 30;
    static constexpr int padEditorHeight = 250;

    explicit MainComponent (GroovanaProcessor& processor);
    ~MainComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Applies the section and the Loop tab to the children. */
    void showSection();
    /** Brings header, pads and status in line with the Session. */
    void refreshFromSession();
    /** Plays a pad as if hit at velocity 110. */
    void previewPad (int pad);

    //==============================================================================
    // Status bar, hi-hat caption and MIDI output.
    void refreshAudioStatus();
    void refreshMidiStatus();
    void refreshPhoneButton();
    void refreshHiHatButton();
    void routeMidiOutput();
    /** Shown with "Versão nova <versão>: baixar" while the last answer named a newer version. */
    void refreshUpdateButton();

    //==============================================================================
    // Header actions.
    void selectKitFromBox();
    void selectCategoryFromBox();
    void refreshAudioFolder();
    void setMasterFromSlider();
    void openInstrumentMenu();
    /** The instrument menu's answer: 0 dismissed, 1..3 the section + 1. */
    void handleInstrumentMenu (int result);
    juce::PopupMenu buildFoldersMenu() const;
    void openFoldersMenu();
    /** The folders menu's answer, with the kit folder of when the menu opened. */
    void handleFoldersMenu (int result, const juce::String& kitFolder);
    void audioFolderChosen (const juce::File& folder);
    void presetsFolderChosen (const juce::File& folder);
    void openEffectsFolder();
    void openPreset();
    void presetChosen (const juce::File& file);
    void savePreset();
    /** What the save chooser gave: ".groovana" is forced, asking before it replaces a preset. */
    void presetSaveChosen (const juce::File& chosen);
    void writePresetTo (const juce::File& target);
    static juce::File presetTargetFor (const juce::File& chosen);
    /** The file the save chooser proposes: the preset's name, or "Meu preset", with ".groovana". */
    juce::File proposedPresetFile() const;
    void openAudioMidiSettings();
    void openHiHatWindow();
    void openPhoneRemoteWindow();
    juce::Component* getPhoneWindow() const noexcept { return phoneWindow.getComponent(); }

    //==============================================================================
    // Pad selection and sample lists.
    void selectPad (int pad);
    void stepSample (int delta);
    void chooseSample (int index);
    void chooseSampleFolder (int index);
    void chooseSampleFile();
    /** What the sample file chooser gave for a pad (an empty file when it was cancelled). */
    void sampleFileChosen (int pad, const juce::File& file);
    void assignSampleToPad (int pad, const juce::File& file);
    void clearPadSample();
    void refreshPadNames();
    void updateEmptySectionNotice();
    /** Refills a combo from folder entries and selects currentName; an unchanged list keeps its items. */
    static void syncListCombo (juce::ComboBox& box, juce::StringArray& cachedNames, const std::vector<FolderEntry>& entries, const juce::String& currentName);

    //==============================================================================
    // MIDI learn of the selected pad's note and choke note.
    void learnNoteSwitched (bool on);
    void learnChokeSwitched (bool on);
    bool isLearningNote() const noexcept { return learnNote; }
    bool isLearningChoke() const noexcept { return learnChoke; }

    //==============================================================================
    // For the program's tests and the standalone shell.
    bool isStandaloneProgram() const;
    bool isLoopTabShown() const noexcept { return loopTab; }
    void setLoopTabShown (bool shown);
    int getSelectedPad() const noexcept { return selectedPad; }
    PadComponent& getPad (int pad) { return *pads[(size_t) pad]; }
    PadEditor& getPadEditor() noexcept { return padEditor; }
    LoopPanel& getLoopPanel() noexcept { return loopPanel; }
    LevelMeter& getLevelMeter() noexcept { return levelMeter; }
    juce::ComboBox& getKitBox() noexcept { return kitBox; }
    juce::ComboBox& getCategoryBox() noexcept { return categoryBox; }
    juce::Slider& getMasterSlider() noexcept { return masterSlider; }
    juce::Label& getEmptyLabel() noexcept { return emptyLabel; }
    juce::Label& getLastNoteLabel() noexcept { return lastNoteLabel; }
    juce::Label& getAudioStatusLabel() noexcept { return audioStatusLabel; }
    juce::Label& getMidiStatusLabel() noexcept { return midiStatusLabel; }
    juce::Label& getPresetNameLabel() noexcept { return presetNameLabel; }
    juce::TextButton& getInstrumentButton() noexcept { return instrumentButton; }
    juce::TextButton& getLoopButton() noexcept { return loopButton; }
    juce::TextButton& getAudioMidiButton() noexcept { return audioMidiButton; }
    juce::TextButton& getHiHatButton() noexcept { return hiHatButton; }
    juce::TextButton& getEffectsButton() noexcept { return effectsButton; }
    juce::TextButton& getPhoneButton() noexcept { return phoneButton; }
    juce::TextButton& getUpdateButton() noexcept { return updateButton; }
    int getShowSectionCount() const noexcept { return showSectionCount; }
    const juce::StringArray& getSampleFolders() const noexcept { return sampleFolders; }
    const juce::StringArray& getSampleFiles() const noexcept { return sampleFiles; }
    juce::FileChooser* getFileChooser() const noexcept { return fileChooser.get(); }
    juce::Component* getHiHatWindow() const noexcept { return hiHatWindow.getComponent(); }
    int getNumAudioMidiWindows() const;
    const std::shared_ptr<GroovanaLookAndFeel>& getSharedLookAndFeel() const noexcept { return lookAndFeel; }

    /** Editor windows alive in this process. */
    static int getNumLiveEditors() noexcept { return liveEditors.load(); }

    /** "Bateria", "Percussão", "Efeitos"; empty for any other number. */
    static juce::String sectionName (int section);

private:
    void layoutHeader (juce::Rectangle<int> row);
    void layoutStatusBar (juce::Rectangle<int> bar);
    void layoutSecondRow (juce::Rectangle<int> row);
    void layoutPads (juce::Rectangle<int> area);
    /** The height of the band the empty-section notice takes above the pads: its lines and a margin. */
    static int noticeHeight (const juce::Label& notice);
    void pollFolders();
    void completeLearn (int note);
    void launchChooser (const juce::String& title, const juce::File& start, const juce::String& patterns, int flags, std::function<void (const juce::File&)> onResult);
    void showSessionMessage (const juce::String& message);
    void previewDecodedSample();
    juce::File padSampleFolder (int pad) const;
    juce::String currentSampleOf (int pad) const;
    std::vector<int> sectionPads() const;

    static std::atomic<int> liveEditors;

    GroovanaProcessor& processor;
    DrumEngine& engine;
    Session& session;
    LoopSession& loopSession;
    std::shared_ptr<GroovanaLookAndFeel> lookAndFeel;

    juce::TooltipWindow tooltipWindow { this };
    juce::Label kitLabel, masterLabel, midiStatusLabel, audioStatusLabel, lastNoteLabel;
    juce::ComboBox kitBox;
    juce::TextButton refreshButton, foldersButton, openPresetButton, savePresetButton, audioMidiButton;
    juce::Slider masterSlider;
    LevelMeter levelMeter;
    juce::Label instrumentLabel;
    juce::TextButton instrumentButton, loopButton;
    LoopPanel loopPanel;
    bool loopTab = false;
    juce::TextButton hiHatButton;
    juce::Label categoryLabel;
    juce::ComboBox categoryBox;
    juce::TextButton effectsButton;
    juce::int64 effectsFolderTime = 0;
    juce::Label emptyLabel, presetLabel, presetNameLabel;
    juce::Component::SafePointer<juce::Component> hiHatWindow;
    std::array<std::unique_ptr<PadComponent>, numPieces> pads;
    PadEditor padEditor;
    juce::TextButton updateButton, phoneButton;
    juce::Component::SafePointer<juce::Component> phoneWindow;

    juce::StringArray kitNames, categoryNames;
    juce::StringArray sampleFolders, sampleFiles;
    juce::int64 categoryFolderTime = 0;
    juce::String watchedFolder;
    juce::int64 watchedFolderTime = 0;
    int tickCounter = 0;
    int hiHatCaptionState = -1;
    int cachedSection = -1;
    int selectedPad = 0;
    bool learnNote = false, learnChoke = false;
    int learnStartCount = 0;
    int cachedNoteCount = -1;
    std::unique_ptr<juce::FileChooser> fileChooser;

    int showSectionCount = 0;
    juce::Array<juce::Component::SafePointer<juce::Component>> audioMidiWindows; // may outlive nothing of the holder
    int pendingSamplePad = -1;                                                   // a sample chosen for this pad is being decoded: it plays once ready
    juce::String pendingSamplePath;

    // In a host that drives the plug-in's events, its window's own events (the exposure of the
    // whole window once the host shows it) can wait in Xlib's queue unseen: handled from here.
    common::QueuedWindowEventsWatch queuedWindowEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

} // namespace groovana
