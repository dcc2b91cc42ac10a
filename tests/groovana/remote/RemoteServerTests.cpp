// The drum machine's phone server on 127.0.0.1: routes and answers, the access code and the
// lock-out on a clock the test moves, commands, request limits, event streams and stop.
#include "RemoteTestSupport.h"

#include "groovana/remote/RemoteServer.h"

#include <mutex>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace groovana;
using namespace groovana::test;

namespace
{
constexpr const char* code = "abc2345678";

// A configured and started server for one test. A test checks "started" before anything else,
// because a busy port leaves nothing to talk to.
struct ServerFixture
{
    explicit ServerFixture (int slot)
    {
        server.setBindAddress ("127.0.0.1");
        // Read through an atomic, so a test can move the time while the server is running.
        server.setClock ([this]
                         { return clockMs.load(); });
        server.setAccessCode (code);
        // The sizes are the literals' lengths without the closing zero, which would otherwise be
        // served as part of the page.
        server.setContent (juce::MemoryBlock ("<html>pagina</html>", 19), juce::MemoryBlock ("PNGDATA", 7));
        // The handler may be called away from the test's thread, hence the lock, which
        // takeCommands() shares.
        server.onCommand = [this] (const juce::var& command)
        {
            std::lock_guard<std::mutex> lock (commandsLock);
            commands.push_back (command);
        };
        started = server.start (testPort (slot));
        // Asked from the server, not computed, so the requests go where it really listens.
        port = server.getPort();
    }

    static juce::String withCode (const juce::String& path, const juce::String& k = code)
    {
        return path + "?k=" + k;
    }

    std::vector<juce::var> takeCommands()
    {
        std::lock_guard<std::mutex> lock (commandsLock);
        // Hands over the list and leaves an empty one, so each call returns only the commands
        // since the one before.
        return std::exchange (commands, {});
    }

    std::atomic<juce::int64> clockMs { 1700000000000 };
    RemoteServer server;
    std::mutex commandsLock;
    std::vector<juce::var> commands;
    bool started = false;
    int port = 0;
};

// The 403 answer to a missing or wrong code; the next one is the 429 answer while an address is
// blocked.
const juce::String forbidden ("{\"error\":\"codigo de acesso invalido\"}");
const juce::String tooMany ("{\"error\":\"muitas tentativas\"}");
} // namespace

