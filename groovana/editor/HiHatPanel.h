#pragma once

// The hi-hat pedal settings: which controller or note is the pedal (typed in or learned), its
// direction, the closing point, the sound a closing makes and the quick-stomp limit. It writes
// straight into the engine's pedal fields (single atomic stores) and shows the pedal's position,
// its state and the last closing live. Persistence is the owner's job, through onChange.
// Includes: juce_gui_basics, our engine. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace groovana
{

class DrumEngine;

class HiHatPanel : public juce::Component, public juce::Timer
{
public:
    explicit HiHatPanel (DrumEngine& engine);
    ~HiHatPanel() override;

    std::function<void()> onChange;

    void setLearning (bool on);
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** "Nota 36 (C1)", "CC 64  (sustain)", "CC 4  (pedal padrão)", "CC 11". */
    static juce::String sourceText (int source, int number);
    /** The status line above the meter: "PEDAL DESLIGADO", "FECHADO" or "ABERTO". */
    juce::String statusText() const;

    juce::ToggleButton& getUseToggle() noexcept { return useToggle; }
    juce::ToggleButton& getInvertToggle() noexcept { return invertToggle; }
    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    juce::Slider& getClosingSlider() noexcept { return closingSlider; }
    juce::Slider& getQuickStompSlider() noexcept { return quickStompSlider; }
    juce::ComboBox& getModeBox() noexcept { return modeBox; }
    juce::Label& getSourceLabel() noexcept { return sourceLabel; }
    juce::Label& getReadout() noexcept { return readout; }
    juce::Label& getQuickStompLabel() noexcept { return quickStompLabel; }
    juce::Rectangle<int> getMeterArea() const noexcept { return meter; }
    bool isLearning() const noexcept { return learning; }

private:
    void changed();
    void updateSourceLabel();
    void updateQuickStompEnablement();

    DrumEngine& engine;
    juce::ToggleButton useToggle, invertToggle;
    juce::Label controlHeading, sourceLabel, closingHeading, helpLabel;
    juce::TextButton learnButton;
    juce::Slider closingSlider;
    juce::Rectangle<int> meter;
    juce::Label soundHeading, quickStompLabel, readout;
    juce::ComboBox modeBox;
    juce::Slider quickStompSlider;
    bool learning = false;
    int controllerBaseline = 0, noteBaseline = 0;
    int lastClosingCount = -1;
    int lastPosition = -1;
    bool lastClosed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HiHatPanel)
};

} // namespace groovana
