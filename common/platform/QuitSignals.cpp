/*
 * Carries a caught signal from the handler to the message thread through a non-blocking pipe. The
 * constructor opens the pipe, has the event loop watch its read end and only then installs the
 * handler; the destructor goes the opposite way. Pipe ends and previous actions are file-wide
 * because a signal handler receives no object pointer.
 */
#include "common/platform/QuitSignals.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace common
{

namespace
{
constexpr int caught[] = { SIGTERM, SIGHUP, SIGINT };

int pipeEnds[2] = { -1, -1 };
struct sigaction previous[std::size (caught)];

void onSignalArrived (int sig)
{
    // Nothing but a write: async-signal-safe, and errno as it was.
    const auto savedErrno = errno;
    const auto byte = (unsigned char) sig;
    [[maybe_unused]] const auto written = ::write (pipeEnds[1], &byte, 1);
    errno = savedErrno;
}
} // namespace

QuitSignals::QuitSignals (std::function<void (int)> callback) :
    onSignal (std::move (callback))
{
    jassert (pipeEnds[0] < 0); // one instance at a time

    if (::pipe2 (pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        pipeEnds[0] = pipeEnds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (pipeEnds[0], [this] (int fd)
                                              {
        unsigned char byte = 0;

        // Several signals may be queued by the time the loop runs; once the pipe is empty, the
        // non-blocking read returns -1 and ends this.
        while (::read (fd, &byte, 1) == 1)
            if (onSignal != nullptr)
                onSignal ((int) byte); });

    struct sigaction action
    {
    };
    action.sa_handler = onSignalArrived;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    active = true;

    for (size_t i = 0; i < std::size (caught); ++i)
        active = ::sigaction (caught[i], &action, &previous[i]) == 0 && active;
}

QuitSignals::~QuitSignals()
{
    if (pipeEnds[0] < 0)
        return;

    // Handlers go first: a signal arriving after the pipe closed would otherwise write to a dead
    // or reused descriptor.
    for (size_t i = 0; i < std::size (caught); ++i)
        ::sigaction (caught[i], &previous[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (pipeEnds[0]);
    ::close (pipeEnds[0]);
    ::close (pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

} // namespace common