TEST (GroovanaRemoteServer, RoutesAndAnswers)
{
    ServerFixture f (0);
    ASSERT_TRUE (f.started);
    // Only the catalogue is set. The state is left alone, so "/state" below shows the "{}" served
    // before one exists.
    f.server.setCatalog ("{\"v\":1,\"cats\":[]}");

    struct Case
    {
        const char* method;
        juce::String target;
        int status;
        const char* type;
        juce::String body;
    };
    // Row order matters: the two failing codes stand before the first right one, which the last
    // check relies on. The table also shows that a query does not change a page's route, that
    // codes are case-sensitive while methods are not, and that an unknown path gives 404 without
    // asking for a code. A wrong method gives 405 on the API paths but 404 on the page.
    const Case cases[] = {
        { "GET", "/", 200, "text/html; charset=utf-8", "<html>pagina</html>" },
        { "GET", "/index.html?x=1", 200, "text/html; charset=utf-8", "<html>pagina</html>" },
        { "GET", "/icon.png", 200, "image/png", "PNGDATA" },
        { "GET", "/apple-touch-icon.png", 200, "image/png", "PNGDATA" },
        { "GET", "/manifest.json", 200, "application/manifest+json", RemoteServer::manifestText() },
        { "POST", "/", 404, "text/plain", "nao encontrado" },
        { "GET", "/state.json", 404, "text/plain", "nao encontrado" },
        { "GET", "/state", 403, "application/json", forbidden },
        { "GET", "/ping?k=ABC2345678", 403, "application/json", forbidden },
        { "GET", f.withCode ("/state"), 200, "application/json; charset=utf-8", "{}" },
        { "GET", f.withCode ("/catalog"), 200, "application/json; charset=utf-8", "{\"v\":1,\"cats\":[]}" },
        { "get", f.withCode ("/ping"), 200, "application/json", "{\"ok\":true}" },
        { "GET", f.withCode ("/cmd"), 405, "text/plain", "metodo nao permitido" },
        { "POST", f.withCode ("/state"), 405, "text/plain", "metodo nao permitido" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + " " + c.target);
        const auto reply = request (f.port, c.method, c.target);
        // The server ends the connection after one answer, so a client needs a new one for each
        // request.
        EXPECT_TRUE (reply.closed);
        EXPECT_EQ (reply.status, c.status);
        EXPECT_EQ (reply.header ("Content-Type"), c.type);
        EXPECT_EQ (reply.header ("Cache-Control"), "no-store");
        EXPECT_EQ (reply.header ("Connection"), "close");
        // The length is counted in UTF-8 bytes, not characters.
        EXPECT_EQ (reply.header ("Content-Length"), juce::String ((int) c.body.getNumBytesAsUTF8()));
        EXPECT_EQ (reply.body, c.body);
    }

    EXPECT_EQ (RemoteServer::manifestText(),
               "{\"name\":\"Groovana - Loop\",\"short_name\":\"Groovana\",\"display\":\"fullscreen\",\"orientation\":\"any\","
               "\"background_color\":\"#111317\",\"theme_color\":\"#111317\","
               "\"icons\":[{\"src\":\"icon.png\",\"sizes\":\"256x256\",\"type\":\"image/png\"}]}");
    // The comparison above fixes the exact text; this shows that the text also parses.
    EXPECT_TRUE (juce::JSON::parse (RemoteServer::manifestText()).isObject());

    // The wrong codes of the table were counted, and the right ones after them erased the count.
    EXPECT_EQ (f.server.countLockoutRecords(), 0);
}

TEST (GroovanaRemoteServer, CommandsReachTheHandlerOnlyAsObjects)
{
    ServerFixture f (1);
    ASSERT_TRUE (f.started);
    // Well-formed JSON, 5000 arrays deep; it has to be refused for its depth.
    const auto deep = juce::String::repeatedString ("[", 5000) + juce::String::repeatedString ("]", 5000);

    struct Case
    {
        // Raw bytes and not a juce::String, so that the row with invalid UTF-8 is sent unchanged.
        std::string body;
        int status;
    };
    // Valid JSON is not enough: the array and the bare string are refused because a command must
    // be an object. The row starting with \xff\xfe holds a good object after bytes that are not
    // UTF-8, and is refused whole.
    const Case cases[] = {
        { "[1]", 400 },
        { "nao e json", 400 },
        { "", 400 },
        { "\"tempo\"", 400 },
        { ("{\"c\":\"tempo\",\"x\":" + deep + "}").toStdString(), 400 },
        { tra::test::quoteSwallowingJson ("{\"c\":\"tempo\",\"x\":").toStdString(), 400 },
        { "\xff\xfe{\"c\":1}", 400 },
        { "{\"c\":\"press\",\"s\":2}", 200 },
        { "{\"c\":\"ritmo\",\"id\":\"For\xc3\xb3/Xote.ritmo\"}", 200 },
    };

    for (auto& c : cases)
    {
        // Cut to 40 bytes, since the deep row would flood the log.
        SCOPED_TRACE (c.body.substr (0, 40));
        const auto reply = request (f.port, "POST", f.withCode ("/cmd"), c.body);
        EXPECT_EQ (reply.status, c.status);
        EXPECT_EQ (reply.header ("Content-Type"), "application/json");
        EXPECT_EQ (reply.body, c.status == 200 ? juce::String ("{\"ok\":true}") : juce::String ("{\"error\":\"comando invalido\"}"));
    }

    const auto commands = f.takeCommands();
    // Nine bodies were sent and seven refused. This stops the test on a mismatch because the lines
    // below index the list.
    ASSERT_EQ (commands.size(), 2u);
    EXPECT_EQ (commands[0]["c"].toString(), "press");
    EXPECT_EQ ((int) commands[0]["s"], 2);
    // The two bytes \xc3\xb3 must arrive as one "ó", or the id would not match the loop's file
    // name.
    EXPECT_EQ (commands[1]["id"].toString(), juce::String::fromUTF8 (u8"Foró/Xote.ritmo"));

    // Without the code a command is refused before its body is looked at.
    EXPECT_EQ (request (f.port, "POST", "/cmd?k=errado12", "{\"c\":\"stop\"}").status, 403);
    EXPECT_TRUE (f.takeCommands().empty());
}

