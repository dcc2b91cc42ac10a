// Loopback load on the remote server. Run in Release (scripts/bench.sh tra_remote_bench).
// stateVersusNginx puts the same "/state" answer behind nginx (Debian's nginx-light, when it is
// installed) and prints both servers' requests per second at 4 connections and their ratio.
#include "trilhora/remote/RemoteServer.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr int benchPort = 24900;
// Goes into the request URLs as it is, without escaping, so it must hold only characters that are
// plain in a query.
const char* const adminCode = "bench23456";

/** Reads until the peer closes; false on a time-out. */
bool readToEnd (juce::StreamingSocket& socket)
{
    char chunk[8192];

    for (;;)
    {
        // waitUntilReady gives 0 on a time-out and -1 on an error, so both end here. The 2 seconds
        // apply to each wait, not to the whole answer.
        if (socket.waitUntilReady (true, 2000) <= 0)
            return false;

        if (socket.read (chunk, (int) sizeof (chunk), false) <= 0)
            return true;
    }
}

// The ids are new on every call, so two documents have the same length but not the same content.
juce::String controlDocument()
{
    // A control document of a realistic size: a show of 30 songs with their parts.
    juce::String doc ("{\"playing\":true,\"position\":12.5,\"songs\":[");

    for (int i = 0; i < 30; ++i)
        doc << (i > 0 ? "," : "") << "{\"id\":\"" << juce::Uuid().toString() << "\",\"title\":\"Musica " << i
            << "\",\"parts\":[\"Intro\",\"Verso\",\"Refrao\",\"Ponte\",\"Final\"]}";

    return doc + "]}";
}

/** The program's own limits (24 connections from the computer itself). */
std::unique_ptr<tra::RemoteServer> makeServer (int port, common::HttpServer::Limits limits = tra::RemoteServer::defaultLimits())
{
    auto server = std::make_unique<tra::RemoteServer>();
    server->setBindAddress ("127.0.0.1");
    server->setLimits (limits);
    server->setAdminCode (adminCode);
    server->setBandCode ("band234567");
    server->setControlState (controlDocument());

    // Address, limits, codes and document are all set before the server starts, so the first
    // request already finds them in place. A null result means the server could not start, for
    // example because the port is taken.
    if (! server->start (port))
        return nullptr;

    return server;
}
} // namespace

static void stateRequests (benchmark::State& state)
{
    // The library calls this function once in each thread, so the server is static for all of them
    // to share. Thread 0 creates it before the loop and frees it after. This works because the
    // threads wait for one another at the start and at the end of the timed loop.
    static std::unique_ptr<tra::RemoteServer> server;
    static std::atomic<int> port { 0 };

    if (state.thread_index() == 0)
    {
        server = makeServer (benchPort);
        // Without a server the port stays 0, every connect fails and the run is reported as an
        // error.
        port = server != nullptr ? server->getPort() : 0;
    }

    const auto request = juce::String ("GET /state?k=") + adminCode + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    for (auto _ : state)
    {
        juce::StreamingSocket socket;

        // The port is read inside the loop because only there is it certain that thread 0 has
        // stored it. Connecting is part of the measured time, as each request has its own socket.
        if (! socket.connect ("127.0.0.1", port.load(), 2000) || socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8()) < 0 || ! readToEnd (socket))
        {
            state.SkipWithError ("request failed");
            // Leaves the loop rather than the function, so thread 0 still gets to free the server
            // below.
            break;
        }
    }

    state.SetItemsProcessed (state.iterations());

    if (state.thread_index() == 0)
        server.reset();
}
// Clients spend much of their time waiting on sockets, which CPU time would not show, so the rates
// use the wall clock.
BENCHMARK (stateRequests)->Threads (1)->Threads (4)->Threads (8)->UseRealTime()->Unit (benchmark::kMicrosecond);

