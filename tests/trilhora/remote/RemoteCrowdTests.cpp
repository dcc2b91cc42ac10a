// The server crowded from many addresses of the test's own network namespace: slow senders,
// slow bodies from those who hold the band's code, and strangers that trickle heads. The phones
// of the band, paired before or not, are still answered.
#include "RemoteTestClient.h"
#include "TestSupport.h"

using namespace tra;
using namespace tra::test;
using common::test::answeredPolls;

namespace
{
std::function<std::string (int)> from (const char* source)
{
    return [source] (int)
    { return std::string (source); };
}
} // namespace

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

TEST (RemoteCrowd, TheBandCodeDoesNotPinEverySlot)
{
    // Six addresses with the band's code, eight bodies each just above the minimum rate: every
    // one of the 48 slots, none of them a stranger's.
    ServerFixture f (testPort (63), RemoteServer::defaultLimits());
    ASSERT_TRUE (f.started);
    ASSERT_EQ (getFrom ("127.0.0.9", f.port, f.admin ("/ping")).status, 200);
    ASSERT_EQ (getFrom ("127.0.0.10", f.port, f.band ("/ping")).status, 200);

    const auto crowd = common::test::slowBodiesWithACode (f.port, common::test::sixAttackers(), f.band ("/ping"), f.band ("/cmd", "&d=x"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return crowd->opened.load() >= 48; },
                            5000));
    juce::Thread::sleep (300);

    EXPECT_GE (answeredPolls (f.port, f.admin ("/ping"), 100, from ("127.0.0.9")), 90) << "the administrator";
    EXPECT_GE (answeredPolls (f.port, f.band ("/ping"), 100, from ("127.0.0.10")), 90) << "a musician's phone";
}

TEST (RemoteCrowd, AFirstTimePhoneIsServedWhileAHundredAddressesTrickleHeads)
{
    ServerFixture f (testPort (64), RemoteServer::defaultLimits());
    ASSERT_TRUE (f.started);

    const auto crowd = common::test::hundredTricklingHeads (f.port);
    ASSERT_TRUE (pumpUntil ([&]
                            { return crowd->opened.load() >= 56; },
                            5000));
    juce::Thread::sleep (300);

    // Every poll comes from an address that never gave a code before.
    const auto fresh = common::test::loopbackAddresses (200, 100);
    EXPECT_GE (answeredPolls (f.port, f.admin ("/ping"), 100, [&] (int i)
                              { return fresh[(size_t) i]; }),
               90);
}