TEST (GroovanaRemoteServer, OversizedOrNegativeBodiesCloseUnanswered)
{
    ServerFixture f (2);
    ASSERT_TRUE (f.started);
    const auto target = f.withCode ("/cmd").toStdString();

    // One byte over the limit, two negative lengths, and a number too large for 64 bits, which
    // must not wrap into an acceptable one.
    for (auto* length : { "65537", "-1", "-65536", "99999999999999999999" })
    {
        SCOPED_TRACE (length);
        // The body that follows is a short, valid command, so a server that misread the length
        // would run it; the empty list further down shows that none did.
        const auto reply = sendRaw (f.port, "POST " + target + " HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n{\"c\":\"stop\"}");
        EXPECT_TRUE (reply.closed);
        EXPECT_TRUE (reply.raw.isEmpty()) << reply.raw.toString();
    }

    // A request line of one word, and a header past 32768 bytes.
    EXPECT_TRUE (sendRaw (f.port, "GET\r\n\r\n").raw.isEmpty());
    // 40000 bytes in one header line, past the limit before the blank line is reached.
    const auto huge = sendRaw (f.port, "GET / HTTP/1.1\r\nX: " + std::string (40000, 'a') + "\r\n\r\n");
    EXPECT_TRUE (huge.closed);
    EXPECT_TRUE (huge.raw.isEmpty());

    EXPECT_TRUE (f.takeCommands().empty());

    // The largest body allowed still gets through.
    std::string body = "{\"c\":\"stop\",\"x\":\"" + std::string (65536 - 19, 'x') + "\"}";
    ASSERT_EQ (body.size(), 65536u);
    EXPECT_EQ (request (f.port, "POST", f.withCode ("/cmd"), body).status, 200);
    EXPECT_EQ (f.takeCommands().size(), 1u);
}

TEST (GroovanaRemoteServer, EightWrongCodesBlockForFiveMinutes)
{
    ServerFixture f (3);
    ASSERT_TRUE (f.started);
    const auto wrong = f.withCode ("/ping", "errado2345");
    const auto right = f.withCode ("/ping");

    for (int i = 1; i <= 8; ++i)
    {
        // A second between guesses, so the eight fall within eight seconds.
        f.clockMs += 1000;
        const auto reply = get (f.port, wrong);
        // The eighth guess is still answered 403; the block it causes shows from the next request
        // on.
        EXPECT_EQ (reply.status, 403) << i;
        EXPECT_EQ (reply.body, forbidden);
    }

    EXPECT_EQ (f.server.countBlockedAddresses(), 1);

    // Blocked: even the right code, on every API path; the page itself still loads.
    for (auto* path : { "/ping", "/state", "/events" })
    {
        const auto reply = get (f.port, f.withCode (path));
        EXPECT_EQ (reply.status, 429) << path;
        EXPECT_EQ (reply.body, tooMany) << path;
        EXPECT_EQ (reply.header ("Content-Type"), "application/json");
    }

    EXPECT_EQ (get (f.port, "/").status, 200);

    // The block counts from the eighth guess, when the clock last moved. At 299999 ms the right
    // code still gets 429; at 300000 ms it passes, so the refused requests in between did not
    // prolong it.
    f.clockMs += 300000 - 1;
    EXPECT_EQ (get (f.port, right).status, 429);

    f.clockMs += 1;
    EXPECT_EQ (get (f.port, right).status, 200);
    // The right code erases the address's record altogether, not just the block.
    EXPECT_EQ (f.server.countLockoutRecords(), 0);
    EXPECT_EQ (f.server.countBlockedAddresses(), 0);
}

