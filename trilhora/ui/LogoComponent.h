/*
    The product logo: the built-in vector icon followed by the word mark "TRILHORA", with an
    optional tagline. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

/** The 512 x 512 SVG text of the program icon. */
const char* getAppIconSvg() noexcept;

/** Parses the icon into a drawable; null when it cannot be parsed. */
std::unique_ptr<juce::Drawable> createAppIconDrawable();

class LogoComponent : public juce::Component
{
public:
    explicit LogoComponent (bool withTagline);
    ~LogoComponent() override;

    void paint (juce::Graphics&) override;

    static constexpr const char* productWord = "TRILHORA";
    static constexpr const char* tagline = "CONTROLE DE VS PARA SHOWS AO VIVO";

    /** Widths given to the two runs of the word mark by the last paint (for layout checks). */
    float getFirstRunWidth() const noexcept { return firstRunWidth; }
    float getSecondRunWidth() const noexcept { return secondRunWidth; }

    /** Replaces the icon (null draws the word mark alone). */
    void setIcon (std::unique_ptr<juce::Drawable> newIcon)
    {
        icon = std::move (newIcon);
        repaint();
    }

private:
    std::unique_ptr<juce::Drawable> icon;
    const bool withTagline;
    float firstRunWidth = 0.0f, secondRunWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoComponent)
};

} // namespace tra
