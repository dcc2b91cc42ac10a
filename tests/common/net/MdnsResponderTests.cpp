// The mDNS responder: packet layout, the answering rules, name reading, the LAN address
// order, and the real socket path on 127.0.0.1 checked with dig.
#include "TestSupport.h"
#include "common/net/LocalAddresses.h"
#include "common/net/MdnsResponder.h"

#include <gtest/gtest.h>

#include <atomic>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tra;
using namespace tra::test;

namespace
{
int mdnsTestPort (int slot)
{
    return 25500 + slot * 4;
}

const juce::StringArray lanAddresses { "10.0.0.5", "192.168.1.20" };

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    auto* p = static_cast<const uint8_t*> (block.getData());
    return std::vector<uint8_t> (p, p + block.getSize());
}

std::vector<uint8_t> nameBytes (const juce::String& name)
{
    juce::MemoryBlock out;
    common::MdnsResponder::writeName (out, name);
    return bytesOf (out);
}

/** A query of one or more questions (name, type, unicast bit). */
juce::MemoryBlock query (int id, std::vector<std::tuple<juce::String, int, bool>> questions, int flags = 0)
{
    std::vector<uint8_t> p { (uint8_t) (id >> 8), (uint8_t) id, (uint8_t) (flags >> 8), (uint8_t) flags, 0, (uint8_t) questions.size(), 0, 0, 0, 0, 0, 0 };

    for (auto& [name, type, unicast] : questions)
    {
        auto n = nameBytes (name);
        p.insert (p.end(), n.begin(), n.end());
        p.insert (p.end(), { (uint8_t) (type >> 8), (uint8_t) type, (uint8_t) (unicast ? 0x80 : 0), 1 });
    }

    return juce::MemoryBlock (p.data(), p.size());
}

int shortAt (const juce::MemoryBlock& b, size_t offset)
{
    auto* p = static_cast<const uint8_t*> (b.getData());
    return (p[offset] << 8) | p[offset + 1];
}
} // namespace

TEST (Mdns, AnswerLayout)
{
    const auto answer = common::MdnsResponder::buildAnswer ("trilhora.local", "192.168.1.20", 0x1234, false);
    auto expected = std::vector<uint8_t> { 0, 0, 0x84, 0, 0, 0, 0, 1, 0, 0, 0, 0 };
    auto name = nameBytes ("trilhora.local");
    EXPECT_EQ (name, (std::vector<uint8_t> { 8, 't', 'r', 'i', 'l', 'h', 'o', 'r', 'a', 5, 'l', 'o', 'c', 'a', 'l', 0 }));
    expected.insert (expected.end(), name.begin(), name.end());
    expected.insert (expected.end(), { 0, 1, 0x80, 1, 0, 0, 0, 120, 0, 4, 192, 168, 1, 20 });
    EXPECT_EQ (bytesOf (answer), expected);
    EXPECT_EQ (answer.getSize(), 42u);

    const auto legacy = common::MdnsResponder::buildAnswer ("trilhora.local", "10.0.0.5", 0x1234, true);
    ASSERT_EQ (legacy.getSize(), 62u);
    EXPECT_EQ (shortAt (legacy, 0), 0x1234);
    EXPECT_EQ (shortAt (legacy, 4), 1);
    EXPECT_EQ (shortAt (legacy, 6), 1);
    EXPECT_EQ (shortAt (legacy, 28), 1);      // question type A
    EXPECT_EQ (shortAt (legacy, 30), 1);      // question class IN
    EXPECT_EQ (shortAt (legacy, 48), 1);      // answer type A
    EXPECT_EQ (shortAt (legacy, 50), 0x0001); // class IN, no cache-flush bit
    EXPECT_EQ (shortAt (legacy, 54), 120);

    // A client reads it back; only for the asked name.
    EXPECT_EQ (common::MdnsResponder::parseAnswer (legacy.getData(), (int) legacy.getSize(), "TRILHORA.local"), "10.0.0.5");
    EXPECT_EQ (common::MdnsResponder::parseAnswer (answer.getData(), (int) answer.getSize(), "trilhora.local"), "192.168.1.20");
    EXPECT_EQ (common::MdnsResponder::parseAnswer (answer.getData(), (int) answer.getSize(), "groovana.local"), "");
    EXPECT_EQ (common::MdnsResponder::parseAnswer (answer.getData(), 40, "trilhora.local"), "");

    const auto q = common::MdnsResponder::buildQuery ("trilhora.local", 77);
    EXPECT_EQ (bytesOf (q), bytesOf (query (77, { { "trilhora.local", 1, false } })));
    EXPECT_EQ (common::MdnsResponder::parseAnswer (q.getData(), (int) q.getSize(), "trilhora.local"), "");
}

