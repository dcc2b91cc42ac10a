// The server under attack from the local network: clients that never finish their request,
// crowds of band streams, and guessing through the page route. The attackers are other
// loopback addresses (127.0.0.2 and on); the real phone is 127.0.0.1.
#include "RemoteTestClient.h"
#include "TestSupport.h"

#include <thread>

using namespace tra;
using namespace tra::test;

namespace
{
using common::test::Crowd;

/** The phone polls "/ping" with the administrator's code every 200 ms, 20 times; how many
    of the polls were answered. */
int servedPings (const ServerFixture& f)
{
    int served = 0;

    for (int i = 0; i < 20; ++i)
    {
        if (getFrom ("127.0.0.1", f.port, f.admin ("/ping")).status == 200)
            ++served;

        juce::Thread::sleep (200);
    }

    return served;
}
} // namespace

TEST (RemoteHostile, HalfOpenRequestsFromTwoAddressesLeaveThePhoneServed)
{
    ServerFixture f (testPort (47));
    ASSERT_TRUE (f.started);

    // 48 requests that never end their header (what took every slot for 10 s at a time).
    Crowd crowd (f.port, { "127.0.0.2", "127.0.0.3" }, 24, "GET /?k=");
    ASSERT_TRUE (pumpUntil ([&]
                            { return crowd.opened.load() >= 48; }));
    EXPECT_GE (servedPings (f), 19) << "at least 95 % of the polls";

    // The slow ones give their slots back soon after the header time, not at 10 s.
    const auto slow = connectFrom ("127.0.0.4", f.port);
    ASSERT_GE (slow, 0);
    EXPECT_TRUE (closedByServer (slow, 4000));
    ::close (slow);
}

TEST (RemoteHostile, BandStreamsFromTwoAddressesLeaveThePhoneServed)
{
    ServerFixture f (testPort (48));
    ASSERT_TRUE (f.started);

    const auto stream = "GET " + f.band ("/events") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    Crowd crowd (f.port, { "127.0.0.2", "127.0.0.3" }, 24, stream);
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.server.countBandStreams() >= 8; }));
    EXPECT_GE (servedPings (f), 19) << "at least 95 % of the polls";
    EXPECT_LE (f.server.countBandStreams(), 16) << "eight connections an address";
}

TEST (RemoteHostile, BandStreamsLeaveTheReservedSlotsToTheAdministrator)
{
    common::HttpServer::Limits limits;
    limits.maxConnections = 6;
    limits.reservedSlots = 2;
    ServerFixture f (testPort (49), limits);
    ASSERT_TRUE (f.started);

    std::vector<std::unique_ptr<EventStream>> band;

    for (int i = 0; i < 4; ++i)
        band.push_back (std::make_unique<EventStream> (f.port, f.band ("/events", "&d=tel" + juce::String (i))));

    ASSERT_TRUE (pumpUntil ([&]
                            { return f.server.countBandStreams() == 4; }));

    const auto refused = getFrom ("127.0.0.2", f.port, f.band ("/events", "&d=tel9"));
    EXPECT_EQ (refused.status, 503);
    EXPECT_EQ (refused.body, "{\"error\":\"servidor cheio\"}");
    EXPECT_EQ (f.server.countBandStreams(), 4);

    EventStream admin (f.port, f.admin ("/events"));
    EXPECT_TRUE (pumpUntil ([&]
                            { return f.server.countAdminStreams() == 1; }));
}

TEST (RemoteHostile, APageOpenedWithACodeCountsWrongCodesAndHonoursTheBlock)
{
    ServerFixture f (testPort (50));
    ASSERT_TRUE (f.started);

    // The page told the band code from any other: guessing there went uncounted.
    for (int i = 1; i <= 8; ++i)
    {
        const auto reply = get (f.port, "/?k=chute" + juce::String (i));
        EXPECT_EQ (reply.status, 200);
        EXPECT_EQ (reply.body, "<html>controle</html>");
    }

    EXPECT_EQ (f.server.countBlockedDevices(), 1);

    struct Case
    {
        const char* target;
        int status;
        const char* body;
    };
    const Case cases[] = {
        { "/?k=band234567", 200, "<html>controle</html>" }, // not the band page: the code is not tried
        { "/index.html?k=adm2345678", 200, "<html>controle</html>" },
        { "/ping?k=adm2345678", 429, "{\"error\":\"muitas tentativas\"}" },
        { "/", 200, "<html>controle</html>" }, // the pages themselves stay open
        { "/m", 200, "<html>banda</html>" },
        { "/?k=", 200, "<html>controle</html>" },
    };

    for (const auto& c : cases)
    {
        const auto reply = get (f.port, c.target);
        EXPECT_EQ (reply.status, c.status) << c.target;
        EXPECT_EQ (reply.body, c.body) << c.target;
    }

    // Another address is not blocked.
    EXPECT_EQ (getFrom ("127.0.0.2", f.port, "/?k=band234567").body, "<html>banda</html>");
}

TEST (RemoteHostile, ABlockedAddressStaysBlockedWhileManyOthersFail)
{
    ServerFixture f (testPort (51));
    ASSERT_TRUE (f.started);

    for (int i = 0; i < 8; ++i)
        get (f.port, "/ping?k=chute");

    ASSERT_EQ (f.server.countBlockedDevices(), 1);

    // 257 other addresses fail once each: the table is full, and 127.0.0.1 sorts first.
    for (int i = 0; i < 257; ++i)
    {
        f.clockMs += 10;
        const auto source = "127.0.1." + std::to_string (i % 250 + 1);
        const auto address = i < 250 ? source : "127.0.2." + std::to_string (i - 249);
        EXPECT_EQ (getFrom (address.c_str(), f.port, "/ping?k=chute").status, 403) << address;
    }

    EXPECT_EQ (f.server.countBlockedDevices(), 1);
    EXPECT_EQ (get (f.port, f.admin ("/ping")).status, 429) << "the block holds";
}
