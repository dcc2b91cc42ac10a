/*
 * Wraps the system's socket, polling and random-number calls so that callers see one behaviour on
 * Windows and POSIX. The socket functions work on the raw handle of a juce::StreamingSocket, which
 * they neither own nor close, and stop early when that handle is negative. pollReadable and
 * WakeSignal belong together: the read end of the signal's pipe goes into the polled entries,
 * notify writes a byte to end the wait, and the woken thread calls drain before it polls again.
 */
#include "common/net/NetPlatform.h"

#if JUCE_WINDOWS
    #include <bcrypt.h>
    #include <windows.h>
    #include <winsock2.h>
    #pragma comment(lib, "bcrypt.lib")
#else
    #include <cerrno>
    #include <fcntl.h>
    #include <poll.h>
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
    // FIONBIO takes the opposite sense of shouldBlock: 1 turns blocking off.
    u_long nonBlocking = shouldBlock ? 0 : 1;
    return ioctlsocket ((SOCKET) handle, FIONBIO, &nonBlocking) == 0;
#else
    auto flags = fcntl (handle, F_GETFL, 0);

    if (flags == -1)
        return false;

    // Changes this one bit and writes the others back as read, because F_SETFL replaces the whole
    // set of flags.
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
    // Windows expects this option as a DWORD of milliseconds, the other platforms as a timeval.
    DWORD value = (DWORD) milliseconds;
    return setsockopt ((SOCKET) handle, SOL_SOCKET, SO_SNDTIMEO, (const char*) &value, sizeof (value)) == 0;
#else
    timeval value {};
    value.tv_sec = milliseconds / 1000;
    // The field holds microseconds below one second: 2500 ms becomes 2 s and 500000 µs.
    value.tv_usec = (milliseconds % 1000) * 1000;
    return setsockopt (handle, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof (value)) == 0;
#endif
}

int sendSome (juce::StreamingSocket& socket, const void* data, int count, bool moreFollows)
{
    const auto handle = socket.getRawSocketHandle();

    if (handle < 0)
        return -1;

#if JUCE_WINDOWS
    juce::ignoreUnused (moreFollows);
    return ::send ((SOCKET) handle, (const char*) data, count, 0);
#else
    #if defined(MSG_MORE)
    const int flags = MSG_NOSIGNAL | (moreFollows ? MSG_MORE : 0);
    #else
    juce::ignoreUnused (moreFollows);
    const int flags = MSG_NOSIGNAL;
    #endif

    // A signal can interrupt send before anything is sent, in which case it is tried again. The
    // result may be less than count, and the caller has to send the rest.
    for (;;)
    {
        const auto sent = ::send (handle, data, (size_t) count, flags);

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
} // namespace

void shutdownBoth (juce::StreamingSocket& socket)
{
    shutdownSocket (socket, true);
}

void shutdownSend (juce::StreamingSocket& socket)
{
    shutdownSocket (socket, false);
}

int receiveSome (juce::StreamingSocket& socket, void* buffer, int count)
{
    const auto handle = socket.getRawSocketHandle();

    if (handle < 0)
        return -1;

#if JUCE_WINDOWS
    // Winsock has no MSG_DONTWAIT, so the queue is checked first; a recv on an empty blocking
    // socket would wait.
    u_long waiting = 0;

    if (ioctlsocket ((SOCKET) handle, FIONREAD, &waiting) == 0 && waiting == 0)
    {
        // Nothing queued: either the peer closed (a read returns 0) or nothing came yet.
        fd_set set;
        FD_ZERO (&set);
        FD_SET ((SOCKET) handle, &set);
        timeval zero {};

        // Readable with no bytes queued means the connection has ended or failed, so the recv
        // below returns at once.
        if (::select (0, &set, nullptr, nullptr, &zero) <= 0)
            return wouldBlock;
    }

    const auto got = ::recv ((SOCKET) handle, (char*) buffer, count, 0);
    return got < 0 ? (WSAGetLastError() == WSAEWOULDBLOCK ? wouldBlock : -1) : got;
#else
    for (;;)
    {
        // MSG_DONTWAIT holds for this one call, so the socket's blocking mode stays as it was.
        const auto got = ::recv (handle, buffer, (size_t) count, MSG_DONTWAIT);

        if (got >= 0)
            return (int) got;

        if (errno == EINTR)
            continue;

        return errno == EAGAIN || errno == EWOULDBLOCK ? wouldBlock : -1;
    }
#endif
}

int pollReadable (std::vector<PollEntry>& entries, int timeoutMs)
{
#if JUCE_WINDOWS
    std::vector<WSAPOLLFD> fds;
#else
    std::vector<pollfd> fds;
#endif
    // Maps each polled handle back to its entry, as skipped entries shift the positions. Handles
    // 5, -1, 9 give two polled handles and index 0, 2, so a result on the second marks entries[2].
    std::vector<size_t> index;
    fds.reserve (entries.size());
    index.reserve (entries.size());

    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].ready = false;

        if (entries[i].handle < 0)
            continue;

#if JUCE_WINDOWS
        fds.push_back ({ (SOCKET) entries[i].handle, POLLRDNORM, 0 });
#else
        fds.push_back ({ entries[i].handle, POLLIN, 0 });
#endif
        index.push_back (i);
    }