TEST (GroovanaRemoteServer, APairedPhoneOutlastsTheBlockAnotherSitesGuessesTrip)
{
    ServerFixture f (25);
    ASSERT_TRUE (f.started);
    f.server.setState ("{\"on\":true}");
    // The cookie's name carries the port because browsers share cookies between the ports of one
    // host; two servers on one computer would otherwise overwrite each other's session.
    const auto name = "groovana" + juce::String (f.port);

    // Writes the request by hand to control the Host and Cookie headers. An empty cookie leaves
    // the header out, and the length is that of the body.
    const auto ask = [&] (const juce::String& method, const juce::String& target, const juce::String& cookie, const std::string& body = {})
    {
        return sendRaw (f.port, (method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (f.port) + "\r\n" + (cookie.isEmpty() ? juce::String() : "Cookie: " + cookie + "\r\n") + "Content-Length: " + juce::String ((int) body.size()) + "\r\n\r\n").toStdString() + body);
    };

    // The right code pairs the phone: a random session that scripts cannot read and that no
    // other site's request carries.
    const auto setCookie = ask ("GET", f.withCode ("/ping"), {}).header ("Set-Cookie");
    // The part before the first semicolon is name=value, which is what a browser sends back.
    const auto cookie = setCookie.upToFirstOccurrenceOf (";", false, false);
    // 43200 seconds are twelve hours. HttpOnly hides the cookie from scripts and SameSite=Strict
    // keeps it off requests that other sites start.
    EXPECT_EQ (setCookie.fromFirstOccurrenceOf (";", true, false), "; Path=/; Max-Age=43200; HttpOnly; SameSite=Strict");
    // If the name were missing, the text after it would be empty and its length 0, so this checks
    // name and length together.
    EXPECT_EQ (cookie.fromFirstOccurrenceOf (name + "=", false, false).length(), 32) << setCookie;

    // Another site's page in the phone's browser guesses, without the cookie.
    for (int i = 0; i < 9; ++i)
        ask ("GET", f.withCode ("/ping", "chute" + juce::String (i)), {});

    ASSERT_EQ (f.server.countBlockedAddresses(), 1);

    struct Case
    {
        const char* method;
        juce::String target;
        juce::String cookie;
        int status;
    };
    // The session lifts the block only together with the right code: cookie and wrong code give
    // 429, as do the right code without a cookie and a made-up cookie of the right name and
    // length.
    const Case cases[] = {
        { "GET", f.withCode ("/ping"), cookie, 200 },
        { "GET", f.withCode ("/state"), cookie, 200 },
        { "POST", f.withCode ("/cmd"), cookie, 200 },
        { "GET", f.withCode ("/ping", "chute9"), cookie, 429 }, // guessing stays locked out
        { "GET", f.withCode ("/ping"), {}, 429 },
        { "GET", f.withCode ("/ping"), name + "=" + juce::String::repeatedString ("a", 32), 429 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + " " + c.target + " " + c.cookie);
        EXPECT_EQ (ask (c.method, c.target, c.cookie, juce::String (c.method) == "POST" ? R"({"c":"stop"})" : "").status, c.status);
    }

    // Only the POST row carries a command, and it reached the handler despite the block.
    EXPECT_EQ (f.takeCommands().size(), 1u);
    EXPECT_EQ (f.server.countBlockedAddresses(), 1) << "the paired phone did not lift the block";

    // Written by hand so that the request can carry the cookie; the stream opens while the address
    // is still blocked.
    juce::StreamingSocket socket;
    ASSERT_TRUE (socket.connect ("127.0.0.1", f.port, 2000));
    const auto request = "GET " + f.withCode ("/events") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n";
    socket.write (request.toRawUTF8(), (int) request.getNumBytesAsUTF8());
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return f.server.getOpenStreams() == 1; }));
}

