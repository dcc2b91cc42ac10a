/*
    What the JACK library prints on its own (such as "Cannot connect to server socket" on every
    start when no JACK server runs) goes to the program's log file instead of the terminal.

    Includes: juce_core. Threads: call once at start-up, from the message thread; the messages
    arrive on whatever thread JACK reports from.
*/
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** Appends JACK's error and information messages to logFile, one line each. Does nothing when
    the JACK library is not installed. */
void sendJackMessagesTo (const juce::File& logFile);

} // namespace common
