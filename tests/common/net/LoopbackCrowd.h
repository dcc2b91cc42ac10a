// Hostile crowds on loopback for the suites of both phone-remote servers: connections from
// other loopback addresses (all of 127/8 is the loopback's, so one test can be many phones) and
// a crowd that holds slow request bodies from several of them.
#pragma once

#include "common/net/HttpTestClient.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace common::test
{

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

/** Holds perAddress connections open from each source address, each opened with what head
    sends; with trickleMs above 0 each then sends trickleBytes more bytes every trickleMs (a slow
    body after a head that announces one, or a head that never ends). A connection the server
    closes is opened again at once. */
class Crowd
{
public:
    Crowd (int port, std::vector<std::string> sources, int perAddress, juce::String head, int trickleMs = 0, int trickleBytes = 1) :
        thread ([=]
                { run (port, sources, perAddress, head, trickleMs, trickleBytes); })
    {
    }

    ~Crowd()
    {
        quit = true;
        thread.join();
    }

    std::atomic<int> opened { 0 };

private:
    void run (int port, const std::vector<std::string>& sources, int perAddress, const juce::String& head, int trickleMs, int trickleBytes)
    {
        const std::string trickled ((size_t) trickleBytes, 'x');
        std::vector<std::pair<size_t, int>> open; // source, fd
        auto lastTrickle = juce::Time::getMillisecondCounter();

        while (! quit)
        {
            for (size_t s = 0; s < sources.size(); ++s)
            {
                auto count = std::count_if (open.begin(), open.end(), [s] (auto& o)
                                            { return o.first == s; });

                for (; count < perAddress; ++count)
                {
                    const auto fd = connectFrom (sources[s].c_str(), port);

                    if (fd < 0)
                        break;

                    ::send (fd, head.toRawUTF8(), head.getNumBytesAsUTF8(), MSG_NOSIGNAL);
                    open.push_back ({ s, fd });
                    ++opened;
                }
            }

            const auto now = juce::Time::getMillisecondCounter();
            const bool trickle = trickleMs > 0 && now - lastTrickle >= (juce::uint32) trickleMs;

            if (trickle)
                lastTrickle = now;

            for (auto it = open.begin(); it != open.end();)
            {
                if (closedByServer (it->second) || (trickle && ::send (it->second, trickled.data(), trickled.size(), MSG_NOSIGNAL) < 0))
                {
                    ::close (it->second);
                    it = open.erase (it);
                }
                else
                {
                    ++it;
                }
            }

            juce::Thread::sleep (5);
        }

        for (auto& o : open)
            ::close (o.second);
    }

    std::atomic<bool> quit { false };
    std::thread thread;
};

/** count polls of target, each from the address sourceOf gives for its number; how many of
    them were answered 200. */
inline int answeredPolls (int port, const juce::String& target, int count, const std::function<std::string (int)>& sourceOf)
{
    int answered = 0;

    for (int i = 0; i < count; ++i)
    {
        if (exchangeFrom (sourceOf (i).c_str(), port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 2000).status == 200)
            ++answered;

        juce::Thread::sleep (50);
    }

    return answered;
}

/** A phone at source that has asked target (with a valid code) once before the crowd comes, then
    count times; how many of those were answered 200. */
inline int answeredPolls (const char* source, int port, const juce::String& target, int count, const std::function<void()>& crowdArrives)
{
    if (getFrom (source, port, target).status != 200)
        return -1;

    crowdArrives();
    return answeredPolls (port, target, count, [source] (int)
                          { return std::string (source); });
}

/** n loopback addresses from 127.0.first.1 on, one a number (250 to a block). */
inline std::vector<std::string> loopbackAddresses (int first, int n)
{
    std::vector<std::string> addresses;

    for (int i = 0; i < n; ++i)
        addresses.push_back ("127.0." + std::to_string (first + i / 250) + "." + std::to_string (i % 250 + 1));

    return addresses;
}

/** The attack: six loopback addresses, each holding as many slow bodies as the server lets it. */
inline std::vector<std::string> sixAttackers()
{
    return { "127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7" };
}

/** One who holds a valid code pins the slots: each of the addresses gives the code once (so the
    server knows it as a phone of the band), then holds slow bodies with the code in their heads,
    sent a little faster than the server's minimum body rate (55 bytes every 50 ms). */
inline std::unique_ptr<Crowd> slowBodiesWithACode (int port, const std::vector<std::string>& sources, const juce::String& pingWithCode, const juce::String& postWithCode)
{
    for (auto& source : sources)
        EXPECT_EQ (getFrom (source.c_str(), port, pingWithCode).status, 200) << source;

    const auto head = "POST " + postWithCode + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 60000\r\n\r\n";
    return std::make_unique<Crowd> (port, sources, 8, head, 50, 55);
}

/** Strangers that trickle request heads that never end, from a hundred addresses. */
inline std::unique_ptr<Crowd> hundredTricklingHeads (int port)
{
    return std::make_unique<Crowd> (port, loopbackAddresses (10, 100), 2, "GET /?k=", 200);
}

} // namespace common::test
