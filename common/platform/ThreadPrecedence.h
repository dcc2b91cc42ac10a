// A thread that must keep up with the audio device on a busy computer (the read-ahead of a
// song's files): started ahead of the computer's ordinary work where the system allows it.
// JUCE's priorities do nothing on Linux (each is the normal scheduler at nice 0), and its
// realtime options differ between JUCE 7 and 8; both are handled here.
//
// Includes: juce_core. Threads: the thread that starts the other.
#pragma once

#include <juce_core/juce_core.h>

namespace common
{

/** Starts the thread at the given priority. On Linux it asks first for the realtime scheduler
    at its lowest priority, which puts the thread ahead of every ordinary thread and behind
    every realtime audio thread; the system grants that to root and to users with a realtime
    limit (such as Debian's "audio" group for JACK) and refuses it to others, whose thread
    then starts at the given priority. A realtime thread's reads would be served before every
    other thread's (the kernel gives it the realtime I/O class too): its first time slice puts
    it back to the ordinary I/O class, so that it reads as fast as any thread and no faster.
    True when the thread runs on the realtime scheduler. */
bool startAheadOfOrdinaryThreads (juce::TimeSliceThread& thread, juce::Thread::Priority priority);

} // namespace common
