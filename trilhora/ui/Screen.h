/*
    Base class of the main window's screens. The main component calls refresh() each time
    it shows a screen. Message thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tra
{

class Screen : public juce::Component
{
public:
    Screen() = default;
    ~Screen() override = default;

    /** Reloads what may have changed while the screen was hidden. */
    virtual void refresh() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Screen)
};

} // namespace tra
