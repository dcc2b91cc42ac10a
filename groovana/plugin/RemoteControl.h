#pragma once

// The drum machine's phone remote as the processor sees it: built after the loop session with the
// engine and the loop session, destroyed first. This form keeps only its lifecycle (start, stop);
// the server, page and commands come with the remote itself. Also the update check, started once
// by the first drum-machine processor of the process.
// Includes: juce_core and our engine and loop session. Threads: message thread.

#include "groovana/engine/DrumEngine.h"
#include "groovana/rhythm/LoopSession.h"

namespace groovana
{

class RemoteControl
{
public:
    RemoteControl (DrumEngine* engine, LoopSession* loopSession);
    ~RemoteControl();

    /** Starts serving phones; true when running afterwards. */
    bool start();
    void stop();
    bool isRunning() const noexcept { return running; }

private:
    DrumEngine* engine;
    LoopSession* loopSession;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteControl)
};

/** Starts the check for a newer version; nobody waits for it or reads its result. */
void checkForUpdate();

/** How many update checks this process started (for diagnostics and tests). */
int updateChecksStarted();

} // namespace groovana
