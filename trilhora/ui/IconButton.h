/*
    A rounded button drawing one of the built-in vector icons, optionally followed by a caption.
    Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class IconButton : public juce::Button
{
public:
    enum Icon
    {
        play = 0,
        pause,
        stop,
        previous,
        next,
        add,
        folder,
        save,
        metronome,
        back,
        settings,
        remove,
        up,
        down,
        edit,
        rewind,
        forward,
        numIcons
    };

    IconButton (int icon, juce::Colour colour, const juce::String& tooltip);
    ~IconButton() override;

    /** The caption drawn right of the icon (empty for an icon alone). */
    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }

    /** Changes the icon and the fill colour, and repaints. */
    void setIcon (int newIcon, juce::Colour newColour);

    int getIcon() const noexcept { return icon; }
    juce::Colour getBaseColour() const noexcept { return colour; }

    /** The icon's path in its 10 x 10 box; empty for a kind outside 0..16. */
    static juce::Path createIconPath (int kind);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    int icon;
    juce::Colour colour;
    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace tra
