// The HTTP side of the remote server: routes, answer headers, the bounded request reader,
// the port range, the connection caps, send time-outs and stopping.
#include "RemoteTestClient.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tra;
using namespace tra::test;

namespace
{
void expectClosedWithoutAnswer (const HttpReply& reply)
{
    EXPECT_TRUE (reply.closed);
    EXPECT_EQ (reply.raw.getSize(), 0u) << reply.raw.toString();
}

void expectCommonHeaders (const HttpReply& reply)
{
    EXPECT_TRUE (reply.closed);
    EXPECT_TRUE (reply.head.endsWith ("\r\nCache-Control: no-store\r\nConnection: close")) << reply.head;
    EXPECT_EQ (reply.header ("Content-Length").getIntValue(), (int) reply.body.getNumBytesAsUTF8());
}
} // namespace

TEST (RemoteHttp, RoutesServeTheBlobsAndRefuseTheRest)
{
    ServerFixture f (testPort (0));
    ASSERT_TRUE (f.started);

    struct Case
    {
        const char* method;
        juce::String target;
        int status;
        const char* type;
        juce::String body;
    };
    const Case cases[] = {
        { "GET", "/", 200, "text/html; charset=utf-8", "<html>controle</html>" },
        { "GET", f.admin ("/index.html"), 200, "text/html; charset=utf-8", "<html>controle</html>" },
        { "GET", "/index.html?k=errado", 200, "text/html; charset=utf-8", "<html>controle</html>" },
        { "GET", f.band ("/index.html"), 200, "text/html; charset=utf-8", "<html>banda</html>" },
        { "GET", f.band ("/"), 200, "text/html; charset=utf-8", "<html>banda</html>" },
        { "GET", "/m", 200, "text/html; charset=utf-8", "<html>banda</html>" },
        { "GET", f.admin ("/m"), 200, "text/html; charset=utf-8", "<html>banda</html>" },
        { "GET", "/icon.png", 200, "image/png", "PNGICON" },
        { "GET", "/apple-touch-icon.png", 200, "image/png", "PNGICON" },
        { "GET", "/manifest.json", 200, "application/manifest+json", RemoteServer::manifestText() },
        { "POST", "/", 404, "text/plain", "nao encontrado" },
        { "GET", "/M", 404, "text/plain", "nao encontrado" },
        { "GET", f.admin ("/outra"), 404, "text/plain", "nao encontrado" },
        { "GET", f.admin ("/cmd"), 405, "text/plain", "metodo nao permitido" },
        { "PUT", f.band ("/state"), 405, "text/plain", "metodo nao permitido" },
        { "POST", f.admin ("/ping"), 405, "text/plain", "metodo nao permitido" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + " " + c.target);
        const auto reply = exchange (f.port, juce::String (c.method) + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        EXPECT_EQ (reply.status, c.status);
        EXPECT_EQ (reply.header ("Content-Type"), c.type);
        EXPECT_EQ (reply.body, c.body);
        expectCommonHeaders (reply);
    }

    // Bytes that are no UTF-8 in the request line are only a path that does not exist.
    const char rawLine[] = "GET /\xff\xfe\xc3?k=\xe2\x82 HTTP/1.1\r\n\r\n";
    EXPECT_EQ (exchange (f.port, juce::MemoryBlock (rawLine, sizeof (rawLine) - 1)).status, 404);

    const auto manifest = juce::JSON::parse (RemoteServer::manifestText());
    EXPECT_EQ (manifest["name"].toString(), "TRILHORA");
    EXPECT_EQ (manifest["display"].toString(), "fullscreen");
    EXPECT_EQ (manifest["icons"][0]["sizes"].toString(), "512x512");
}

TEST (RemoteHttp, CurlSeesTheAnswers)
{
    ServerFixture f (testPort (1));
    ASSERT_TRUE (f.started);
    const auto base = "http://127.0.0.1:" + juce::String (f.port);

    struct Case
    {
        juce::StringArray args;
        const char* statusLine;
        const char* body;
    };
    const Case cases[] = {
        { { "-X", "GET", base + "/" }, "HTTP/1.1 200 OK", "<html>controle</html>" },
        { { "-X", "GET", base + "/m" }, "HTTP/1.1 200 OK", "<html>banda</html>" },
        { { "-X", "POST", "--data", "x", base + "/" }, "HTTP/1.1 404 Not Found", "nao encontrado" },
        { { "-X", "GET", base + f.admin ("/cmd") }, "HTTP/1.1 405 Method Not Allowed", "metodo nao permitido" },
    };

    for (auto& c : cases)
    {
        juce::StringArray args { "curl", "-sS", "-i", "--max-time", "5" };
        args.addArray (c.args);
        SCOPED_TRACE (args.joinIntoString (" "));
        int exitCode = -1;
        const auto out = runTool (args, &exitCode);
        EXPECT_EQ (exitCode, 0) << out;
        EXPECT_TRUE (out.startsWith (c.statusLine)) << out;
        EXPECT_TRUE (out.contains ("\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n")) << out;
        EXPECT_TRUE (out.endsWith (c.body)) << out;
    }

    // An out-of-range length is closed without a word: curl reports an empty reply.
    int exitCode = -1;
    const auto out = runTool ({ "curl", "-sS", "--max-time", "5", "-H", "Content-Length: 65537", base + f.admin ("/cmd") }, &exitCode);
    EXPECT_EQ (exitCode, 52) << out;
}

TEST (RemoteHttp, ContentLengthIsBounded)
{
    ServerFixture f (testPort (2));
    ASSERT_TRUE (f.started);
    juce::String lastCommand;
    std::mutex m;
    f.server.onCommand = [&] (const juce::var& v)
    { std::lock_guard<std::mutex> l (m); lastCommand = v["c"].toString(); return true; };

    const auto head = [&] (const juce::String& length)
    {
        return "POST " + f.admin ("/cmd") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + length + "\r\n\r\n";
    };

    // Exactly the limit is read whole.
    juce::String big ("{\"c\":\"grande\",\"p\":\"");
    big += juce::String::repeatedString ("a", 65536 - big.length() - 2) + "\"}";
    ASSERT_EQ (big.length(), 65536);
    auto reply = exchange (f.port, head ("65536") + big);
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (reply.body, "{\"ok\":true}");
    EXPECT_EQ (lastCommand, "grande");

    for (auto* length : { "65537", "-1", "-65536", "99999999999999999999" })
    {
        SCOPED_TRACE (length);
        expectClosedWithoutAnswer (exchange (f.port, head (length)));
    }

    // Bytes past the length are dropped; no length is an empty body (no JSON object).
    reply = exchange (f.port, head ("12") + "{\"c\":\"play\"}lixo-depois");
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (lastCommand, "play");

    reply = exchange (f.port, "POST " + f.admin ("/cmd") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n{\"c\":\"stop\"}");
    EXPECT_EQ (reply.status, 400);
    EXPECT_EQ (reply.body, "{\"error\":\"comando invalido\"}");
    EXPECT_EQ (lastCommand, "play");

    // The last Content-Length line wins, whatever its case.
    reply = exchange (f.port, "POST " + f.admin ("/cmd") + " HTTP/1.1\r\ncontent-length: 99\r\nCONTENT-LENGTH: 12\r\n\r\n{\"c\":\"next\"}");
    EXPECT_EQ (reply.status, 200);
    EXPECT_EQ (lastCommand, "next");
}

TEST (RemoteHttp, IncompleteRequestsAreClosedWithoutAnswer)
{
    common::HttpServer::Limits limits;
    limits.requestTimeoutMs = 1000;
    ServerFixture f (testPort (3), limits);
    ASSERT_TRUE (f.started);

    // A client that trickles its header steadily still runs out of time.
    {
        juce::StreamingSocket socket;
        ASSERT_TRUE (socket.connect ("127.0.0.1", f.port, 2000));
        const auto start = juce::Time::getMillisecondCounter();
        socket.write ("GET / HTTP/1.1\r\n", 16);
        bool closed = false;
        juce::MemoryBlock got;

        for (int i = 0; i < 20 && ! closed; ++i)
        {
            socket.write ("X-A: b\r\n", 8);
            closed = readUntilClosed (socket, got, 150);
        }

        EXPECT_TRUE (closed);
        EXPECT_EQ (got.getSize(), 0u);
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 2500u);
    }

    // Silence, a body that never comes, a huge header, a bare request line.
    expectClosedWithoutAnswer (exchange (f.port, juce::String()));
    expectClosedWithoutAnswer (exchange (f.port, "POST " + f.admin ("/cmd") + " HTTP/1.1\r\nContent-Length: 10\r\n\r\n{\"c\""));
    expectClosedWithoutAnswer (exchange (f.port, "GET / HTTP/1.1\r\nX: " + juce::String::repeatedString ("a", 40000)));
    expectClosedWithoutAnswer (exchange (f.port, "GET\r\n\r\n"));

    // The server is still there for the next phone.
    EXPECT_EQ (get (f.port, "/m").status, 200);
}

TEST (RemoteHttp, QueryParametersAndCleaning)
{
    struct Case
    {
        const char* query;
        const char* name;
        juce::String value;
    };
    const Case cases[] = {
        { "n=Ana+Paula", "n", "Ana Paula" },
        { "n=Jo%C3%A3o", "n", juce::String::fromUTF8 (u8"João") },
        { "kk=1&k=2", "k", "2" },
        { "k=1&k=2", "k", "1" },
        { "K=1", "k", "" },
        { "d=", "d", "" },
        { "", "k", "" },
        { "n=%FF%FE%4", "n", juce::String::charToString (0xff) + juce::String::charToString (0xfe) + "%4" }, // no UTF-8
        { "n=%zz%4", "n", "%zz%4" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.query);
        common::HttpServer::Request r;
        r.query = c.query;
        EXPECT_EQ (r.getParam (c.name), c.value);
    }

    EXPECT_EQ (common::HttpServer::cleanParam (" <b>\"Ana\"\r\n\t</b> ", 40), "bAna/b");
    EXPECT_EQ (common::HttpServer::cleanParam (juce::String::repeatedString ("x", 100), 64).length(), 64);
    EXPECT_EQ (common::HttpServer::cleanParam ("  musico  ", 3), "mus");
}

TEST (RemoteHttp, FirstFreePortOfTheRange)
{
    const auto first = testPort (4);
    juce::OwnedArray<juce::StreamingSocket> busy;

    for (int p = first; p < first + 6; ++p)
    {
        busy.add (new juce::StreamingSocket());
        ASSERT_TRUE (busy.getLast()->createListener (p, "127.0.0.1"));
    }

    RemoteServer server;
    server.setBindAddress ("127.0.0.1");
    ASSERT_TRUE (server.start (first));
    EXPECT_EQ (server.getPort(), first + 6);
    EXPECT_TRUE (server.isRunning());
    EXPECT_TRUE (server.start (9000));
    EXPECT_EQ (server.getPort(), first + 6);
    server.stop();
    EXPECT_EQ (server.getPort(), 0);
    EXPECT_FALSE (server.isRunning());

    for (int p = first + 6; p < first + 11; ++p)
    {
        busy.add (new juce::StreamingSocket());
        ASSERT_TRUE (busy.getLast()->createListener (p, "127.0.0.1"));
    }

    EXPECT_FALSE (server.start (first));
    EXPECT_FALSE (server.isRunning());
    EXPECT_EQ (server.getPort(), 0);

    busy.remove (3);
    ASSERT_TRUE (server.start (first));
    EXPECT_EQ (server.getPort(), first + 3);
}

TEST (RemoteHttp, OneAddressCannotTakeEverySlot)
{
    common::HttpServer::Limits limits;
    limits.requestTimeoutMs = 4000;
    ServerFixture f (testPort (5), limits);
    ASSERT_TRUE (f.started);
    ASSERT_EQ (limits.maxConnectionsPerAddress, 8);

    // Idle connections from 127.0.0.1 hold their slots until their requests time out.
    juce::OwnedArray<juce::StreamingSocket> idle;

    for (int i = 0; i < limits.maxConnectionsPerAddress; ++i)
    {
        idle.add (new juce::StreamingSocket());
        ASSERT_TRUE (idle.getLast()->connect ("127.0.0.1", f.port, 2000));
    }

    juce::Thread::sleep (200);
    const auto refused = get (f.port, "/m");
    EXPECT_TRUE (refused.closed);
    EXPECT_EQ (refused.raw.getSize(), 0u);

    // Two go: their places are free once the server has read them as closed and reaped them (a
    // request that comes before that is turned away like the one above).
    idle.remove (0);
    idle.remove (0);
    int status = 0;
    EXPECT_TRUE (pumpUntil ([&]
                            { return (status = get (f.port, "/m").status) == 200; }))
        << status;
}

TEST (RemoteHttp, TheComputerItselfGetsMoreConnectionsThanAPhoneAddress)
{
    // The program's own limits: its self-test talks to the server over loopback, several
    // streams open and more just closed, while a LAN address keeps the common cap.
    auto limits = RemoteServer::defaultLimits();
    limits.requestTimeoutMs = 4000;
    ServerFixture f (testPort (52), limits);
    ASSERT_TRUE (f.started);
    ASSERT_EQ (limits.maxConnectionsFromLoopback, 24);
    ASSERT_EQ (limits.maxConnectionsPerAddress, 8);

    std::vector<int> idle;

    for (int i = 0; i < 8; ++i)
        idle.push_back (connectFrom ("127.0.0.2", f.port));

    for (int i = 0; i < 24; ++i)
        idle.push_back (connectFrom ("127.0.0.1", f.port));

    ASSERT_EQ (std::count (idle.begin(), idle.end(), -1), 0);
    juce::Thread::sleep (200);

    // Full from both: no connection of the test has closed yet, so the counts are exact.
    const auto extra = getFrom ("127.0.0.1", f.port, "/m");
    EXPECT_EQ (extra.raw.getSize(), 0u) << "the 25th from the computer itself";
    const auto phone = getFrom ("127.0.0.2", f.port, "/m");
    EXPECT_TRUE (phone.closed);
    EXPECT_EQ (phone.raw.getSize(), 0u) << "the 9th from one LAN address";

    // One of the computer's own goes: its place is free once the server has seen it close
    // (a request that comes before that is turned away like the 25th).
    ::close (idle.back());
    idle.pop_back();
    int status = 0;
    EXPECT_TRUE (pumpUntil ([&]
                            { return (status = getFrom ("127.0.0.1", f.port, "/m").status) == 200; }))
        << "the 24th from the computer itself: " << status;

    for (auto fd : idle)
        if (fd >= 0)
            ::close (fd);
}

TEST (RemoteHttp, ConnectionLimitClosesNewOnesAtOnce)
{
    common::HttpServer::Limits limits;
    limits.requestTimeoutMs = 4000;
    limits.maxConnections = 5;
    ServerFixture f (testPort (6), limits);
    ASSERT_TRUE (f.started);

    juce::OwnedArray<juce::StreamingSocket> idle;

    for (int i = 0; i < 5; ++i)
    {
        idle.add (new juce::StreamingSocket());
        ASSERT_TRUE (idle.getLast()->connect ("127.0.0.1", f.port, 2000));
    }

    juce::Thread::sleep (200);
    const auto start = juce::Time::getMillisecondCounter();
    const auto refused = get (f.port, "/m");
    EXPECT_TRUE (refused.closed);
    EXPECT_EQ (refused.raw.getSize(), 0u);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1500u);
}