TEST (GroovanaRemoteServer, RequestsForAnotherHostAreRefused)
{
    ServerFixture f (26);
    ASSERT_TRUE (f.started);
    const auto port = ":" + juce::String (f.port);

    // The Host header may be the local name in either case, "localhost" or the address, each with
    // the port.
    for (auto* host : { "groovana.local", "GROOVANA.LOCAL", "localhost", "127.0.0.1" })
        EXPECT_EQ (sendRaw (f.port, "GET /ping?k=abc2345678 HTTP/1.1\r\nHost: " + std::string (host) + port.toStdString() + "\r\n\r\n").status, 200) << host;

    // Names the server does not go by are refused, even if they lead to this address. The requests
    // also carry a wrong code, so the empty lock-out table below shows that the host is checked
    // before the code.
    for (auto* host : { "trilhora.local", "evil.example", "203.0.113.9" })
    {
        const auto reply = sendRaw (f.port, "GET /ping?k=chute HTTP/1.1\r\nHost: " + std::string (host) + port.toStdString() + "\r\n\r\n");
        EXPECT_EQ (reply.status, 403) << host;
        EXPECT_EQ (reply.body, "{\"error\":\"endereco nao permitido\"}") << host;
    }

    EXPECT_EQ (f.server.countLockoutRecords(), 0);
}

TEST (GroovanaRemoteServer, ABlockedAddressStaysBlockedWhileManyOthersFail)
{
    ServerFixture f (15);
    ASSERT_TRUE (f.started);

    for (int i = 0; i < 8; ++i)
        get (f.port, f.withCode ("/ping", "errado2345"));

    ASSERT_EQ (f.server.countBlockedAddresses(), 1);

    // A wrong code from each of 257 other loopback addresses fills the table; 127.0.0.1 is the
    // smallest address in it, which the table used to drop first, block or not.
    const auto wrongFrom = [&] (const std::string& source)
    {
        const auto fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local {}, remote {};
        local.sin_family = remote.sin_family = AF_INET;
        ::inet_pton (AF_INET, source.c_str(), &local.sin_addr);
        ::inet_pton (AF_INET, "127.0.0.1", &remote.sin_addr);
        remote.sin_port = htons ((uint16_t) f.port);
        // The local port stays 0, so the system picks a free one. A failed bind skips the connect,
        // the reply stays empty and the result is false.
        const bool connected = ::bind (fd, (sockaddr*) &local, sizeof (local)) == 0 && ::connect (fd, (sockaddr*) &remote, sizeof (remote)) == 0;
        const std::string request = "GET /ping?k=errado2345 HTTP/1.1\r\n\r\n";
        // Zeroed, and filled to one byte less than its size, so the text always ends in a zero.
        char reply[512] = {};

        if (connected)
        {
            ::send (fd, request.data(), request.size(), MSG_NOSIGNAL);
            pollfd p { fd, POLLIN, 0 };
            ::poll (&p, 1, 4000);
            ::recv (fd, reply, sizeof (reply) - 1, 0);
        }

        ::close (fd);
        return juce::String (reply).startsWith ("HTTP/1.1 403");
    };

    for (int i = 0; i < 257; ++i)
    {
        // 257 steps of 10 ms come to 2.57 seconds, far short of the five minutes, so the block
        // cannot simply have run out.
        f.clockMs += 10;
        const auto source = i < 250 ? "127.0.1." + std::to_string (i + 1) : "127.0.2." + std::to_string (i - 249);
        EXPECT_TRUE (wrongFrom (source)) << source;
    }

    // The others gave one wrong code each, too few for a block, so the one counted is the first
    // address's.
    EXPECT_EQ (f.server.countBlockedAddresses(), 1);
    EXPECT_EQ (get (f.port, f.withCode ("/ping")).status, 429) << "the block holds";
}

