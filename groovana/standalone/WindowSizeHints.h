#pragma once

// Keeps a desktop window's size limits known to the window manager. On X11 the framework writes
// the window's size hints again on every move or resize without the limits, and under a window
// manager on every pointer entry, press and release with the limits less the frame's borders
// (1098 x 675 for 1100 x 700), so the window manager would let the user drag the window below its
// minimum: this writes the limits back after each of those.
// Includes: juce_gui_basics. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace groovana
{

/** Writes the window's minimum and maximum size into its X11 size hints shortly (nothing elsewhere
    or when the window is not on the desktop then). */
void publishSizeLimits (juce::ResizableWindow& window);

/** The same at once; with onlyWhenChanged, only when the hints hold other limits. */
void publishSizeLimitsNow (juce::ResizableWindow& window, bool onlyWhenChanged = false);

/** Writes a window's limits back shortly after each pointer entry, press or release on it and
    when the owner reports a move, a resize or a change of the active window, and otherwise
    checks them every second. Lives no longer than the window. */
class SizeLimitsKeeper : private juce::MouseListener, private juce::Timer
{
public:
    explicit SizeLimitsKeeper (juce::ResizableWindow& window);
    ~SizeLimitsKeeper() override;

    /** Writes the limits back in a moment; further calls meanwhile wait for the same write. */
    void publishSoon();

private:
    void mouseEnter (const juce::MouseEvent& event) override { publishFor (event); }
    void mouseDown (const juce::MouseEvent& event) override { publishFor (event); }
    void mouseUp (const juce::MouseEvent& event) override { publishFor (event); }
    void publishFor (const juce::MouseEvent& event);
    void timerCallback() override;

    static constexpr int publishAfterMs = 100, checkEveryMs = 1000;

    juce::ResizableWindow& window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SizeLimitsKeeper)
};

} // namespace groovana
