#pragma once

// The editor of the selected pad, below the pad grid: five knobs (level, pan, tuning, decay,
// dynamics), the MIDI note with learn, the choke note with its own learn, mute, solo and play,
// and the pad's sound (folder box, sample box with previous and next, any file, the kit's sound).
// It only writes the selected pad's channel and reports through its callbacks; lists, files and
// the learn's completion belong to the window.
// Includes: juce_gui_basics, our engine's pad channel. Threads: message thread.

#include "groovana/engine/PadChannel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace groovana
{

/** The value texts of the pad editor's knobs. */
struct PadKnobText
{
    static juce::String volume (double db);
    static juce::String pan (double value);
    static juce::String pitch (double semitones);
    static juce::String decay (double value);
    static juce::String dynamics (double value);
};

class PadEditor : public juce::Component
{
public:
    enum Knob
    {
        volumeKnob,
        panKnob,
        pitchKnob,
        decayKnob,
        dynamicsKnob,
        numKnobs
    };

    PadEditor();
    ~PadEditor() override;

    std::function<void()> onChange;
    std::function<void (int index)> onFolderChosen;
    std::function<void (int index)> onSampleChosen;
    std::function<void (int delta)> onStepSample;
    std::function<void()> onReplaceSample;
    std::function<void()> onUseKitSound;
    std::function<void()> onPlay;
    std::function<void (bool on)> onLearnNote;
    std::function<void (bool on)> onLearnChoke;

    void setPad (int padIndex, PadChannel* channel, const juce::String& soundName, const juce::String& info, bool hasCustomSample);
    /** Shows the channel's values without writing them back. */
    void refresh();
    void setSampleLists (const juce::StringArray& folders, int folderIndex, const juce::StringArray& samples, int sampleIndex, const juce::String& noSelectionText);
    void setLearning (bool on);
    void setChokeLearning (bool on);
    void updateChokeButton();
    void changeNote (int delta);

    /** True while the folder box or the sample box shows its list. */
    bool isListOpen() const;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider& getKnob (Knob k) noexcept { return knobs[(size_t) k]; }
    juce::ComboBox& getFolderBox() noexcept { return folderBox; }
    juce::ComboBox& getSampleBox() noexcept { return sampleBox; }
    juce::TextButton& getPreviousButton() noexcept { return previousButton; }
    juce::TextButton& getNextButton() noexcept { return nextButton; }
    juce::TextButton& getNoteDownButton() noexcept { return noteDownButton; }
    juce::TextButton& getNoteUpButton() noexcept { return noteUpButton; }
    juce::TextButton& getChokeButton() noexcept { return chokeButton; }
    juce::TextButton& getChokeClearButton() noexcept { return chokeClearButton; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::TextButton& getReplaceButton() noexcept { return replaceButton; }
    juce::TextButton& getKitSoundButton() noexcept { return kitSoundButton; }
    juce::TextButton& getPlayButton() noexcept { return playButton; }
    juce::TextButton& getMuteButton() noexcept { return muteButton; }
    juce::TextButton& getSoloButton() noexcept { return soloButton; }
    juce::Label& getNoteDisplay() noexcept { return noteDisplay; }
    juce::Label& getSampleInfo() noexcept { return sampleInfo; }
    const juce::String& getTitle() const noexcept { return title; }
    bool isChokeLearning() const noexcept { return chokeLearning; }
    int getPadIndex() const noexcept { return padIndex; }
    int getSeparatorX (int which) const noexcept { return separatorX[(size_t) which]; }

private:
    void storeKnob (Knob k);

    std::array<juce::Slider, numKnobs> knobs;
    std::array<juce::Label, numKnobs> knobCaptions;
    juce::Label noteCaption, noteDisplay, sampleCaption, sampleInfo, folderCaption;
    juce::ComboBox folderBox, sampleBox;
    juce::TextButton previousButton, nextButton, noteDownButton, noteUpButton;
    juce::TextButton chokeButton, chokeClearButton;
    bool chokeLearning = false;
    juce::TextButton learnButton, replaceButton, kitSoundButton, playButton, muteButton, soloButton;
    PadChannel* channel = nullptr;
    int padIndex = 0;
    juce::String title;
    std::array<int, 2> separatorX {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PadEditor)
};

} // namespace groovana
