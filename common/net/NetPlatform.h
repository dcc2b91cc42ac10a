// The few socket and operating-system calls the phone-remote services need and JUCE does not
// offer: sending without SIGPIPE, send time-outs, blocking mode, half-closing, reading without
// waiting, polling many sockets, and the secure
// random source for access codes. All that differs between platforms in this folder sits here.
// Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

namespace common::net
{

/** Puts a connected socket back into blocking mode (JUCE's non-blocking reads leave it
    non-blocking). */
bool setBlocking (juce::StreamingSocket& socket, bool shouldBlock);

/** Sets how long one send may wait for the peer to take data before it fails. */
bool setSendTimeout (juce::StreamingSocket& socket, int milliseconds);

/** Sends up to count bytes; never raises SIGPIPE. Returns the bytes sent, or -1. moreFollows:
    the caller ends the stream or sends more at once, so the kernel may hold these bytes
    back to go out with what follows (where the platform can). */
int sendSome (juce::StreamingSocket& socket, const void* data, int count, bool moreFollows = false);

/** Ends both directions of a socket without closing its handle, so that a thread blocked
    on it wakes up while the handle stays owned by that thread. */
void shutdownBoth (juce::StreamingSocket& socket);

/** Ends the sending direction (the peer reads the end of the answer). */
void shutdownSend (juce::StreamingSocket& socket);

/** Reads what has arrived, never waiting: the bytes read, 0 when the peer has closed, -1 on an
    error, wouldBlock when nothing is there yet. Leaves the socket's blocking mode alone. */
constexpr int wouldBlock = -2;
int receiveSome (juce::StreamingSocket& socket, void* buffer, int count);

/** One handle to watch for input (or its end) in pollReadable. */
struct PollEntry
{
    int handle = -1;
    bool ready = false; ///< readable, closed by the peer, or in error
};

/** Waits up to timeoutMs for any entry to become ready and marks them. The number ready, 0 on
    time-out, -1 on an error. Entries with a negative handle are skipped. */
int pollReadable (std::vector<PollEntry>& entries, int timeoutMs);

/** Wakes a thread that waits in pollReadable: its handle goes into the poll set, notify makes it
    ready, drain makes it quiet again. Where the platform has no pipe the handle is -1 and the
    waiting thread only wakes at its time-out. */
class WakeSignal
{
public:
    WakeSignal();
    ~WakeSignal();
    int handle() const noexcept { return readEnd; }
    void notify();
    void drain();

private:
    int readEnd = -1, writeEnd = -1;
    JUCE_DECLARE_NON_COPYABLE (WakeSignal)
};

/** Fills the buffer from the operating system's secure random source. False on failure. */
bool secureRandomBytes (void* buffer, size_t count);

} // namespace common::net
