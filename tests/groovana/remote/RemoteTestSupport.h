// Helpers of the drum machine's phone-remote suites: raw HTTP exchanges and open event streams on
// 127.0.0.1, per-case port blocks, and a loop library in the test's own audio folder.
#pragma once

#include "TestSupport.h"
#include "common/net/HttpTestClient.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace groovana::test
{

/** Every case gets its own block of 12 ports, so cases run in parallel: CTest runs each case of
    every file of the suite as a process of its own, at the same time as the others. A slot is
    taken by one case only: RemoteServerTests 0-9 and 15-29, RemoteStateTests 10-14,
    RemoteControlTests 30-39 (RemoteCrowdTests has a network of its own). */
inline int testPort (int slot)
{
    return 27000 + slot * 12;
}

using Reply = common::test::HttpReply;
using common::test::readUntilClosed;

/** Sends the bytes as they stand and reads until the server closes. */
inline Reply sendRaw (int port, const std::string& request, int timeoutMs = 4000)
{
    return common::test::exchange (port, juce::MemoryBlock (request.data(), request.size()), timeoutMs);
}

inline Reply request (int port, const juce::String& method, const juce::String& target, const std::string& body = {})
{
    auto text = (method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n").toStdString();

    if (! body.empty() || method == "POST")
        text += "Content-Type: text/plain\r\nContent-Length: " + std::to_string (body.size()) + "\r\n";

    return sendRaw (port, text + "\r\n" + body);
}

inline Reply get (int port, const juce::String& target)
{
    return request (port, "GET", target);
}

/** An open "/events" stream read piece by piece. */
struct EventStream
{
    EventStream (int port, const juce::String& target)
    {
        if (socket.connect ("127.0.0.1", port, 2000))
        {
            const auto text = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n";
            socket.write (text.toRawUTF8(), (int) text.getNumBytesAsUTF8());
        }
    }

    void pump (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;

        do
        {
            const auto ready = socket.waitUntilReady (true, 10);

            if (ready != 0)
            {
                char chunk[8192];
                const auto got = ready < 0 ? -1 : socket.read (chunk, (int) sizeof (chunk), false);

                if (got <= 0)
                {
                    closed = true;
                    return;
                }

                received += juce::String::fromUTF8 (chunk, got);
            }
        } while (juce::Time::getMillisecondCounter() < end);
    }

    /** Reads until the text received so far holds needle count times. */
    bool waitFor (const juce::String& needle, int count = 1, int timeoutMs = tra::test::hangLimitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (occurrences (needle) < count)
        {
            if (closed || juce::Time::getMillisecondCounter() > end)
                return false;

            pump (20);
        }

        return true;
    }

    int occurrences (const juce::String& needle) const
    {
        int n = 0;

        for (int at = received.indexOf (needle); at >= 0; at = received.indexOf (at + needle.length(), needle))
            ++n;

        return n;
    }

    bool waitClosed (int timeoutMs = tra::test::hangLimitMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! closed && juce::Time::getMillisecondCounter() < end)
            pump (20);

        return closed;
    }

    juce::StreamingSocket socket;
    juce::String received;
    bool closed = false;
};

} // namespace groovana::test