TEST (GroovanaRemoteServer, TheRightCodeOrTimeStartsTheCountAfresh)
{
    ServerFixture f (4);
    ASSERT_TRUE (f.started);
    const auto wrong = f.withCode ("/ping", "errado2345");
    const auto right = f.withCode ("/ping");

    // Seven wrong, the right one, seven wrong again: never blocked.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (get (f.port, wrong).status, 403);

    // Without this reset the second round would reach eight on its first guess.
    EXPECT_EQ (get (f.port, right).status, 200);
    EXPECT_EQ (f.server.countLockoutRecords(), 0);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (get (f.port, wrong).status, 403);

    EXPECT_EQ (get (f.port, right).status, 200);

    // Wrong codes further apart than the ten-minute window never add up.
    for (int i = 0; i < 10; ++i)
    {
        // One millisecond past ten minutes, so each guess finds the one before it expired; ten in
        // a row would otherwise be over the limit of eight.
        f.clockMs += 600001;
        EXPECT_EQ (get (f.port, wrong).status, 403) << i;
    }

    EXPECT_EQ (f.server.countBlockedAddresses(), 0);

    // A block is lifted by a new access code's clearing.
    for (int i = 0; i < 8; ++i)
        get (f.port, wrong);

    // Shows the block is in place; without this, the 200 after the clearing would prove nothing.
    EXPECT_EQ (get (f.port, right).status, 429);
    f.server.clearBlocks();
    EXPECT_EQ (get (f.port, right).status, 200);
}

TEST (GroovanaRemoteServer, EventStreamSendsTheStateAtOnceThenChangesThenEveryFiveSeconds)
{
    ServerFixture f (5);
    ASSERT_TRUE (f.started);
    // Set before the phone connects, so the first event can only be the stored state.
    f.server.setState ("{\"n\":1}");

    EventStream phone (f.port, f.withCode ("/events"));
    ASSERT_TRUE (phone.waitFor ("data: {\"n\":1}\n\n"));
    // The session cookie is random, so its header is taken out before the fixed text is compared.
    EXPECT_TRUE (common::test::withoutSetCookie (phone.received).startsWith ("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                                                                             "Connection: keep-alive\r\nX-Accel-Buffering: no\r\n\r\nretry: 1000\n\n"))
        << phone.received;
    EXPECT_EQ (f.server.getOpenStreams(), 1);

    // The same text again is no news; a new one comes at once.
    f.server.setState ("{\"n\":1}");
    f.server.setState ("{\"n\":2}");
    ASSERT_TRUE (phone.waitFor ("data: {\"n\":2}\n\n", 1, 1500));
    EXPECT_EQ (phone.occurrences ("data: {\"n\":1}"), 1);

    const auto start = juce::Time::getMillisecondCounter();
    // The second copy of n:2 arrives without a new setState(), so it is the regular repeat. Five
    // seconds are expected; the limits of 4 and 7.5 leave room for a busy machine.
    ASSERT_TRUE (phone.waitFor ("data: {\"n\":2}\n\n", 2, 7500));
    // Unsigned subtraction stays right even if the millisecond counter wraps in between. The
    // fixture's clock stands still here, so the repeat does not depend on it.
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_GT (elapsed, 4000u);

    // A phone that goes away lowers the count.
    phone.socket.close();
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return f.server.getOpenStreams() == 0; }));
}

TEST (GroovanaRemoteServer, StopEndsOpenStreamsPromptly)
{
    ServerFixture f (6);
    ASSERT_TRUE (f.started);
    f.server.setState ("{\"on\":true}");

    std::vector<std::unique_ptr<EventStream>> phones;

    // Four streams stay under the limit for one address, so none is turned away.
    for (int i = 0; i < 4; ++i)
    {
        phones.push_back (std::make_unique<EventStream> (f.port, f.withCode ("/events")));
        ASSERT_TRUE (phones.back()->waitFor ("data: {\"on\":true}"));
    }

    // The stop sequence sends the last state first, the way the remote switches off.
    f.server.setState ("{\"on\":false}");
    for (auto& phone : phones)
        EXPECT_TRUE (phone->waitFor ("data: {\"on\":false}"));

    const auto start = juce::Time::getMillisecondCounter();
    f.server.stop();
    // An idle stream sends only every five seconds, so stopping within three means that the
    // streams are not left to wait for their next repeat.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
    EXPECT_FALSE (f.server.isRunning());
    // A stopped server reports port 0, not the last one it used.
    EXPECT_EQ (f.server.getPort(), 0);
    EXPECT_EQ (f.server.getOpenStreams(), 0);

    for (auto& phone : phones)
        EXPECT_TRUE (phone->waitClosed());
}

