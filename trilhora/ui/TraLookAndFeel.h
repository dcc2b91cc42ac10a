/*
    Trilhora's look and feel and the small drawing helpers every screen uses.

    Includes: juce_gui_basics and the palette. Threads: message thread.
*/
#pragma once

#include "trilhora/ui/Palette.h"

#include "common/platform/FrameworkTexts.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class TraLookAndFeel : public common::FrameworkTextsLookAndFeel
{
public:
    TraLookAndFeel();
    ~TraLookAndFeel() override;

    static constexpr int scrollbarWidth = 10;

    int getDefaultScrollbarWidth() override;

    /** The framework's alert box with its icon drawn inside the box, not cut by its corner. */
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    /** Where drawAlertBox puts the icon of an alert whose box is `bounds`. */
    static juce::Rectangle<float> alertIconArea (juce::Rectangle<int> bounds);
    static constexpr int alertIconSpace = 80; // the text starts this far right when there is an icon

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    /** Height of the text-button font for a button of this height: 0.42 x height within 12..18. */
    static float textButtonFontHeight (int buttonHeight) noexcept;

    static inline const juce::Colour sliderThumb { 0xffd9dee8 };
    static inline const juce::Colour sliderThumbLine { 0xff3a4152 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TraLookAndFeel)
};

/** Sets a caption's font (default typeface; style 1 = bold), colour and justification and
    makes it ignore mouse clicks. */
void setLabelFont (juce::Label& label, float height, int styleFlags, juce::Colour colour, juce::Justification justification);

/** A card-like panel: rounded fill and a faint 1-px border. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float corner);

/** Makes a text button a toggle with its own "on" colour and black "on" text. */
void styleToggleButton (juce::Button& button, juce::Colour onColour);

/** "%02d:%02d" of the whole seconds; negative counts as 0 (75.9 -> "01:15"). */
juce::String formatMinutesSeconds (double seconds);

/** Every descendant except text editors stops taking the keyboard focus, so clicks leave it where it was. */
void disableChildFocus (juce::Component& component);

} // namespace tra
