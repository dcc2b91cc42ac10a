/*
    The gain slider of mixer strips and rows: a plain wheel scrolls what lies under it (Ctrl +
    wheel moves it finely), the right button opens a menu of fixed levels, a double-click
    returns to unity. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class Fader : public juce::Slider
{
public:
    Fader();

    /** Item ids of the level menu. */
    enum MenuItem
    {
        unityItem = 1,
        minus6Item = 2,
        minus12Item = 3,
        silenceItem = 4
    };

    /** Fraction of the travel moved per unit of wheel delta with Ctrl held. */
    static constexpr double wheelStep = 0.04;

    /** The gain of a level-menu item (any non-zero id past 3 silences). */
    static double gainForMenuItem (int itemId) noexcept;

    /** The level menu with its four items. */
    static juce::PopupMenu createLevelMenu();

    /** Applies a level-menu result: 0 (dismissed) changes nothing; the value is clamped to the range. */
    void applyMenuResult (int itemId);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Fader)
};

} // namespace tra