#if JUCE_WINDOWS
    const auto result = WSAPoll (fds.data(), (ULONG) fds.size(), timeoutMs);
#else
    const auto result = ::poll (fds.data(), (nfds_t) fds.size(), timeoutMs);
#endif

    if (result <= 0)
        return result < 0 ? -1 : 0;

    // Any returned event counts, hang-up and error included, so the caller gets to read and learn
    // that the connection is over.
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents != 0)
            entries[index[i]].ready = true;

    return result;
}

WakeSignal::WakeSignal()
{
#if ! JUCE_WINDOWS
    // If pipe fails, both members stay -1: notify and drain then do nothing, and pollReadable
    // skips the handle.
    int ends[2] = { -1, -1 };

    if (::pipe (ends) == 0)
    {
        // Non-blocking ends let notify return when the pipe is full and let drain stop when it is
        // empty. FD_CLOEXEC keeps the pipe out of programs this process starts.
        for (auto end : ends)
        {
            ::fcntl (end, F_SETFL, ::fcntl (end, F_GETFL, 0) | O_NONBLOCK);
            ::fcntl (end, F_SETFD, FD_CLOEXEC);
        }

        readEnd = ends[0];
        writeEnd = ends[1];
    }
#endif
}

WakeSignal::~WakeSignal()
{
#if ! JUCE_WINDOWS
    if (readEnd >= 0)
        ::close (readEnd);

    if (writeEnd >= 0)
        ::close (writeEnd);
#endif
}

void WakeSignal::notify()
{
#if ! JUCE_WINDOWS
    if (writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto ignored = ::write (writeEnd, &byte, 1); // a full pipe wakes already
    }
#endif
}

void WakeSignal::drain()
{
#if ! JUCE_WINDOWS
    char scratch[64];

    // Reads until the pipe is empty, so many notifies cost one wake-up; a byte left behind would
    // make the next poll return at once.
    while (readEnd >= 0 && ::read (readEnd, scratch, sizeof (scratch)) > 0)
    {
    }
#endif
}

bool secureRandomBytes (void* buffer, size_t count)
{
#if JUCE_WINDOWS
    return BCryptGenRandom (nullptr, (PUCHAR) buffer, (ULONG) count, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0;
#else
    auto* out = static_cast<unsigned char*> (buffer);
    size_t done = 0;

    #if JUCE_LINUX
    // getrandom may deliver fewer bytes than asked, so the loop goes on from done.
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

    // Carries on where getrandom stopped: with 20 of 32 bytes filled, 12 are read here.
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
    // A read that failed or ended early leaves done short, so a partly filled buffer is reported
    // as false and must not be used.
    return done == count;
#endif
}

} // namespace common::net