TEST (GroovanaRemoteServer, OneAddressCannotTakeEverySlot)
{
    ServerFixture f (7);
    ASSERT_TRUE (f.started);
    f.server.setState ("{\"on\":true}");
    const auto perAddress = f.server.getLimits().maxConnectionsPerAddress;
    // If one address were allowed as many connections as the whole server, the refusal below would
    // not show a limit per address.
    ASSERT_LT (perAddress, RemoteServer::maxConnections);

    std::vector<std::unique_ptr<EventStream>> phones;

    for (int i = 0; i < perAddress; ++i)
    {
        phones.push_back (std::make_unique<EventStream> (f.port, f.withCode ("/events")));
        // Waiting for the state makes sure the slot is really taken before the next phone
        // connects.
        ASSERT_TRUE (phones.back()->waitFor ("data: {\"on\":true}")) << i;
    }

    EventStream oneTooMany (f.port, f.withCode ("/events"));
    EXPECT_TRUE (oneTooMany.waitClosed());
    // The extra connection is closed without a success answer, so a phone cannot take it for an
    // open stream.
    EXPECT_FALSE (oneTooMany.received.contains ("200 OK"));

    phones.pop_back();
    // The server notices the closed stream a little later; asking at once could still meet the
    // full count.
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return f.server.getOpenStreams() == perAddress - 1; }));
    EXPECT_EQ (get (f.port, f.withCode ("/ping")).status, 200);
}

TEST (GroovanaRemoteServer, LocalAddressOrder)
{
    const juce::StringArray found { "127.0.0.1", "10.1.2.3", "192.168.56.1", "169.254.3.4", "0.0.0.0", "192.168.0.10", "172.20.10.2", "224.0.0.251", "8.8.4.4", "192.168.0.10", "10.1.2.3" };
    EXPECT_EQ (RemoteServer::orderLocalAddresses (found),
               juce::StringArray ({ "172.20.10.2", "192.168.0.10", "10.1.2.3", "192.168.56.1", "8.8.4.4" }));

    // A machine without a network gives an empty list, which passes too.
    for (auto& address : RemoteServer::getLocalAddresses())
        EXPECT_FALSE (address.startsWith ("127.")) << address;
}

TEST (GroovanaRemoteServer, CurlSeesTheSameAnswers)
{
    ServerFixture f (8);
    ASSERT_TRUE (f.started);
    f.server.setState ("{\"on\":true,\"tempo\":100}");
    const auto base = "http://127.0.0.1:" + juce::String (f.port);
    // -s keeps the progress display out of the compared text.
    const auto curl = [&] (juce::StringArray args)
    {
        args.insert (0, "curl");
        args.insert (1, "-s");
        return tra::test::runTool (args);
    };
    // Makes curl add the status and content type on a line after the body, so one comparison
    // covers all three.
    const juce::String status ("\n%{http_code} %{content_type}");

    EXPECT_EQ (curl ({ "-w", status, base + "/" }), "<html>pagina</html>\n200 text/html; charset=utf-8");
    EXPECT_EQ (curl ({ "-w", status, base + "/state" }), forbidden + "\n403 application/json");
    EXPECT_EQ (curl ({ "-w", status, "-X", "POST", base + "/" }), "nao encontrado\n404 text/plain");
    // --data turns the request into a POST labelled as a form, so this 400 is the server's answer
    // to the array, not to the method.
    EXPECT_EQ (curl ({ "-w", status, "--data", "[1]", base + f.withCode ("/cmd") }), "{\"error\":\"comando invalido\"}\n400 application/json");
    EXPECT_EQ (curl ({ "-w", status, base + f.withCode ("/cmd") }), "metodo nao permitido\n405 text/plain");
    EXPECT_EQ (curl ({ "-w", status, "-X", "GET", base + f.withCode ("/ping") }), "{\"ok\":true}\n200 application/json");

    // curl -N on the stream: the header block ends with the retry line, the state follows at once.
    const auto stream = curl ({ "-N", "-i", "--max-time", "2", base + f.withCode ("/events") });
    EXPECT_TRUE (stream.contains ("X-Accel-Buffering: no\r\n\r\nretry: 1000\n\ndata: {\"on\":true,\"tempo\":100}\n\n")) << stream;
}

