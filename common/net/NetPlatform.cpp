#include "common/net/NetPlatform.h"

#if JUCE_WINDOWS
 #include <winsock2.h>
 #include <windows.h>
 #include <bcrypt.h>
 #pragma comment (lib, "bcrypt.lib")
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/socket.h>
 #include <sys/time.h>
 #include <unistd.h>
 #if JUCE_LINUX
  #include <sys/random.h>
 #endif
#endif

namespace common::net
{

bool setBlocking (juce::StreamingSocket& socket, bool shouldBlock)
{
    const auto handle = socket.getRawSocketHandle();

    if (handle < 0)
        return false;

   #if JUCE_WINDOWS
    u_long nonBlocking = shouldBlock ? 0 : 1;
    return ioctlsocket ((SOCKET) handle, FIONBIO, &nonBlocking) == 0;
   #else
    auto flags = fcntl (handle, F_GETFL, 0);

    if (flags == -1)
        return false;

    flags = shouldBlock ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return fcntl (handle, F_SETFL, flags) == 0;
   #endif
}

bool setSendTimeout (juce::StreamingSocket& socket, int milliseconds)
{
    const auto handle = socket.getRawSocketHandle();

    if (handle < 0)
        return false;

   #if JUCE_WINDOWS
    DWORD value = (DWORD) milliseconds;
    return setsockopt ((SOCKET) handle, SOL_SOCKET, SO_SNDTIMEO, (const char*) &value, sizeof (value)) == 0;
   #else
    timeval value {};
    value.tv_sec = milliseconds / 1000;
    value.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt (handle, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof (value)) == 0;
   #endif
}

int sendSome (juce::StreamingSocket& socket, const void* data, int count)
{
    const auto handle = socket.getRawSocketHandle();

    if (handle < 0)
        return -1;

   #if JUCE_WINDOWS
    return ::send ((SOCKET) handle, (const char*) data, count, 0);
   #else
    for (;;)
    {
        const auto sent = ::send (handle, data, (size_t) count, MSG_NOSIGNAL);

        if (sent < 0 && errno == EINTR)
            continue;

        return (int) sent;
    }
   #endif
}

namespace
{
    void shutdownSocket (juce::StreamingSocket& socket, bool bothWays)
    {
        const auto handle = socket.getRawSocketHandle();

        if (handle < 0)
            return;

       #if JUCE_WINDOWS
        ::shutdown ((SOCKET) handle, bothWays ? SD_BOTH : SD_SEND);
       #else
        ::shutdown (handle, bothWays ? SHUT_RDWR : SHUT_WR);
       #endif
    }
}

void shutdownBoth (juce::StreamingSocket& socket)
{
    shutdownSocket (socket, true);
}

void shutdownSend (juce::StreamingSocket& socket)
{
    shutdownSocket (socket, false);
}

bool secureRandomBytes (void* buffer, size_t count)
{
   #if JUCE_WINDOWS
    return BCryptGenRandom (nullptr, (PUCHAR) buffer, (ULONG) count, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
   #else
    auto* out = static_cast<unsigned char*> (buffer);
    size_t done = 0;

   #if JUCE_LINUX
    while (done < count)
    {
        const auto got = getrandom (out + done, count - done, 0);

        if (got < 0)
        {
            if (errno == EINTR)
                continue;

            break;
        }

        done += (size_t) got;
    }

    if (done == count)
        return true;
   #endif

    // Without getrandom (or when it is refused), the kernel's device gives the same bytes.
    const auto fd = ::open ("/dev/urandom", O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    while (done < count)
    {
        const auto got = ::read (fd, out + done, count - done);

        if (got < 0 && errno == EINTR)
            continue;

        if (got <= 0)
            break;

        done += (size_t) got;
    }

    ::close (fd);
    return done == count;
   #endif
}

} // namespace common::net
