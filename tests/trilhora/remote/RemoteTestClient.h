// A raw HTTP client on 127.0.0.1 for the remote-server suites: whole exchanges read until the
// server closes, and open event streams read piece by piece.
#pragma once

#include "trilhora/remote/RemoteServer.h"
#include "common/net/HttpTestClient.h"

#include <gtest/gtest.h>
#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tra::test
{

/** Ports of the suites: every test case gets its own block of 12, so cases run in parallel. */
inline int testPort (int slot)
{
    return 24000 + slot * 12;
}

using common::test::exchange;
using common::test::get;
using common::test::HttpReply;
using common::test::post;
using common::test::readUntilClosed;

/** A TCP connection to 127.0.0.1:port from another loopback address (127.0.0.2 and on: all
    of 127/8 is the loopback's), so one test can be several phones. -1 when it fails. */
inline int connectFrom (const char* source, int port)
{
    const auto fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return -1;

    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton (AF_INET, source, &local.sin_addr);
    sockaddr_in remote {};
    remote.sin_family = AF_INET;
    remote.sin_port = htons ((uint16_t) port);
    ::inet_pton (AF_INET, "127.0.0.1", &remote.sin_addr);

    if (::bind (fd, (sockaddr*) &local, sizeof (local)) != 0 || ::connect (fd, (sockaddr*) &remote, sizeof (remote)) != 0)
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

/** True when the server has closed the connection (reading whatever came first). */
inline bool closedByServer (int fd, int waitMs = 0)
{
    pollfd p { fd, POLLIN, 0 };

    if (::poll (&p, 1, waitMs) <= 0)
        return false;

    char scratch[4096];
    return ::recv (fd, scratch, sizeof (scratch), MSG_DONTWAIT) <= 0;
}

/** One whole exchange from another loopback address. */
inline HttpReply exchangeFrom (const char* source, int port, const juce::String& request, int timeoutMs = 4000)
{
    HttpReply reply;
    const auto fd = connectFrom (source, port);

    if (fd < 0)
        return reply;

    ::send (fd, request.toRawUTF8(), request.getNumBytesAsUTF8(), MSG_NOSIGNAL);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    char chunk[8192];

    while (juce::Time::getMillisecondCounter() < end)
    {
        pollfd p { fd, POLLIN, 0 };

        if (::poll (&p, 1, 20) <= 0)
            continue;

        const auto got = ::recv (fd, chunk, sizeof (chunk), 0);

        if (got <= 0)
        {
            reply.closed = true;
            break;
        }

        reply.raw.append (chunk, (size_t) got);
    }

    ::close (fd);
    return splitReply (reply);
}

inline HttpReply getFrom (const char* source, int port, const juce::String& target)
{
    return exchangeFrom (source, port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

/** An open "/events" stream. */
struct EventStream
{
    EventStream (int port, const juce::String& target)
    {
        if (socket.connect ("127.0.0.1", port, 2000))
        {
            const auto request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
            socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());
        }
    }

    /** Reads until the text received so far contains needle (from position from on). */
    bool waitFor (const juce::String& needle, int timeoutMs = 3000, int from = 0)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (received.indexOf (from, needle) < 0)
        {
            if (closed || juce::Time::getMillisecondCounter() > end)
                return false;

            pump (20);
        }

        return true;
    }

    /** Reads whatever arrives within the time. */
    void pump (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        do
        {
            const auto ready = socket.waitUntilReady (true, 10);

            if (ready < 0)
            {
                closed = true;
                return;
            }

            if (ready > 0)
            {
                char chunk[8192];
                const auto got = socket.read (chunk, (int) sizeof (chunk), false);

                if (got <= 0)
                {
                    closed = true;
                    return;
                }

                received += juce::String::fromUTF8 (chunk, got);
            }
        }
        while (juce::Time::getMillisecondCounter() < end);
    }

    bool waitClosed (int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! closed && juce::Time::getMillisecondCounter() < end)
            pump (20);

        return closed;
    }

    /** The events after the header block, each without its blank-line end. */
    juce::StringArray events() const
    {
        juce::StringArray result;
        auto rest = received.fromFirstOccurrenceOf ("\r\n\r\n", false, false);

        while (rest.contains ("\n\n"))
        {
            result.add (rest.upToFirstOccurrenceOf ("\n\n", false, false));
            rest = rest.fromFirstOccurrenceOf ("\n\n", false, false);
        }

        return result;
    }

    juce::StreamingSocket socket;
    juce::String received;
    bool closed = false;
};

/** A server on 127.0.0.1 with known codes, pages and a clock the test moves. */
struct ServerFixture
{
    static constexpr const char* adminCode = "adm2345678";
    static constexpr const char* bandCode = "band234567";

    explicit ServerFixture (int firstPort, common::HttpServer::Limits limits = {})
    {
        server.setBindAddress ("127.0.0.1");
        server.setLimits (limits);
        server.setClock ([this] { return clockMs.load(); });
        server.setAdminCode (adminCode);
        server.setBandCode (bandCode);
        server.setContent (block ("<html>controle</html>"), block ("<html>banda</html>"), block ("PNGICON"));
        started = server.start (firstPort);
        port = server.getPort();
    }

    static juce::MemoryBlock block (const char* text)
    {
        return juce::MemoryBlock (text, strlen (text));
    }

    juce::String admin (const juce::String& path, const juce::String& more = {}) const
    {
        return path + "?k=" + adminCode + more;
    }

    juce::String band (const juce::String& path, const juce::String& more = {}) const
    {
        return path + "?k=" + bandCode + more;
    }

    std::atomic<juce::int64> clockMs { 1700000000000 };
    RemoteServer server;
    bool started = false;
    int port = 0;
};

} // namespace tra::test