TEST (RemoteHttp, StalledReaderIsDroppedBySendTimeout)
{
    common::HttpServer::Limits limits;
    limits.sendTimeoutMs = 300;
    ServerFixture f (testPort (7), limits);
    ASSERT_TRUE (f.started);

    EventStream stalled (f.port, f.admin ("/events"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.server.countAdminStreams() == 1; }));

    // The phone reads nothing; documents pile up until a send gives up.
    juce::String filler = juce::String::repeatedString ("x", 100000);
    bool dropped = false;

    for (int i = 0; i < 200 && ! dropped; ++i)
    {
        f.server.setControlState ("{\"n\":" + juce::String (i) + ",\"f\":\"" + filler + "\"}");
        dropped = pumpUntil ([&]
                             { return f.server.countAdminStreams() == 0; },
                             50);
    }

    EXPECT_TRUE (dropped);
    EXPECT_TRUE (f.server.getClients().empty());
}

TEST (RemoteHttp, StopEndsStreamsAndAGonePhoneHurtsNothing)
{
    ServerFixture f (testPort (8));
    ASSERT_TRUE (f.started);
    f.server.setControlState ("{\"a\":1}");
    f.server.setBandState ("{\"b\":1}");

    // A phone that vanishes mid-stream: the next send fails quietly (no signal kills us).
    {
        EventStream gone (f.port, f.admin ("/events", "&d=sumiu"));
        ASSERT_TRUE (gone.waitFor ("data: {\"a\":1}"));
    }

    for (int i = 2; i < 40 && f.server.countAdminStreams() > 0; ++i)
    {
        f.server.setControlState ("{\"a\":" + juce::String (i) + "}");
        pumpFor (50);
    }

    EXPECT_EQ (f.server.countAdminStreams(), 0);
    f.server.setControlState ("{\"a\":1}");

    EventStream a (f.port, f.admin ("/events"));
    EventStream b (f.port, f.band ("/events", "&d=t1"));
    EventStream c (f.port, f.band ("/events", "&d=t2"));
    ASSERT_TRUE (a.waitFor ("data: ") && b.waitFor ("data: ") && c.waitFor ("data: "));
    EXPECT_EQ (f.server.countBandStreams(), 2);

    const auto start = juce::Time::getMillisecondCounter();
    f.server.stop();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
    EXPECT_EQ (f.server.getPort(), 0);
    EXPECT_TRUE (a.waitClosed() && b.waitClosed() && c.waitClosed());
    EXPECT_EQ (f.server.countAdminStreams() + f.server.countBandStreams(), 0);
    EXPECT_TRUE (f.server.getClients().empty());

    // Everything but the connections survives a restart.
    ASSERT_TRUE (f.server.start (f.port));
    const auto state = get (f.port, f.band ("/state"));
    EXPECT_EQ (state.body, "{\"b\":1}");
}

TEST (RemoteHttp, RestartsLeaveNothingBehind)
{
    const auto openHandles = []
    { return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFilesAndDirectories); };

    ServerFixture f (testPort (9));
    ASSERT_TRUE (f.started);
    f.server.stop();
    const auto before = openHandles();

    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE (f.server.start (f.port));
        EXPECT_EQ (get (f.port, f.admin ("/ping")).status, 200);
        EventStream stream (f.port, f.admin ("/events"));
        ASSERT_TRUE (pumpUntil ([&]
                                { return f.server.countAdminStreams() == 1; }));
        f.server.stop();
        EXPECT_TRUE (stream.waitClosed());
    }

    EXPECT_EQ (openHandles(), before);
}
