#pragma once

// The one background thread that decodes samples and builds kits, named so it shows in debuggers
// and profilers ("Groovana: kits"). Jobs run one at a time, in the order added.
// Includes: juce_core only. Threads: add/cancel from the message thread; jobs run on this thread.

#include <juce_core/juce_core.h>

#include <deque>
#include <functional>

namespace groovana
{

class KitThread : private juce::Thread
{
public:
    static constexpr const char* threadName = "Groovana: kits";
    static constexpr int stopTimeoutMs = 10000;

    KitThread();
    ~KitThread() override; // drops the queued jobs, waits up to 10 s for the running one

    /** Queues a job. A job may look at shouldStop() to give up early. */
    void addJob (std::function<void()> job);

    /** Drops every queued job (the running one finishes). */
    void removeQueuedJobs();

    int getNumQueuedJobs() const;
    bool isIdle() const;

    /** True inside a job when the owner is going away. */
    bool shouldStop() const { return threadShouldExit(); }

    /** True when called from this thread. */
    bool isKitThread() const { return getThreadId() == juce::Thread::getCurrentThreadId(); }

private:
    void run() override;

    juce::CriticalSection lock;
    std::deque<std::function<void()>> jobs; // guarded by lock
    bool running = false;                   // guarded by lock
    juce::WaitableEvent wake;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitThread)
};

} // namespace groovana
