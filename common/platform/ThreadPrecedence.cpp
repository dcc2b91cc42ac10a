#include "common/platform/ThreadPrecedence.h"

#if JUCE_LINUX
    #include <sys/syscall.h>
    #include <unistd.h>
#endif

namespace common
{

namespace
{
#if JUCE_LINUX
/** Once, on the thread it runs on: the ordinary (best-effort) I/O class at its middle level,
    where a thread on the realtime scheduler would otherwise get the realtime class. */
struct OrdinaryIoClass : public juce::TimeSliceClient
{
    int useTimeSlice() override
    {
        constexpr int whoThread = 1, bestEffort = 2, middleLevel = 4, classShift = 13;
        syscall (SYS_ioprio_set, whoThread, 0, (bestEffort << classShift) | middleLevel);
        return -1; // leaves the thread's list
    }
};
#endif
} // namespace

bool startAheadOfOrdinaryThreads (juce::TimeSliceThread& thread, juce::Thread::Priority priority)
{
#if JUCE_LINUX
    #if JUCE_MAJOR_VERSION >= 8
    const auto lowest = juce::Thread::RealtimeOptions {}.withPriority (0);
    #else
    juce::Thread::RealtimeOptions lowest;
    lowest.priority = 0;
    #endif

    if (thread.startRealtimeThread (lowest))
    {
        // One per thread, for as long as the program runs: the thread may still be about to
        // call it when this returns.
        static juce::CriticalSection lock;
        static juce::OwnedArray<OrdinaryIoClass> slices;
        const juce::ScopedLock sl (lock);
        thread.addTimeSliceClient (slices.add (new OrdinaryIoClass()));
        return true;
    }
#endif

    thread.startThread (priority);
    return false;
}

} // namespace common