static void stateReachesFiftyStreams (benchmark::State& state)
{
    constexpr int streams = 50;

    // 50 streams from one address exceed the phone limits on purpose: this measures fan-out.
    common::HttpServer::Limits limits;
    // All 50 streams come from the loopback address, so each of the three limits has to be above
    // 50; raising only one would leave the others to refuse streams.
    limits.maxConnections = 64;
    limits.maxConnectionsPerAddress = 64;
    limits.maxConnectionsFromLoopback = 64;
    auto server = makeServer (benchPort + 20, limits);

    if (server == nullptr)
    {
        state.SkipWithError ("no port");
        return;
    }

    // Declared after the server, so on every return the sockets are closed and freed before the
    // server is destroyed.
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

    // Writing a request does not mean the server has taken it up yet. Polling once per
    // millisecond, for about 5 seconds at least, makes sure all 50 streams are registered before a
    // state is sent.
    for (int waited = 0; server->countAdminStreams() < streams; ++waited)
    {
        if (waited > 5000)
        {
            state.SkipWithError ("streams refused");
            return;
        }

        juce::Thread::sleep (1);
    }

    // Drain the opening events.
    char chunk[65536];
    // Gives the opening events time to arrive. The loop below waits 0 ms per check, so it takes
    // only what is already there, and anything left over would be read as part of the first timed
    // pass.
    juce::Thread::sleep (50);

    for (auto* s : sockets)
        while (s->waitUntilReady (true, 0) > 0 && s->read (chunk, (int) sizeof (chunk), false) > 0)
        {
        }

    std::int64_t counter = 0;

    for (auto _ : state)
    {
        // The number is new in each pass, and the closing brace belongs to the marker: without it,
        // a search for 1 would also match 12.
        const auto marker = "\"n\":" + juce::String (++counter) + "}";
        server->setControlState ("{\"playing\":true,\"n\":" + juce::String (counter) + "}");

        // The streams are read in turn, and the pass ends when the last one has the new state, so
        // the time is that of the whole fan-out.
        for (auto* s : sockets)
        {
            // Text is collected across reads because TCP may split an event anywhere, even inside
            // the marker.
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

namespace
{
/** Requests per second of GET target on 127.0.0.1:port, from `connections` clients that
        each send one request per connection and read the answer to its end, for durationMs. */
double requestsPerSecond (int port, const juce::String& target, int connections, int durationMs, bool& failed)
{
    const auto request = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (port) + "\r\n\r\n";
    // Shared by all client threads through the lambda's reference capture, hence atomic.
    std::atomic<long> done { 0 };
    std::atomic<bool> stop { false }, error { false };
    std::vector<std::thread> clients;
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int c = 0; c < connections; ++c)
        clients.emplace_back ([&]
                              {
                while (! stop)
                {
                    juce::StreamingSocket socket;

                    if (! socket.connect ("127.0.0.1", port, 2000)
                         || socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8()) < 0
                         || ! readToEnd (socket))
                    {
                        error = true;
                        // Only this client stops; the others go on until the time is up, and the
                        // caller learns of the failure after the join.
                        return;
                    }

                    ++done;
                } });

    juce::Thread::sleep (durationMs);
    stop = true;

    // The threads use locals of this function by reference, so all must have ended before it
    // returns. A client checks stop only between requests, so its last one is finished and
    // counted.
    for (auto& t : clients)
        t.join();

    failed = error.load();
    // Divides by the time that really passed, including those last requests: 60,000 requests in
    // 3,010 ms give about 19,934 per second, not 20,000.
    return (double) done.load() * 1000.0 / (juce::Time::getMillisecondCounterHiRes() - start);
}

/** nginx serving the same document at "/state" on 127.0.0.1 from a folder of its own, in
        its packaged default shape (a master and one worker per core), closing after each
        answer like the phone server. Stops and removes itself when destroyed. */
struct Nginx
{
    Nginx (int port, const juce::String& document)
    {
        const auto binary = juce::File ("/usr/sbin/nginx");

        // Returning early leaves running false, which the benchmark takes as having no nginx to
        // compare with.
        if (! binary.existsAsFile())
            return;

        // TemporaryFile only picks an unused name; the directory itself is made here.
        dir.getFile().createDirectory();
        dir.getFile().getChildFile ("state.json").replaceWithText (document);
        config = dir.getFile().getChildFile ("nginx.conf");
        const auto root = dir.getFile().getFullPathName();
        // With the daemon off, nginx remains the child process that this object can wait for or
        // kill. The pid file, logs and temporary paths all lie in its own folder, so no system
        // directory has to be writable. keepalive_timeout 0 is essential: readToEnd sees the end
        // of an answer only when the connection closes.
        config.replaceWithText ("daemon off;\nworker_processes auto;\npid " + root + "/nginx.pid;\n"
                                                                                     "error_log " +
                                root + "/error.log;\nevents { worker_connections 1024; }\n"
                                       "http {\n access_log off;\n keepalive_timeout 0;\n"
                                       " client_body_temp_path " +
                                root + "/body;\n proxy_temp_path " + root + "/proxy;\n"
                                                                            " fastcgi_temp_path " +
                                root + "/fastcgi;\n uwsgi_temp_path " + root + "/uwsgi;\n"
                                                                               " scgi_temp_path " +
                                root + "/scgi;\n"
                                       " server {\n  listen 127.0.0.1:" +
                                juce::String (port) + ";\n  root " + root + ";\n"
                                                                            "  location = /state {\n   default_type \"application/json; charset=utf-8\";\n"
                                                                            "   add_header Cache-Control no-store;\n   try_files /state.json =404;\n  }\n }\n}\n");

        // The log is also named on the command line because nginx opens its error log before it
        // has read the configuration.
        if (! process.start (juce::StringArray { binary.getFullPathName(), "-p", root, "-c", config.getFullPathName(), "-e", root + "/error.log" }))
            return;

        // Up to 100 tries with 20 ms between them, so about 2 seconds when connections are refused
        // at once.
        for (int i = 0; i < 100 && ! running; ++i)
        {
            juce::StreamingSocket probe;
            running = probe.connect ("127.0.0.1", port, 100);

            if (! running)
                juce::Thread::sleep (20);
        }
    }

    ~Nginx()
    {
        if (process.isRunning())
        {
            // A second nginx with the same prefix and configuration finds the pid file and tells
            // the master to stop, and the master ends its workers. Killing comes last, since a
            // killed master can no longer do that.
            juce::ChildProcess stopper;

            if (stopper.start (juce::StringArray { "/usr/sbin/nginx", "-p", dir.getFile().getFullPathName(), "-c", config.getFullPathName(), "-e", dir.getFile().getFullPathName() + "/error.log", "-s", "stop" }))
                stopper.waitForProcessToFinish (5000);

            if (! process.waitForProcessToFinish (5000))
                process.kill();
        }
    }

    juce::TemporaryFile dir;
    juce::File config;
    juce::ChildProcess process;
    bool running = false;
};
} // namespace

static void stateVersusNginx (benchmark::State& state)
{
    constexpr int connections = 4;
    constexpr int durationMs = 3000;
    const auto document = controlDocument();
    auto server = makeServer (benchPort + 40);

    if (server == nullptr)
    {
        state.SkipWithError ("no port");
        return;
    }

    // makeServer has already set a document with other ids. Replacing it with this one makes both
    // servers send the same body.
    server->setControlState (document);
    Nginx nginx (benchPort + 41, document);

    for (auto _ : state)
    {
        bool failed = false;
        // The two servers are loaded one after the other, so they do not compete for the processor
        // while being measured.
        const auto ours = requestsPerSecond (server->getPort(), juce::String ("/state?k=") + adminCode, connections, durationMs, failed);

        if (failed)
        {
            state.SkipWithError ("request failed");
            return;
        }

        // Stored before nginx is looked at, so this figure is reported on machines without it too.
        state.counters["ours_req_per_s"] = ours;

        if (! nginx.running)
        {
            state.SetLabel ("nginx not installed: no ratio");
            continue;
        }

        const auto theirs = requestsPerSecond (benchPort + 41, "/state", connections, durationMs, failed);

        if (failed)
        {
            state.SkipWithError ("nginx request failed");
            return;
        }

        state.counters["nginx_req_per_s"] = theirs;
        // Above 1 the program's server is the faster one: 18,000 against 24,000 requests per
        // second gives 0.75.
        state.counters["ratio_vs_nginx"] = ours / theirs;
    }
}
// One pass is enough because each server is already loaded for 3 seconds. The results are in the
// counters; the reported time is merely the length of the pass.
BENCHMARK (stateVersusNginx)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
