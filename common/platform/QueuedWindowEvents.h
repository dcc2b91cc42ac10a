/*
    Window-system events that would wait unseen. The framework's Linux event loop reads the X
    connection only when its socket has data, so events that Xlib has already taken in while it
    waited for the answer to a request (a window's attributes, say) stay in Xlib's queue until
    other data arrives, which on a screen nobody touches may be never. A hosted plug-in's window
    is the case that matters: since JUCE 8 the host maps the window it lends a plug-in only once
    it has handled the event that says the plug-in made its own window inside it, and until then
    the user sees the host's grey placeholder instead of the plug-in.

    While a QueuedWindowEventsWatch lives, a 50 ms timer looks at Xlib's queue (no I/O) and, when
    events wait there, runs what the loop runs when the socket has data: every queued event is
    handled. (Waking the loop with a message to itself does not do: the same requests that
    queued the first events take in the message too.)

    Includes: juce_gui_basics. Threads: message thread.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace common
{

class QueuedWindowEventsWatch : private juce::Timer
{
public:
    static constexpr int intervalMs = 50;

    QueuedWindowEventsWatch() { startTimer (intervalMs); }
    ~QueuedWindowEventsWatch() override { stopTimer(); }

    /** When events wait in the queue of the program's X connection, has the framework handle
        them and returns true. False without waiting events or without a display, and on
        systems without the X Window System. */
    static bool handleWaitingEvents();

private:
    void timerCallback() override { handleWaitingEvents(); }

    JUCE_DECLARE_NON_COPYABLE (QueuedWindowEventsWatch)
};

} // namespace common
