// The server crowded by slow senders from six addresses of the test's own network namespace:
// a phone that has given its code is still answered.
#include "RemoteTestSupport.h"

#include "common/net/LoopbackCrowd.h"
#include "groovana/remote/RemoteServer.h"

using namespace groovana;
using namespace groovana::test;

TEST (GroovanaRemoteCrowd, APhoneIsServedWhileSixAddressesHoldSlowBodies)
{
    // 32 slots, 8 per address: four addresses could hold all of them.
    RemoteServer server;
    server.setBindAddress ("127.0.0.1");
    server.setAccessCode ("abc2345678");
    ASSERT_TRUE (server.start (testPort (22)));

    std::unique_ptr<common::test::Crowd> crowd;
    const std::string head = "POST /cmd?k=abc2345678 HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60000\r\n\r\n";

    const auto answered = common::test::answeredPolls ("127.0.0.9", server.getPort(), "/ping?k=abc2345678", 100, [&]
                                                       {
        crowd = std::make_unique<common::test::Crowd> (server.getPort(), common::test::sixAttackers(), 10, juce::String (head), 200);
        juce::Thread::sleep (500); });

    EXPECT_GE (answered, 90);
    EXPECT_GT (crowd->opened.load(), 32);
}
