#pragma once

// Keeps a desktop window's size limits known to the window manager. On X11 the framework writes
// the window's size hints again on every move or resize without the limits, so the window manager
// would let the user drag the window below its minimum: this writes the limits back.
// Includes: juce_gui_basics. Threads: message thread.

#include <juce_gui_basics/juce_gui_basics.h>

namespace groovana
{

/** Writes the window's minimum and maximum size into its X11 size hints shortly (nothing elsewhere
    or when the window is not on the desktop then). */
void publishSizeLimits (juce::ResizableWindow& window);

/** The same at once. */
void publishSizeLimitsNow (juce::ResizableWindow& window);

} // namespace groovana