TEST (GroovanaRemoteServer, AClosedStreamGivesItsSlotBackWhenItCloses)
{
    ServerFixture f (20);
    ASSERT_TRUE (f.started);
    f.server.setState ("{\"tocando\":false}");

    // 8 slots for the address: a phone reconnecting again and again is served every time.
    int served = 0;

    // 200 rounds are 25 times the address's slots. The stream closes at the end of each round, so
    // a slot held longer than its connection would soon turn a phone away.
    for (int i = 0; i < 200; ++i)
    {
        EventStream stream (f.port, ServerFixture::withCode ("/events"));
        if (! stream.waitFor ("data: {\"tocando\":false}\n\n"))
            break;
        ++served;
    }

    EXPECT_EQ (served, 200);
}

TEST (GroovanaRemoteServer, AnotherSitesPageNeitherCountsCodesNorRunsCommands)
{
    ServerFixture f (21);
    ASSERT_TRUE (f.started);
    const auto own = "127.0.0.1:" + std::to_string (f.port);

    // The Host is the server's own, so the host check passes and only the header under test
    // decides. text/plain is a type that a browser sends to another site without asking first.
    const auto send = [&] (const std::string& method, const juce::String& target, const std::string& headers, const std::string& body = {})
    {
        return sendRaw (f.port, method + " " + target.toStdString() + " HTTP/1.1\r\nHost: " + own + "\r\n" + headers + "Content-Type: text/plain\r\nContent-Length: " + std::to_string (body.size()) + "\r\n\r\n" + body);
    };

    // "same-site" is refused like "cross-site", since it still means another origin; "null" is
    // what a browser sends for an origin it does not reveal.
    for (const std::string headers : { "Sec-Fetch-Site: cross-site\r\n", "Sec-Fetch-Site: same-site\r\n", "Origin: http://10.0.0.9:8080\r\n", "Origin: null\r\n" })
    {
        SCOPED_TRACE (headers);

        // Nine wrong codes are one more than it takes to block an address, so counting them would
        // lock out the phone that shares it.
        for (int i = 0; i < 9; ++i)
        {
            const auto reply = send ("GET", ServerFixture::withCode ("/ping", "chute"), headers);
            EXPECT_EQ (reply.status, 403);
            // The text tells this 403 from the one for a wrong code: the origin was refused, not
            // the code.
            EXPECT_EQ (reply.body, "{\"error\":\"origem nao permitida\"}");
        }

        // This one carries the right code, so only the foreign origin can stop the command.
        EXPECT_EQ (send ("POST", ServerFixture::withCode ("/cmd"), headers, R"({"c":"play"})").status, 403);
    }

    EXPECT_EQ (f.server.countLockoutRecords(), 0);
    EXPECT_TRUE (f.takeCommands().empty());

    // The phone page itself is same-origin.
    EXPECT_EQ (send ("GET", ServerFixture::withCode ("/ping"), "Sec-Fetch-Site: same-origin\r\n").status, 200);
    // Here Origin matches the Host, port included, and the same kind of command goes through.
    EXPECT_EQ (send ("POST", ServerFixture::withCode ("/cmd"), "Origin: http://" + own + "\r\n", R"({"c":"play"})").status, 200);
    EXPECT_EQ (f.takeCommands().size(), 1u);
}
