// Access codes, roles, the lock-out of guessing addresses, kicked devices, and the codes
// themselves.
#include "RemoteTestClient.h"
#include "TestSupport.h"
#include "common/net/AccessCode.h"
#include "common/net/LocalAddresses.h"

#include <gtest/gtest.h>
#include <set>

using namespace tra;
using namespace tra::test;

namespace
{
const juce::String wrongCode ("{\"error\":\"codigo de acesso invalido\"}");
const juce::String tooMany ("{\"error\":\"muitas tentativas\"}");
const juce::String gone ("{\"error\":\"desconectado pelo administrador\"}");
} // namespace

TEST (RemoteAccess, EighthWrongCodeBlocksTheAddress)
{
    ServerFixture f (testPort (20));
    ASSERT_TRUE (f.started);

    for (int i = 1; i <= 8; ++i)
    {
        SCOPED_TRACE (i);
        const auto reply = get (f.port, "/state?k=chute" + juce::String (i));
        EXPECT_EQ (reply.status, 403);
        EXPECT_EQ (reply.header ("Content-Type"), "application/json");
        EXPECT_EQ (reply.body, wrongCode);
        EXPECT_EQ (f.server.countBlockedDevices(), i == 8 ? 1 : 0);
        f.clockMs += 1000;
    }

    const auto blockedAt = f.clockMs.load() - 1000;

    // Right code or not, the API is closed to the address; pages and 404s are not.
    auto reply = get (f.port, f.admin ("/ping"));
    EXPECT_EQ (reply.status, 429);
    EXPECT_EQ (reply.head.upToFirstOccurrenceOf ("\r\n", false, false), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ (reply.body, tooMany);
    EXPECT_EQ (get (f.port, "/?k=errado").status, 200);
    EXPECT_EQ (get (f.port, f.band ("/")).body, "<html>controle</html>"); // the code is not tried while blocked
    EXPECT_EQ (get (f.port, "/icon.png").status, 200);
    EXPECT_EQ (get (f.port, "/manifest.json").status, 200);
    EXPECT_EQ (get (f.port, "/nada").status, 404);

    // Nothing counts while blocked, and the block lasts 300 s from the eighth failure.
    f.clockMs = blockedAt + 299999;
    EXPECT_EQ (get (f.port, "/ping?k=outra").status, 429);
    EXPECT_EQ (f.server.countBlockedDevices(), 1);

    f.clockMs = blockedAt + 300000;
    EXPECT_EQ (f.server.countBlockedDevices(), 0);
    reply = get (f.port, "/ping?k=depois");
    EXPECT_EQ (reply.status, 403); // a fresh address: one failure, no block
    EXPECT_EQ (get (f.port, f.band ("/ping")).body, "{\"ok\":true,\"role\":\"band\"}");
}

TEST (RemoteAccess, CountingRules)
{
    RemoteServer server;
    std::atomic<juce::int64> t { 1000000 };
    server.setClock ([&]
                     { return t.load(); });
    const juce::String a ("192.168.1.30");

    // Seven wrong, one right, seven wrong: no block.
    for (int i = 0; i < 7; ++i)
        server.recordAttempt (a, false);

    server.recordAttempt (a, true);

    for (int i = 0; i < 7; ++i)
        server.recordAttempt (a, false);

    EXPECT_FALSE (server.isBlocked (a));

    // Wrong codes more than ten minutes apart never add up.
    server.clearBlocks();

    for (int i = 0; i < 20; ++i)
    {
        server.recordAttempt (a, false);
        t += 600001;
    }

    EXPECT_FALSE (server.isBlocked (a));

    // The self-test's rule: the third failure blocks for 60 s.
    server.clearBlocks();
    server.useTestLockout();
    server.recordAttempt (a, false);
    server.recordAttempt (a, false);
    EXPECT_FALSE (server.isBlocked (a));
    server.recordAttempt (a, false);
    EXPECT_TRUE (server.isBlocked (a));
    t += 59999;
    EXPECT_TRUE (server.isBlocked (a));
    t += 1;
    EXPECT_FALSE (server.isBlocked (a));

    // clearBlocks forgets blocks too.
    for (int i = 0; i < 3; ++i)
        server.recordAttempt (a, false);

    EXPECT_EQ (server.countBlockedDevices(), 1);
    server.clearBlocks();
    EXPECT_EQ (server.countBlockedDevices(), 0);

    // At most 256 addresses are remembered, and the one forgotten is the oldest that is not
    // blocked: dropping the smallest let a blocked address in again after 257 others failed.
    const auto other = [] (int i)
    { return "10.0." + juce::String (100 + i / 200) + "." + juce::String (i % 200); };
    const juce::String blocked ("10.0.0.1");

    for (int n = 0; n < 3; ++n)
        server.recordAttempt (blocked, false);

    for (int i = 0; i < 257; ++i)
    {
        t += 1;
        server.recordAttempt (other (i), false);
    }

    EXPECT_TRUE (server.isBlocked (blocked));
    EXPECT_EQ (server.countBlockedDevices(), 1);

    // Others 0 and 1 were the oldest: forgotten. Other 2 still counts its first failure.
    server.recordAttempt (other (2), false);
    server.recordAttempt (other (2), false);
    EXPECT_TRUE (server.isBlocked (other (2)));
    server.recordAttempt (other (1), false);
    server.recordAttempt (other (1), false);
    EXPECT_FALSE (server.isBlocked (other (1)));
}

TEST (RemoteAccess, TheBandCodeDoesNotResetAdminGuesses)
{
    ServerFixture f (testPort (21));
    ASSERT_TRUE (f.started);

    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (get (f.port, "/ping?k=adm000000" + juce::String (i)).status, 403);

    EXPECT_EQ (get (f.port, f.band ("/ping")).status, 200);
    EXPECT_EQ (get (f.port, "/ping?k=adm0000007").status, 403);
    EXPECT_EQ (f.server.countBlockedDevices(), 1);
    EXPECT_EQ (get (f.port, f.band ("/ping")).status, 429);

    // The administrator's own code does clear them.
    f.server.clearBlocks();

    for (int i = 0; i < 7; ++i)
        get (f.port, "/ping?k=x" + juce::String (i));

    EXPECT_EQ (get (f.port, f.admin ("/ping")).status, 200);

    for (int i = 0; i < 7; ++i)
        get (f.port, "/ping?k=y" + juce::String (i));

    EXPECT_EQ (f.server.countBlockedDevices(), 0);
}

TEST (RemoteAccess, APairedPhoneOutlastsTheBlockAnotherSitesGuessesTrip)
{
    ServerFixture f (testPort (24));
    ASSERT_TRUE (f.started);
    const auto name = "trilhora" + juce::String (f.port);

    const auto ask = [&] (const char* source, const juce::String& method, const juce::String& target, const juce::String& cookie, const juce::String& body = {})
    {
        return exchangeFrom (source, f.port, method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + juce::String (f.port) + "\r\n" + (cookie.isEmpty() ? juce::String() : "Cookie: theme=dark; " + cookie + "\r\n") + "Content-Type: text/plain\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8()) + "\r\n\r\n" + body);
    };
    const auto cookieOf = [] (const HttpReply& reply)
    { return reply.header ("Set-Cookie").upToFirstOccurrenceOf (";", false, false); };

    // The first right code pairs the phone: a random session that the page's scripts cannot
    // read and that no other site's request carries. The band's code joins the same session.
    const auto paired = ask ("127.0.0.1", "GET", f.admin ("/ping"), {});
    ASSERT_EQ (paired.status, 200);
    const auto setCookie = paired.header ("Set-Cookie");
    EXPECT_TRUE (setCookie.fromFirstOccurrenceOf (";", true, false) == "; Path=/; Max-Age=43200; HttpOnly; SameSite=Strict") << setCookie;
    const auto cookie = cookieOf (paired);
    const auto token = cookie.fromFirstOccurrenceOf (name + "=", false, false);
    EXPECT_TRUE (token.length() == 32 && token.containsOnly ("0123456789abcdef")) << setCookie;
    EXPECT_NE (cookieOf (ask ("127.0.0.1", "GET", f.admin ("/ping"), {})), cookie) << "every pairing its own";
    EXPECT_EQ (ask ("127.0.0.1", "GET", f.band ("/ping"), cookie).header ("Set-Cookie"), "");

    // Another site's page in the phone's browser: images with guessed codes, no cookie.
    for (int i = 0; i < 9; ++i)
        ask ("127.0.0.1", "GET", "/ping?k=chute" + juce::String (i), {});

    ASSERT_EQ (f.server.countBlockedDevices(), 1);

    // A phone of the band, paired with the band's code only.
    const auto bandCookie = cookieOf (ask ("127.0.0.2", "GET", f.band ("/ping"), {}));
    ASSERT_TRUE (bandCookie.startsWith (name + "="));

    struct Case
    {
        const char* method;
        juce::String target;
        juce::String cookie;
        int status;
        const char* body;
    };
    const Case cases[] = {
        { "GET", f.admin ("/ping"), cookie, 200, R"({"ok":true,"role":"admin"})" },
        { "GET", f.admin ("/state"), cookie, 200, "{}" },
        { "POST", f.admin ("/cmd"), cookie, 200, R"({"ok":true})" },
        { "GET", f.band ("/ping"), cookie, 200, R"({"ok":true,"role":"band"})" },
        { "GET", f.band ("/"), cookie, 200, "<html>banda</html>" },
        { "GET", f.band ("/ping"), bandCookie, 200, R"({"ok":true,"role":"band"})" },
        // Guessing stays locked out, with the session or without it.
        { "GET", "/ping?k=chute9", cookie, 429, R"({"error":"muitas tentativas"})" },
        { "GET", f.admin ("/ping"), {}, 429, R"({"error":"muitas tentativas"})" },
        { "GET", f.admin ("/ping"), name + "=" + juce::String::repeatedString ("0", 32), 429, R"({"error":"muitas tentativas"})" },
        { "GET", f.admin ("/ping"), "trilhora1=" + token, 429, R"({"error":"muitas tentativas"})" }, // another port's name
        { "GET", f.admin ("/ping"), bandCookie, 429, R"({"error":"muitas tentativas"})" },           // the band's session
        { "GET", f.band ("/"), {}, 200, "<html>controle</html>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.method) + " " + c.target + " " + c.cookie);
        const auto reply = ask ("127.0.0.1", c.method, c.target, c.cookie, juce::String (c.method) == "POST" ? R"({"c":"play"})" : "");
        EXPECT_EQ (reply.status, c.status);
        EXPECT_EQ (reply.body, c.body);
    }

    EXPECT_EQ (f.server.countBlockedDevices(), 1) << "the paired phone did not lift the block";

    // Its event stream opens too.
    const auto stream = connectFrom ("127.0.0.1", f.port);
    const auto request = "GET " + f.admin ("/events") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n";
    ::send (stream, request.toRawUTF8(), request.getNumBytesAsUTF8(), MSG_NOSIGNAL);
    EXPECT_TRUE (pumpUntil ([&]
                            { return f.server.countAdminStreams() == 1; }));
    ::close (stream);

    // A session lasts 12 hours.
    f.clockMs += 12 * 3600 * 1000;

    for (int i = 0; i < 8; ++i)
        ask ("127.0.0.1", "GET", "/ping?k=chute" + juce::String (i), {});

    EXPECT_EQ (ask ("127.0.0.1", "GET", f.admin ("/ping"), cookie).status, 429);
}

TEST (RemoteAccess, RequestsForAnotherHostAreRefusedAndCountNothing)
{
    ServerFixture f (testPort (25));
    ASSERT_TRUE (f.started);
    const auto port = ":" + juce::String (f.port);
    const juce::String refused ("{\"error\":\"endereco nao permitido\"}");

    const auto ask = [&] (const juce::String& target, const juce::String& hostLine)
    { return exchange (f.port, "GET " + target + " HTTP/1.1\r\n" + hostLine + "\r\n"); };

    // The computer's own names and addresses, as browsers write them and as users type them.
    juce::StringArray own { "Host: 127.0.0.1", "Host: 127.0.0.1" + port, "Host: localhost" + port, "Host: LocalHost", "Host: trilhora.local" + port, "Host: TRILHORA.local", "Host: trilhora.local." + port, "Host: 127.0.0.2" + port, "" };

    for (auto& address : common::getLocalAddresses())
        own.add ("Host: " + address + port);

    for (auto& host : own)
    {
        SCOPED_TRACE (host);
        EXPECT_EQ (ask (f.admin ("/ping"), host + "\r\n").status, 200);
        EXPECT_EQ (ask ("/", host + "\r\n").body, "<html>controle</html>");
    }

    // A page whose own name was pointed at this computer (DNS rebinding) names its own host:
    // nothing of the server answers it, and its guesses do not count.
    const juce::StringArray foreign { "Host: evil.example" + port, "Host: trilhora.local.evil.example" + port, "Host: 203.0.113.9" + port, "Host: 127.0.0.1:80x", "Host: 127.0.0.1.evil.example", "Host: localhost.evil.example", "Host: 127.0.0.256", "Host: [::2]" + port };

    for (auto& host : foreign)
    {
        SCOPED_TRACE (host);

        for (auto* target : { "/", "/m", "/ping?k=chute", "/?k=chute" })
        {
            const auto reply = ask (target, host + "\r\n");
            EXPECT_EQ (reply.status, 403) << target;
            EXPECT_EQ (reply.body, refused) << target;
        }

        EXPECT_EQ (ask (f.admin ("/ping"), host + "\r\n").status, 403);
    }

    EXPECT_EQ (f.server.countBlockedDevices(), 0);
}

TEST (RemoteAccess, RolesFromTheCode)
{
    RemoteServer server;
    common::HttpServer::Request r;

    const auto role = [&] (const juce::String& query)
    { r.query = query; return server.roleForRequest (r); };

    EXPECT_EQ (role ("k=abc"), RemoteServer::roleNone);
    server.setAdminCode ("abc");
    server.setBandCode ("xyz");
    EXPECT_EQ (role ("k=abc"), RemoteServer::roleAdmin);
    EXPECT_EQ (role ("k=xyz"), RemoteServer::roleBand);
    EXPECT_EQ (role ("k=ABC"), RemoteServer::roleNone);
    EXPECT_EQ (role ("k="), RemoteServer::roleNone);
    EXPECT_EQ (role (""), RemoteServer::roleNone);
    server.setBandCode ("abc");
    EXPECT_EQ (role ("k=abc"), RemoteServer::roleAdmin);
    server.setAdminCode ({});
    server.setBandCode ({});
    EXPECT_EQ (role ("k="), RemoteServer::roleNone);
}

TEST (RemoteAccess, EmptyCodesGrantNothing)
{
    ServerFixture f (testPort (22));
    ASSERT_TRUE (f.started);
    f.server.setAdminCode ({});
    f.server.setBandCode ({});

    for (auto* target : { "/ping", "/ping?k=", "/state?k=adm2345678", "/events?k=" })
    {
        SCOPED_TRACE (target);
        const auto reply = get (f.port, target);
        EXPECT_EQ (reply.status, 403);
        EXPECT_EQ (reply.body, wrongCode);
    }

    for (int i = 0; i < 4; ++i)
        get (f.port, "/ping");

    EXPECT_EQ (f.server.countBlockedDevices(), 1);
}

TEST (RemoteAccess, KickedBandDevicesAreGone)
{
    ServerFixture f (testPort (23));
    ASSERT_TRUE (f.started);
    f.server.kickDevice ("tel1", "Ana");
    f.server.kickDevice ("", "ninguem");
    EXPECT_EQ (f.server.getKickedDevices(), (std::map<juce::String, juce::String> { { "tel1", "Ana" } }));
    EXPECT_TRUE (f.server.isKicked ("tel1"));
    EXPECT_FALSE (f.server.isKicked (""));

    for (auto* path : { "/events", "/state", "/ping", "/cmd" })
    {
        SCOPED_TRACE (path);
        const auto reply = exchange (f.port, juce::String (juce::String (path) == "/cmd" ? "POST " : "GET ") + f.band (path, "&d=tel1") + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ (reply.status, 410);
        EXPECT_EQ (reply.head.upToFirstOccurrenceOf ("\r\n", false, false), "HTTP/1.1 410 Gone");
        EXPECT_EQ (reply.body, gone);
    }

    EXPECT_EQ (get (f.port, f.admin ("/ping", "&d=tel1")).status, 200);
    EXPECT_EQ (get (f.port, f.band ("/ping", "&d=")).status, 200);
    EXPECT_EQ (get (f.port, f.band ("/ping", "&d=tel2")).status, 200);
    EXPECT_EQ (get (f.port, f.band ("/ping", "&d=%20tel1%0D%0A")).status, 410); // cleaned before the test

    f.server.allowDevice ("tel1");
    EXPECT_EQ (get (f.port, f.band ("/ping", "&d=tel1")).status, 200);
    EXPECT_TRUE (f.server.getKickedDevices().empty());

    // A second kick replaces the name; 257 kicks keep 256, dropping the smallest id.
    f.server.kickDevice ("tel1", "Ana");
    f.server.kickDevice ("tel1", "Ana Paula");
    EXPECT_EQ (f.server.getKickedDevices()["tel1"], "Ana Paula");

    for (int i = 0; i < 257; ++i)
        f.server.kickDevice ("d" + juce::String (i).paddedLeft ('0', 3), "x");

    const auto kicked = f.server.getKickedDevices();
    EXPECT_EQ (kicked.size(), 256u);
    EXPECT_EQ (kicked.count ("d000"), 0u);
    EXPECT_EQ (kicked.count ("d001"), 0u);
    EXPECT_EQ (kicked.count ("tel1"), 1u);
}

TEST (RemoteCodes, CodesUseTheWholeAlphabetEvenly)
{
    const juce::String alphabet (common::AccessCode::alphabet);
    EXPECT_EQ (alphabet.length(), common::AccessCode::alphabetSize);

    std::set<juce::String> seen;
    std::map<juce::juce_wchar, int> counts;
    constexpr int codes = 31000;

    for (int i = 0; i < codes; ++i)
    {
        const auto code = common::AccessCode::make();
        ASSERT_EQ (code.length(), 10);
        EXPECT_TRUE (code.containsOnly (alphabet)) << code;
        seen.insert (code);

        for (auto c : code)
            ++counts[c];
    }

    EXPECT_EQ ((int) seen.size(), codes);
    ASSERT_EQ ((int) counts.size(), common::AccessCode::alphabetSize);

    // 10000 expected per character (sigma about 100); taking byte % 31 without dropping the
    // top bytes would give eight characters about 11200.
    for (auto& [c, n] : counts)
    {
        EXPECT_GT (n, 9500) << juce::String::charToString (c);
        EXPECT_LT (n, 10500) << juce::String::charToString (c);
    }

    EXPECT_EQ (common::AccessCode::make (3).length(), 3);
    EXPECT_TRUE (common::AccessCode::make (0).isEmpty());
}

TEST (RemoteAccess, AnotherSitesPageNeitherCountsCodesNorRunsCommands)
{
    ServerFixture f (testPort (61));
    ASSERT_TRUE (f.started);
    std::atomic<int> commands { 0 };
    f.server.onCommand = [&] (const juce::var&)
    { ++commands; return true; };
    const auto own = "127.0.0.1:" + juce::String (f.port);
    const juce::String refused ("{\"error\":\"origem nao permitida\"}");

    const auto send = [&] (const juce::String& method, const juce::String& target, const juce::String& headers, const juce::String& body = {})
    {
        return exchange (f.port, method + " " + target + " HTTP/1.1\r\nHost: " + own + "\r\n" + headers + "Content-Type: text/plain\r\nContent-Length: " + juce::String (body.getNumBytesAsUTF8()) + "\r\n\r\n" + body);
    };

    // What a hostile page makes the browser send: images with guessed codes on the API and on
    // the page route, and a text/plain POST with the right code (no preflight for that).
    const juce::StringArray foreign { "Sec-Fetch-Site: cross-site\r\n", "Sec-Fetch-Site: same-site\r\n", "Origin: http://10.0.0.9:8080\r\n", "Origin: null\r\n", "Origin: http://" + own + ".evil.example\r\n" };

    for (auto& headers : foreign)
    {
        SCOPED_TRACE (headers);

        for (int i = 0; i < 9; ++i)
        {
            const auto reply = send ("GET", "/ping?k=chute" + juce::String (i), headers);
            EXPECT_EQ (reply.status, 403);
            EXPECT_EQ (reply.body, refused);
            EXPECT_EQ (send ("GET", "/?k=chute" + juce::String (i), headers).status, 200);
        }

        const auto command = send ("POST", f.admin ("/cmd"), headers, R"({"c":"play"})");
        EXPECT_EQ (command.status, 403);
        EXPECT_EQ (command.body, refused);
    }

    EXPECT_EQ (f.server.countBlockedDevices(), 0);
    EXPECT_EQ (commands.load(), 0);

    // The phone's own page: same-origin fetches, an opened bookmark, or a client that sends
    // neither header (curl, older browsers) are served, and wrong codes from them still count.
    EXPECT_EQ (send ("GET", f.admin ("/ping"), "Sec-Fetch-Site: same-origin\r\n").status, 200);
    EXPECT_EQ (send ("GET", f.admin ("/ping"), "Sec-Fetch-Site: none\r\n").status, 200);
    EXPECT_EQ (send ("POST", f.admin ("/cmd"), "Origin: http://" + own + "\r\nSec-Fetch-Site: same-origin\r\n", R"({"c":"play"})").status, 200);
    EXPECT_EQ (send ("POST", f.admin ("/cmd"), {}, R"({"c":"stop"})").status, 200);
    EXPECT_EQ (commands.load(), 2);

    for (int i = 0; i < 8; ++i)
        send ("GET", "/ping?k=chute", "Sec-Fetch-Site: same-origin\r\n");

    EXPECT_EQ (f.server.countBlockedDevices(), 1);
}
