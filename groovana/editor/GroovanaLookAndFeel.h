#pragma once

// The drum machine editor's dark theme with the orange accent: a colour scheme and the drawing of
// text buttons, combo boxes, horizontal sliders, knobs and slider text boxes; the rest is the
// framework's fourth-generation look. One instance serves every editor window of the process
// (getShared); the windows install it on themselves and as the desktop's default.
// Includes: juce_gui_basics. Threads: message thread.

#include "common/platform/FrameworkTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace groovana
{

class GroovanaLookAndFeel : public common::FrameworkTextsLookAndFeel
{
public:
    GroovanaLookAndFeel();

    /** The live shared instance, or a new one when none is alive (process-wide weak reference). */
    static std::shared_ptr<GroovanaLookAndFeel> getShared();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    /** The colour a button background takes when hovered (or pressed, when down). */
    static juce::Colour lightened (juce::Colour c, bool down);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroovanaLookAndFeel)
};

} // namespace groovana
