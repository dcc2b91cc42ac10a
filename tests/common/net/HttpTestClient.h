// A raw HTTP client on 127.0.0.1 for the suites of both phone-remote servers: whole exchanges
// read until the server closes, with the answer split into status, headers and body.
#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <string>

namespace common::test
{

struct HttpReply
{
    bool closed = false; ///< the server closed the connection within the time
    juce::MemoryBlock raw;
    juce::String head; ///< status line and headers, without the blank line
    juce::String body;
    int status = 0;

    juce::String header (const juce::String& name) const
    {
        juce::StringArray lines;
        lines.addLines (head);

        for (auto& line : lines)
            if (line.startsWithIgnoreCase (name + ":"))
                return line.fromFirstOccurrenceOf (":", false, false).trim();

        return {};
    }
};

/** Reads what arrives until the peer closes or the time runs out. */
inline bool readUntilClosed (juce::StreamingSocket& socket, juce::MemoryBlock& into, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    char chunk[8192];

    while (juce::Time::getMillisecondCounter() < end)
    {
        const auto ready = socket.waitUntilReady (true, 20);

        if (ready < 0)
            return true;

        if (ready == 0)
            continue;

        const auto got = socket.read (chunk, (int) sizeof (chunk), false);

        if (got <= 0)
            return true;

        into.append (chunk, (size_t) got);
    }

    return false;
}

/** The text without its "Set-Cookie" header line: the answer to a phone's first right code
    carries its session's. */
inline juce::String withoutSetCookie (const juce::String& text)
{
    const auto at = text.indexOf ("\r\nSet-Cookie: ");
    return at < 0 ? text : text.substring (0, at) + text.substring (text.indexOf (at + 2, "\r\n"));
}

inline HttpReply splitReply (HttpReply reply)
{
    const auto text = reply.raw.toString();
    reply.head = text.upToFirstOccurrenceOf ("\r\n\r\n", false, false);
    reply.body = text.fromFirstOccurrenceOf ("\r\n\r\n", false, false);
    reply.status = reply.head.fromFirstOccurrenceOf (" ", false, false).getIntValue();
    return reply;
}

/** Sends the bytes as they stand and reads the whole answer. */
inline HttpReply exchange (int port, const juce::MemoryBlock& request, int timeoutMs = 4000)
{
    HttpReply reply;
    juce::StreamingSocket socket;

    if (! socket.connect ("127.0.0.1", port, 2000))
    {
        ADD_FAILURE() << "no connection to port " << port;
        return reply;
    }

    socket.write (request.getData(), (int) request.getSize());
    reply.closed = readUntilClosed (socket, reply.raw, timeoutMs);
    return splitReply (reply);
}

inline HttpReply exchange (int port, const juce::String& request, int timeoutMs = 4000)
{
    return exchange (port, juce::MemoryBlock (request.toRawUTF8(), request.getNumBytesAsUTF8()), timeoutMs);
}

inline HttpReply get (int port, const juce::String& target)
{
    return exchange (port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

/** A POST of the body's bytes as they stand (they need not be valid UTF-8). */
inline HttpReply post (int port, const juce::String& target, const std::string& body)
{
    const auto head = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                         "Content-Length: " +
                      juce::String ((int) body.size()) + "\r\n\r\n";
    juce::MemoryBlock request (head.toRawUTF8(), head.getNumBytesAsUTF8());
    request.append (body.data(), body.size());
    return exchange (port, request);
}

inline HttpReply post (int port, const juce::String& target, const juce::String& body)
{
    return post (port, target, body.toStdString());
}

} // namespace common::test
