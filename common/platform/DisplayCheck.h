// Whether the program has a display to open its window on. Started from a terminal with no
// graphical session (over ssh, DISPLAY unset) the framework cannot make a window, and both
// programs say so and end instead of crashing. Message thread, after the framework has started.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** True when a display is there: on Linux DISPLAY is set and the framework reached its X server. */
bool hasDisplay();

/** The message for a start without a display, naming the program ("TRILHORA", "Groovana"). */
juce::String noDisplayText (const juce::String& programName);

/** For an interactive start: true when there is a display; otherwise writes noDisplayText on
    stderr and returns false (the caller then ends with exit code 1). */
bool checkDisplay (const juce::String& programName);

} // namespace common
