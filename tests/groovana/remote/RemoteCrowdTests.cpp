// The server crowded from many addresses of the test's own network namespace: slow senders,
// slow bodies from those who hold the code, and strangers that trickle heads. The phones, paired
// before or not, are still answered.
#include "RemoteTestSupport.h"

#include "common/net/LoopbackCrowd.h"
#include "groovana/remote/RemoteServer.h"

using namespace groovana;
using namespace groovana::test;
using common::test::answeredPolls;

namespace
{
constexpr const char* ping = "/ping?k=abc2345678";

struct CrowdedServer
{
    explicit CrowdedServer (int slot)
    {
        server.setBindAddress ("127.0.0.1");
        server.setAccessCode ("abc2345678");
        started = server.start (testPort (slot));
    }

    RemoteServer server;
    bool started = false;
};
} // namespace

TEST (GroovanaRemoteCrowd, APhoneIsServedWhileSixAddressesHoldSlowBodies)
{
    // 32 slots, 8 per address: four addresses could hold all of them.
    CrowdedServer f (22);
    ASSERT_TRUE (f.started);

    std::unique_ptr<common::test::Crowd> crowd;
    const std::string head = "POST /cmd?k=abc2345678 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60000\r\n\r\n";

    const auto answered = answeredPolls ("127.0.0.9", f.server.getPort(), ping, 100, [&]
                                         {
        crowd = std::make_unique<common::test::Crowd> (f.server.getPort(), common::test::sixAttackers(), 10, juce::String (head), 200);
        juce::Thread::sleep (500); });

    EXPECT_GE (answered, 90);
    EXPECT_GT (crowd->opened.load(), 32);
}

TEST (GroovanaRemoteCrowd, TheCodeDoesNotPinEverySlot)
{
    // Six addresses with the code, eight bodies each just above the minimum rate: more than the
    // 32 slots, none of them a stranger's.
    CrowdedServer f (23);
    ASSERT_TRUE (f.started);
    const auto port = f.server.getPort();
    ASSERT_EQ (common::test::getFrom ("127.0.0.9", port, ping).status, 200);

    const auto crowd = common::test::slowBodiesWithACode (port, common::test::sixAttackers(), ping, "/cmd?k=abc2345678");
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return crowd->opened.load() >= 32; },
                                       5000));
    juce::Thread::sleep (300);

    EXPECT_GE (answeredPolls (port, ping, 100, [] (int)
                              { return std::string ("127.0.0.9"); }),
               90);
}

TEST (GroovanaRemoteCrowd, AFirstTimePhoneIsServedWhileAHundredAddressesTrickleHeads)
{
    CrowdedServer f (24);
    ASSERT_TRUE (f.started);
    const auto port = f.server.getPort();

    const auto crowd = common::test::hundredTricklingHeads (port);
    ASSERT_TRUE (tra::test::pumpUntil ([&]
                                       { return crowd->opened.load() >= 40; },
                                       5000));
    juce::Thread::sleep (300);

    // Every poll comes from an address that never gave the code before.
    const auto fresh = common::test::loopbackAddresses (200, 100);
    EXPECT_GE (answeredPolls (port, ping, 100, [&] (int i)
                              { return fresh[(size_t) i]; }),
               90);
}
