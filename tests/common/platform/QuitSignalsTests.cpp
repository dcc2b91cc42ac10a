// Quit signals reach the message thread through the self-pipe, and the handlers that were
// there before come back afterwards.
#include "TestSupport.h"
#include "common/platform/QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace
{
// The signal handler writes this and the test reads it, so it has the type C++ allows for that. It
// is 0 until the handler has run.
volatile std::sig_atomic_t earlierHandlerSaw = 0;
void earlierHandler (int sig)
{
    earlierHandlerSaw = sig;
}
} // namespace

TEST (CommonQuitSignals, EachSignalArrivesOnTheMessageThreadAndTheOldHandlersReturn)
{
    struct sigaction earlier
    {
    };
    earlier.sa_handler = earlierHandler;
    sigemptyset (&earlier.sa_mask);
    // Holds what the process had installed before the test. The last loop puts it back, so tests
    // that run afterwards keep their own signal behaviour.
    struct sigaction saved[3];
    const int signals[] = { SIGTERM, SIGHUP, SIGINT };

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (sigaction (signals[i], &earlier, &saved[i]), 0);

    {
        std::vector<int> seen;
        bool onMessageThread = true;
        common::QuitSignals quitSignals ([&] (int sig)
                                         {
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            seen.push_back (sig); });
        ASSERT_TRUE (quitSignals.isActive());

        // Each signal is waited for before the next one is sent, which makes the order in the list
        // predictable.
        for (const auto sig : signals)
        {
            ::kill (::getpid(), sig);
            ASSERT_TRUE (tra::test::pumpUntil ([&]
                                               { return ! seen.empty() && seen.back() == sig; }))
                << sig;
        }

        EXPECT_EQ (seen, std::vector<int> (std::begin (signals), std::end (signals)));
        EXPECT_TRUE (onMessageThread);
        // While quitSignals lives it takes the signals over completely: the handler installed
        // above must not run as well.
        EXPECT_EQ (earlierHandlerSaw, 0);
    }

    ::kill (::getpid(), SIGTERM);
    // quitSignals is destroyed at the brace above, so this SIGTERM must land in earlierHandler
    // again.
    EXPECT_EQ (earlierHandlerSaw, SIGTERM);

    for (int i = 0; i < 3; ++i)
        sigaction (signals[i], &saved[i], nullptr);
}
