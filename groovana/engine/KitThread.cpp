/*
 * Runs queued jobs one after another on its own thread, while other threads add, drop or count
 * them under a lock. A job leaves the queue before it runs, so the lock is free during the work
 * and dropping the queue cannot touch that job.
 */
#include "groovana/engine/KitThread.h"

namespace groovana
{

KitThread::KitThread() :
    juce::Thread (threadName)
{
    startThread();
}

KitThread::~KitThread()
{
    removeQueuedJobs();
    signalThreadShouldExit();
    // Signalled after the exit flag is set, so an idle thread leaves at once instead of waiting
    // out its 500 ms.
    wake.signal();
    stopThread (stopTimeoutMs);
}

void KitThread::addJob (std::function<void()> job)
{
    {
        const juce::ScopedLock sl (lock);
        jobs.push_back (std::move (job));
    }

    wake.signal();
}

void KitThread::removeQueuedJobs()
{
    std::deque<std::function<void()>> dropped;

    {
        const juce::ScopedLock sl (lock);
        std::swap (dropped, jobs);
    }
    // The dropped jobs (and what they captured) go away here, outside the lock.
}

int KitThread::getNumQueuedJobs() const
{
    const juce::ScopedLock sl (lock);
    return (int) jobs.size();
}

bool KitThread::isIdle() const
{
    const juce::ScopedLock sl (lock);
    return jobs.empty() && ! running;
}

void KitThread::run()
{
    while (! threadShouldExit())
    {
        std::function<void()> job;

        {
            const juce::ScopedLock sl (lock);

            if (! jobs.empty())
            {
                job = std::move (jobs.front());
                jobs.pop_front();
                // Set under the same lock as the pop, so isIdle cannot see an empty queue before
                // the job counts as running.
                running = true;
            }
        }

        if (job == nullptr)
        {
            wake.wait (500);
            continue;
        }

        job();
        // Releases what the job captured before the thread can report itself idle.
        job = nullptr;

        const juce::ScopedLock sl (lock);
        running = false;
    }
}

} // namespace groovana
