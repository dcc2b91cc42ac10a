// The server crowded by slow senders from six addresses of the test's own network namespace:
// a phone that has given its code is still answered.
#include "RemoteTestClient.h"

using namespace tra;
using namespace tra::test;

TEST (RemoteCrowd, APhoneIsServedWhileSixAddressesHoldSlowBodies)
{
    // The program's own limits: 48 slots, 8 per address. Six addresses can hold all of them.
    ServerFixture f (testPort (62), RemoteServer::defaultLimits());
    ASSERT_TRUE (f.started);

    std::unique_ptr<common::test::Crowd> crowd;
    const auto head = "POST /cmd?k=" + juce::String (ServerFixture::adminCode) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60000\r\n\r\n";

    const auto answered = common::test::answeredPolls ("127.0.0.9", f.port, f.admin ("/ping"), 100, [&]
                                                       {
        crowd = std::make_unique<common::test::Crowd> (f.port, common::test::sixAttackers(), 10, head, 200);
        // Every slot taken.
        juce::Thread::sleep (500); });

    EXPECT_GE (answered, 90);
    EXPECT_GT (crowd->opened.load(), 48);
}
