// The few socket and operating-system calls the phone-remote services need and JUCE does not
// offer: sending without SIGPIPE, send time-outs, blocking mode, half-closing, and the secure
// random source for access codes. All that differs between platforms in this folder sits here.
// Safe from any thread.
#pragma once

#include <juce_core/juce_core.h>
#include <cstddef>
#include <cstdint>

namespace common::net
{

/** Puts a connected socket back into blocking mode (JUCE's non-blocking reads leave it
    non-blocking). */
bool setBlocking (juce::StreamingSocket& socket, bool shouldBlock);

/** Sets how long one send may wait for the peer to take data before it fails. */
bool setSendTimeout (juce::StreamingSocket& socket, int milliseconds);

/** Sends up to count bytes; never raises SIGPIPE. Returns the bytes sent, or -1. */
int sendSome (juce::StreamingSocket& socket, const void* data, int count);

/** Ends both directions of a socket without closing its handle, so that a thread blocked
    on it wakes up while the handle stays owned by that thread. */
void shutdownBoth (juce::StreamingSocket& socket);

/** Ends the sending direction (the peer reads the end of the answer). */
void shutdownSend (juce::StreamingSocket& socket);

/** Fills the buffer from the operating system's secure random source. False on failure. */
bool secureRandomBytes (void* buffer, size_t count);

} // namespace common::net
