/*
    The signals that end a desktop program (SIGTERM at logout or shutdown, SIGHUP when the
    session goes, SIGINT from a terminal) turned into a call on the message thread, so that the
    program can quit through its normal shutdown instead of dying with unsaved settings.

    The handler only writes the signal's number into a pipe (the self-pipe pattern); the read
    end is watched by the message loop. One instance at a time; the previous handlers come back
    when it goes.

    Includes: juce_events. Threads: create, destroy and the callback on the message thread.
*/
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace common
{

class QuitSignals
{
public:
    /** Installs the handlers; onSignal gets each caught signal's number on the message thread. */
    explicit QuitSignals (std::function<void (int)> onSignal);
    ~QuitSignals();

    /** False when the pipe or a handler could not be set up (the signals then act as before). */
    bool isActive() const noexcept { return active; }

private:
    std::function<void (int)> onSignal;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (QuitSignals)
};

} // namespace common