TEST (Mdns, WhatEachQueryGets)
{
    common::MdnsResponder responder ("trilhora");
    const juce::StringArray addresses { "10.0.0.5", "192.168.1.20", "192.168.56.1" };

    struct Case
    {
        const char* what;
        juce::MemoryBlock packet;
        int senderPort;
        juce::String sender;
        std::vector<std::pair<bool, size_t>> replies; // multicast?, size
        juce::String address;
    };

    auto truncatedSecond = query (5, { { "trilhora.local", 1, false }, { "x.local", 1, false } });
    truncatedSecond.setSize (truncatedSecond.getSize() - 2);

    const Case cases[] = {
        { "capitals, from the mDNS port", query (9, { { "TRILHORA.LOCAL", 1, false } }), 5353, "192.168.1.77", { { true, 42 } }, "192.168.1.20" },
        { "from another port", query (9, { { "trilhora.local", 1, false } }), 40000, "192.168.56.9", { { false, 62 } }, "192.168.56.1" },
        { "unicast bit", query (9, { { "trilhora.local", 1, true } }), 5353, "10.0.0.99", { { false, 42 }, { true, 42 } }, "10.0.0.5" },
        { "ANY", query (9, { { "trilhora.local", 255, false } }), 5353, "172.16.0.2", { { true, 42 } }, "10.0.0.5" },
        { "AAAA", query (9, { { "trilhora.local", 28, false } }), 40000, "10.0.0.99", {}, "" },
        { "other name", query (9, { { "groovana.local", 1, false } }), 40000, "10.0.0.99", {}, "" },
        { "second question truncated", truncatedSecond, 40000, "10.0.0.99", {}, "" },
        { "a response", query (9, { { "trilhora.local", 1, false } }, 0x8400), 40000, "10.0.0.99", {}, "" },
        { "short", juce::MemoryBlock (8, true), 40000, "10.0.0.99", {}, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto replies = responder.repliesFor (c.packet.getData(), (int) c.packet.getSize(), c.sender, c.senderPort, addresses);
        ASSERT_EQ (replies.size(), c.replies.size());

        for (size_t i = 0; i < replies.size(); ++i)
        {
            EXPECT_EQ (replies[i].multicast, c.replies[i].first);
            EXPECT_EQ (replies[i].packet.getSize(), c.replies[i].second);
            EXPECT_EQ (replies[i].interfaceAddress, c.address);
            EXPECT_EQ (shortAt (replies[i].packet, 0), c.replies[i].second == 62 ? 9 : 0);
        }
    }

    const auto q = query (9, { { "trilhora.local", 1, false } });
    EXPECT_TRUE (responder.repliesFor (q.getData(), (int) q.getSize(), "10.0.0.1", 40000, {}).empty());
}

TEST (Mdns, NamesAndCompression)
{
    // A header, "trilhora.local" at 12, then a name "x" + pointer to it at 28.
    std::vector<uint8_t> p (12, 0);
    auto n = nameBytes ("trilhora.local");
    p.insert (p.end(), n.begin(), n.end());
    p.insert (p.end(), { 1, 'x', 0xc0, 12, 0xaa });

    juce::String name;
    int offset = 28;
    ASSERT_TRUE (common::MdnsResponder::readName (p.data(), (int) p.size(), offset, name));
    EXPECT_EQ (name, "x.trilhora.local");
    EXPECT_EQ (offset, 32); // past the pointer, not past the name it points to

    // A pointer to itself loops: refused after 16 pointers.
    std::vector<uint8_t> loop (12, 0);
    loop.insert (loop.end(), { 0xc0, 12 });
    offset = 12;
    EXPECT_FALSE (common::MdnsResponder::readName (loop.data(), (int) loop.size(), offset, name));

    // A chain of 16 pointers is fine, 17 is not.
    const auto chain = [] (int pointers)
    {
        std::vector<uint8_t> c (12, 0);
        c.insert (c.end(), { 1, 'a', 0 });
        int target = 12;

        for (int i = 0; i < pointers; ++i)
        {
            const auto here = (int) c.size();
            c.insert (c.end(), { (uint8_t) (0xc0 | (target >> 8)), (uint8_t) target });
            target = here;
        }

        return std::make_pair (c, target);
    };

    auto [ok, okStart] = chain (16);
    offset = okStart;
    EXPECT_TRUE (common::MdnsResponder::readName (ok.data(), (int) ok.size(), offset, name));
    EXPECT_EQ (name, "a");
    auto [bad, badStart] = chain (17);
    offset = badStart;
    EXPECT_FALSE (common::MdnsResponder::readName (bad.data(), (int) bad.size(), offset, name));

    // Out of the packet: a pointer past the end, a label past the end, no end at all.
    for (auto broken : { std::vector<uint8_t> { 0xc0, 200 }, std::vector<uint8_t> { 5, 'a', 'b' }, std::vector<uint8_t> { 1, 'a' }, std::vector<uint8_t> { 0xc0 } })
    {
        offset = 0;
        EXPECT_FALSE (common::MdnsResponder::readName (broken.data(), (int) broken.size(), offset, name));
    }

    // Bytes that are no UTF-8 are read one character per byte, and never beyond their label
    // (the second packet ends inside a multi-byte lead: an over-read there leaves the datagram).
    const std::vector<uint8_t> latin { 2, 't', 0xe9, 0 };
    offset = 0;
    ASSERT_TRUE (common::MdnsResponder::readName (latin.data(), (int) latin.size(), offset, name));
    EXPECT_EQ (name, juce::String ("t") + juce::String::charToString ((juce::juce_wchar) 0xe9));
    EXPECT_EQ (offset, 4);
    const auto cut = std::make_unique<uint8_t[]> (3);
    cut[0] = 2;
    cut[1] = 'a';
    cut[2] = 0xf0;
    offset = 0;
    EXPECT_FALSE (common::MdnsResponder::readName (cut.get(), 3, offset, name));

    // Labels are cut to 63 bytes when written.
    const auto longName = nameBytes (juce::String::repeatedString ("a", 70) + ".local");
    EXPECT_EQ (longName[0], 63);
    EXPECT_EQ (longName.size(), 1u + 63 + 1 + 5 + 1);
}

TEST (Mdns, LanAddressOrder)
{
    EXPECT_EQ (common::orderLocalAddresses ({ "10.0.0.5", "127.0.0.1", "192.168.56.1", "169.254.7.7", "192.168.1.20", "0.0.0.0", "172.20.10.3", "10.0.0.5", "8.8.4.4" }),
               juce::StringArray ("172.20.10.3", "192.168.1.20", "10.0.0.5", "192.168.56.1", "8.8.4.4"));

    for (auto& a : common::getLocalAddresses())
        EXPECT_FALSE (a.startsWith ("127.") || a.startsWith ("169.254.") || a == "0.0.0.0") << a;

    EXPECT_EQ (common::MdnsResponder::pickAddress ({ "10.0.0.5", "192.168.1.20" }, "192.168.1.99"), "192.168.1.20");
    EXPECT_EQ (common::MdnsResponder::pickAddress ({ "10.0.0.5", "192.168.1.20" }, "192.168.10.1"), "10.0.0.5");
    EXPECT_EQ (common::MdnsResponder::pickAddress ({}, "192.168.10.1"), "");
}

TEST (Mdns, DigFindsTheName)
{
    common::MdnsResponder::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = mdnsTestPort (0);
    options.groupAddress = "127.0.0.1";
    options.groupPort = mdnsTestPort (0) + 1;
    options.addresses = []
    { return lanAddresses; };
    common::MdnsResponder responder ("trilhora", options);
    ASSERT_TRUE (responder.start());
    EXPECT_EQ (responder.localHostName(), "trilhora.local");

    const auto dig = [&] (const juce::String& name, const juce::String& type)
    {
        return runTool ({ "dig", "-p", juce::String (options.port), "@127.0.0.1", name, type, "+tries=1", "+time=1" });
    };

    // A compression loop first: ignored, and the responder carries on.
    {
        juce::DatagramSocket s;
        const uint8_t loop[] = { 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xc0, 12, 0, 1, 0, 1 };
        s.write ("127.0.0.1", options.port, loop, (int) sizeof (loop));
        EXPECT_EQ (s.waitUntilReady (true, 300), 0);
    }

    const auto out = dig ("TriLhora.local", "A");
    EXPECT_TRUE (out.contains ("status: NOERROR")) << out;
    EXPECT_FALSE (out.containsIgnoreCase ("mismatch")) << out;
    EXPECT_TRUE (out.contains ("ANSWER: 1")) << out;
    juce::StringArray tokens;
    tokens.addTokens (out.fromFirstOccurrenceOf (";; ANSWER SECTION:", false, false).upToFirstOccurrenceOf ("\n\n", false, false), " \t\n", "");
    tokens.removeEmptyStrings();
    EXPECT_EQ (tokens, juce::StringArray ("trilhora.local.", "120", "IN", "A", "10.0.0.5")) << out;

    // The id of the answer is the query's: dig prints it on the header line and checks it.
    EXPECT_TRUE (out.contains ("opcode: QUERY, status: NOERROR, id: ")) << out;

    for (auto* type : { "AAAA", "MX" })
    {
        const auto none = dig ("trilhora.local", type);
        EXPECT_FALSE (none.contains ("ANSWER SECTION")) << none;
        EXPECT_TRUE (none.contains ("timed out") || none.contains ("no servers")) << none;
    }

    const auto other = dig ("groovana.local", "A");
    EXPECT_FALSE (other.contains ("ANSWER SECTION")) << other;

    responder.stop();
    EXPECT_FALSE (responder.isRunning());
    ASSERT_TRUE (responder.start());
    EXPECT_TRUE (dig ("trilhora.local", "A").contains ("10.0.0.5"));
}

TEST (Mdns, AnnouncementsAndMulticastAnswersOnLoopback)
{
    // The "group" is a socket of the test on 127.0.0.1, so the multicast path stays local.
    const auto groupPort = mdnsTestPort (1) + 1;
    juce::DatagramSocket group;
    ASSERT_TRUE (group.bindToPort (groupPort, "127.0.0.1"));

    common::MdnsResponder::Options options;
    options.bindAddress = "127.0.0.1";
    options.port = mdnsTestPort (1);
    options.groupAddress = "127.0.0.1";
    options.groupPort = groupPort;
    options.addresses = []
    { return juce::StringArray ("127.0.0.1", "10.0.0.5"); };
    std::atomic<juce::uint32> clockMs { 1000000 };
    options.clock = [&clockMs]
    { return clockMs.load(); };
    common::MdnsResponder responder ("groovana", options);
    ASSERT_TRUE (responder.start());

    const auto receive = [&group] (int timeoutMs)
    {
        std::vector<juce::MemoryBlock> packets;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < end)
        {
            if (group.waitUntilReady (true, 20) > 0)
            {
                uint8_t buffer[1500];
                const auto got = group.read (buffer, (int) sizeof (buffer), false);

                if (got > 0)
                    packets.emplace_back (buffer, (size_t) got);
            }
        }

        return packets;
    };

    // One announcement per address at start.
    auto packets = receive (400);
    ASSERT_EQ (packets.size(), 2u);
    EXPECT_EQ (common::MdnsResponder::parseAnswer (packets[0].getData(), (int) packets[0].getSize(), "groovana.local"), "127.0.0.1");
    EXPECT_EQ (common::MdnsResponder::parseAnswer (packets[1].getData(), (int) packets[1].getSize(), "groovana.local"), "10.0.0.5");

    // A query from the group port gets the multicast answer only; with the unicast bit, both.
    clockMs += 1000;
    auto q = query (3, { { "groovana.local", 1, false } });
    group.write ("127.0.0.1", options.port, q.getData(), (int) q.getSize());
    packets = receive (400);
    ASSERT_EQ (packets.size(), 1u);
    EXPECT_EQ (packets[0].getSize(), 42u);
    EXPECT_EQ (shortAt (packets[0], 0), 0);
    EXPECT_EQ (shortAt (packets[0], 30), 0x8001);

    clockMs += 1000;
    q = query (3, { { "groovana.local", 1, true } });
    group.write ("127.0.0.1", options.port, q.getData(), (int) q.getSize());
    packets = receive (400);
    EXPECT_EQ (packets.size(), 2u);

    // A flood of queries within one second: one multicast answer a second for the record, while
    // every query asking for a unicast answer still gets its own.
    clockMs += 1000;
    q = query (4, { { "groovana.local", 1, false } });

    for (int i = 0; i < 50; ++i)
        group.write ("127.0.0.1", options.port, q.getData(), (int) q.getSize());

    EXPECT_EQ (receive (400).size(), 1u);
    clockMs += 999;
    group.write ("127.0.0.1", options.port, q.getData(), (int) q.getSize());
    EXPECT_EQ (receive (300).size(), 0u);
    clockMs += 1;
    group.write ("127.0.0.1", options.port, q.getData(), (int) q.getSize());
    EXPECT_EQ (receive (300).size(), 1u);

    const auto unicast = query (5, { { "groovana.local", 1, true } });

    for (int i = 0; i < 5; ++i)
        group.write ("127.0.0.1", options.port, unicast.getData(), (int) unicast.getSize());

    EXPECT_EQ (receive (400).size(), 5u);

    // The port cannot be taken twice by a socket that does not share it (JUCE's datagram
    // sockets always share, so the holder is a plain one).
    responder.stop();
    const auto holder = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons ((uint16_t) mdnsTestPort (2));
    local.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    ASSERT_EQ (::bind (holder, (const sockaddr*) &local, sizeof (local)), 0);
    options.port = mdnsTestPort (2);
    common::MdnsResponder blocked ("groovana", options);
    EXPECT_FALSE (blocked.start());
    EXPECT_FALSE (blocked.isRunning());
    ::close (holder);
}
