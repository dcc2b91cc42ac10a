// A raw HTTP client on 127.0.0.1 for the remote-server suites: whole exchanges read until the
// server closes, and open event streams read piece by piece.
#pragma once

#include "TestSupport.h"
#include "common/net/LoopbackCrowd.h"
#include "trilhora/remote/RemoteServer.h"

#include <atomic>
#include <gtest/gtest.h>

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

using common::test::closedByServer;
using common::test::connectFrom;
using common::test::exchangeFrom;
using common::test::getFrom;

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
    bool waitFor (const juce::String& needle, int timeoutMs = hangLimitMs, int from = 0)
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
        } while (juce::Time::getMillisecondCounter() < end);
    }

    bool waitClosed (int timeoutMs = hangLimitMs)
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
        server.setClock ([this]
                         { return clockMs.load(); });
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
