/*
 * Keeps a running flag for two borrowed objects and a process-wide atomic count of update checks.
 * Starting succeeds only when both pointers are set, and destruction clears the flag through the
 * same stop.
 */
#include "groovana/plugin/RemoteControl.h"

#include <atomic>

namespace groovana
{

namespace
{
std::atomic<int> updateChecks { 0 };
}

RemoteControl::RemoteControl (DrumEngine* engineToUse, LoopSession* loopSessionToUse) :
    engine (engineToUse), loopSession (loopSessionToUse)
{
    jassert (engine != nullptr && loopSession != nullptr);
}

RemoteControl::~RemoteControl()
{
    stop();
}

bool RemoteControl::start()
{
    running = engine != nullptr && loopSession != nullptr;
    return running;
}

void RemoteControl::stop()
{
    running = false;
}

void checkForUpdate()
{
    ++updateChecks;
}

int updateChecksStarted()
{
    return updateChecks.load();
}

} // namespace groovana
