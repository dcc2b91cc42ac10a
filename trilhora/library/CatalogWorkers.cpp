/*
 * Runs each background job on a thread of its own and keeps them all in one Owner, created by the
 * first runInBackground. Finished jobs are not removed at once: reap drops them at the next start,
 * count or stopAll. Stopping is cooperative, as the work has to watch the Cancellation it is
 * handed. The job list has no lock, so every call belongs on the message thread.
 */
#include "trilhora/library/CatalogClient.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>

namespace tra::catalog
{

namespace
{
constexpr int shutdownTimeoutMs = 3000;

class Job : public juce::Thread
{
public:
    explicit Job (std::function<void (Cancellation&)> work) :
        juce::Thread (juce::String::fromUTF8 (u8"TRILHORA catálogo")), job (std::move (work))
    {
    }

    // The thread has to end before job and cancellation are destroyed, because run uses both.
    ~Job() override { stopThread (shutdownTimeoutMs); }

    void run() override
    {
        if (job)
            job (cancellation);
    }

    void stop()
    {
        signalThreadShouldExit();
        cancellation.cancel();
    }

private:
    std::function<void (Cancellation&)> job;
    Cancellation cancellation;
};

/** Owns every job's thread; deleted by the framework at shutdown, before the message manager. */
class Owner : private juce::DeletedAtShutdown
{
public:
    ~Owner() override
    {
        stopAll (shutdownTimeoutMs);
        clearSingletonInstance();
    }

    void start (std::function<void (Cancellation&)> work)
    {
        reap();
        jobs.push_back (std::make_unique<Job> (std::move (work)));
        jobs.back()->startThread();
    }

    bool stopAll (int waitMs)
    {
        for (auto& job : jobs)
            job->stop();

        // One deadline is shared by all jobs: with 3000 ms, if the first takes 2900, the second
        // has about 100 left. Past the deadline the jmin makes the unsigned difference 0 instead
        // of a huge number.
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, waitMs);
        bool allEnded = true;

        for (auto& job : jobs)
        {
            const auto left = (int) (end - juce::jmin (end, juce::Time::getMillisecondCounter()));
            // The wait stands before && so that a later job is still waited for after an earlier
            // one timed out.
            allEnded = job->waitForThreadToExit (juce::jmax (1, left)) && allEnded;
        }

        reap();
        return allEnded;
    }

    int count()
    {
        reap();
        return (int) jobs.size();
    }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Owner)

private:
    void reap()
    {
        jobs.erase (std::remove_if (jobs.begin(), jobs.end(), [] (const auto& job)
                                    { return ! job->isThreadRunning(); }),
                    jobs.end());
    }

    std::vector<std::unique_ptr<Job>> jobs;
};

JUCE_IMPLEMENT_SINGLETON (Owner)
} // namespace

void runInBackground (std::function<void (Cancellation&)> job)
{
    JUCE_ASSERT_MESSAGE_THREAD
    Owner::getInstance()->start (std::move (job));
}

bool stopBackgroundJobs (int waitMs)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* owner = Owner::getInstanceWithoutCreating())
        return owner->stopAll (waitMs);

    return true;
}

int numBackgroundJobs()
{
    if (auto* owner = Owner::getInstanceWithoutCreating())
        return owner->count();

    return 0;
}

} // namespace tra::catalog
