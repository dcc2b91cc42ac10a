// Loopback load on the remote server. Run in Release (scripts/bench.sh tra_remote_bench).
#include "trilhora/remote/RemoteServer.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace
{
    constexpr int benchPort = 24900;
    const char* const adminCode = "bench23456";

    /** Reads until the peer closes; false on a time-out. */
    bool readToEnd (juce::StreamingSocket& socket)
    {
        char chunk[8192];

        for (;;)
        {
            if (socket.waitUntilReady (true, 2000) <= 0)
                return false;

            if (socket.read (chunk, (int) sizeof (chunk), false) <= 0)
                return true;
        }
    }

    std::unique_ptr<tra::RemoteServer> makeServer (int port, common::HttpServer::Limits limits = {})
    {
        auto server = std::make_unique<tra::RemoteServer>();
        server->setBindAddress ("127.0.0.1");
        server->setLimits (limits);
        server->setAdminCode (adminCode);
        server->setBandCode ("band234567");

        // A control document of a realistic size: a show of 30 songs with their parts.
        juce::String doc ("{\"playing\":true,\"position\":12.5,\"songs\":[");

        for (int i = 0; i < 30; ++i)
            doc << (i > 0 ? "," : "") << "{\"id\":\"" << juce::Uuid().toString() << "\",\"title\":\"Musica " << i
                << "\",\"parts\":[\"Intro\",\"Verso\",\"Refrao\",\"Ponte\",\"Final\"]}";

        server->setControlState (doc + "]}");

        if (! server->start (port))
            return nullptr;

        return server;
    }
}

static void stateRequests (benchmark::State& state)
{
    static std::unique_ptr<tra::RemoteServer> server;

    if (state.thread_index() == 0)
        server = makeServer (benchPort);

    const auto request = juce::String ("GET /state?k=") + adminCode + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    for (auto _ : state)
    {
        juce::StreamingSocket socket;

        if (! socket.connect ("127.0.0.1", benchPort, 2000)
             || socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8()) < 0
             || ! readToEnd (socket))
        {
            state.SkipWithError ("request failed");
            break;
        }
    }

    state.SetItemsProcessed (state.iterations());

    if (state.thread_index() == 0)
        server.reset();
}
BENCHMARK (stateRequests)->Threads (1)->Threads (4)->Threads (8)->UseRealTime()->Unit (benchmark::kMicrosecond);

static void stateReachesFiftyStreams (benchmark::State& state)
{
    constexpr int streams = 50;

    // 50 streams from one address exceed the phone limits on purpose: this measures fan-out.
    common::HttpServer::Limits limits;
    limits.maxConnections = 64;
    limits.maxConnectionsPerAddress = 64;
    auto server = makeServer (benchPort + 20, limits);

    if (server == nullptr)
    {
        state.SkipWithError ("no port");
        return;
    }

    juce::OwnedArray<juce::StreamingSocket> sockets;
    const auto request = juce::String ("GET /events?k=") + adminCode + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    for (int i = 0; i < streams; ++i)
    {
        auto* s = sockets.add (new juce::StreamingSocket());

        if (! s->connect ("127.0.0.1", server->getPort(), 2000))
        {
            state.SkipWithError ("connect failed");
            return;
        }

        s->write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());
    }

    while (server->countAdminStreams() < streams)
        juce::Thread::sleep (1);

    // Drain the opening events.
    char chunk[65536];
    juce::Thread::sleep (50);

    for (auto* s : sockets)
        while (s->waitUntilReady (true, 0) > 0 && s->read (chunk, (int) sizeof (chunk), false) > 0) {}

    std::int64_t counter = 0;

    for (auto _ : state)
    {
        const auto marker = "\"n\":" + juce::String (++counter) + "}";
        server->setControlState ("{\"playing\":true,\"n\":" + juce::String (counter) + "}");

        for (auto* s : sockets)
        {
            juce::String got;

            while (! got.contains (marker))
            {
                if (s->waitUntilReady (true, 2000) <= 0)
                {
                    state.SkipWithError ("stream stalled");
                    return;
                }

                const auto n = s->read (chunk, (int) sizeof (chunk), false);

                if (n <= 0)
                {
                    state.SkipWithError ("stream closed");
                    return;
                }

                got += juce::String::fromUTF8 (chunk, n);
            }
        }
    }

    state.counters["streams"] = streams;
    server->stop();
}
BENCHMARK (stateReachesFiftyStreams)->UseRealTime()->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
