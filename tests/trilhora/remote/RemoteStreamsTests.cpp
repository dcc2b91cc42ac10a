// Event streams, state documents, commands and ping, once past the access check.
#include "RemoteTestClient.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace tra;
using namespace tra::test;

namespace
{
const juce::String streamHead ("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n"
                               "Connection: keep-alive\r\nX-Accel-Buffering: no\r\n\r\nretry: 1000\n\n");

const juce::String notProducer ("event: me\ndata: {\"producer\":false}");
const juce::String isProducerEvent ("event: me\ndata: {\"producer\":true}");
} // namespace

TEST (RemoteStreams, StreamsOpenWithTheirFirstEvents)
{
    ServerFixture f (testPort (40));
    ASSERT_TRUE (f.started);
    f.server.setControlState ("{\"tocando\":true}");
    f.server.setBandState ("{\"musica\":\"Aleluia\"}");

    EventStream band (f.port, f.band ("/events", "&d=tel1&n=Ana&m=musico"));
    EventStream admin (f.port, f.admin ("/events"));
    ASSERT_TRUE (band.waitFor ("data: {\"musica\":\"Aleluia\"}\n\n"));
    ASSERT_TRUE (admin.waitFor ("data: {\"tocando\":true}\n\n"));

    EXPECT_TRUE (common::test::withoutSetCookie (band.received).startsWith (streamHead)) << band.received;
    EXPECT_EQ (band.events(), juce::StringArray ("retry: 1000", notProducer, "data: {\"musica\":\"Aleluia\"}"));
    EXPECT_EQ (admin.events(), juce::StringArray ("retry: 1000", "data: {\"tocando\":true}"));
    EXPECT_EQ (f.server.countBandStreams(), 1);
    EXPECT_EQ (f.server.countAdminStreams(), 1);

    auto clients = f.server.getClients();
    ASSERT_EQ (clients.size(), 2u);
    EXPECT_LT (clients[0].id, clients[1].id);
    EXPECT_EQ (clients[0].id + clients[1].id, 3); // ids 1 and 2, in the order the two streams registered

    if (clients[0].role != RemoteServer::roleBand)
        std::swap (clients[0], clients[1]);

    EXPECT_EQ (clients[0].deviceId, "tel1");
    EXPECT_EQ (clients[0].name, "Ana");
    EXPECT_EQ (clients[0].mode, "musico");
    EXPECT_EQ (clients[0].address, "127.0.0.1");
    EXPECT_EQ (clients[0].role, RemoteServer::roleBand);
    EXPECT_EQ (clients[0].since, f.clockMs.load());
    EXPECT_EQ (clients[1].role, RemoteServer::roleAdmin);

    // curl sees the same stream.
    const auto out = runTool ({ "curl", "-sN", "--max-time", "1", "http://127.0.0.1:" + juce::String (f.port) + f.band ("/events", "&d=tel9") });
    EXPECT_EQ (out, "retry: 1000\n\n" + notProducer + "\n\ndata: {\"musica\":\"Aleluia\"}\n\n");
}

TEST (RemoteStreams, ChangesWakeOnlyTheirRole)
{
    ServerFixture f (testPort (41));
    ASSERT_TRUE (f.started);
    f.server.setControlState ("{\"c\":1}");
    f.server.setBandState ("{\"b\":1}");

    EventStream band (f.port, f.band ("/events", "&d=tel1"));
    EventStream admin (f.port, f.admin ("/events"));
    ASSERT_TRUE (band.waitFor ("data: {\"b\":1}") && admin.waitFor ("data: {\"c\":1}"));

    f.server.setBandState ("{\"b\":1}");
    band.pump (600);
    admin.pump (10);
    EXPECT_EQ (band.events().size(), 3);

    f.server.setBandState ("{\"b\":2}");
    ASSERT_TRUE (band.waitFor ("data: {\"b\":2}"));
    band.pump (400);
    admin.pump (400);
    EXPECT_EQ (band.events(), juce::StringArray ("retry: 1000", notProducer, "data: {\"b\":1}", "data: {\"b\":2}"));
    EXPECT_EQ (admin.events(), juce::StringArray ("retry: 1000", "data: {\"c\":1}"));

    EXPECT_EQ (get (f.port, f.admin ("/state")).body, "{\"c\":1}");
    const auto state = get (f.port, f.band ("/state"));
    EXPECT_EQ (state.body, "{\"b\":2}");
    EXPECT_EQ (state.header ("Content-Type"), "application/json; charset=utf-8");
}

TEST (RemoteStreams, EmptyDocumentsSendNothing)
{
    ServerFixture f (testPort (42));
    ASSERT_TRUE (f.started);

    EventStream admin (f.port, f.admin ("/events"));
    EventStream band (f.port, f.band ("/events"));
    admin.pump (500);
    ASSERT_TRUE (band.waitFor (notProducer));
    EXPECT_EQ (admin.events(), juce::StringArray ("retry: 1000"));
    EXPECT_EQ (band.events(), juce::StringArray ("retry: 1000", notProducer));

    for (auto* target : { "/state?k=adm2345678", "/state?k=band234567" })
    {
        const auto reply = get (f.port, target);
        EXPECT_EQ (reply.status, 200);
        EXPECT_EQ (reply.body, "{}");
    }

    EXPECT_EQ (get (f.port, f.admin ("/ping")).body, "{\"ok\":true,\"role\":\"admin\"}");
    EXPECT_EQ (get (f.port, f.band ("/ping")).header ("Content-Type"), "application/json");
}

TEST (RemoteStreams, ProducersHearAboutIt)
{
    ServerFixture f (testPort (43));
    ASSERT_TRUE (f.started);
    f.server.setControlState ("{\"c\":1}");
    f.server.setBandState ("{\"b\":1}");

    EventStream one (f.port, f.band ("/events", "&d=tel1"));
    EventStream two (f.port, f.band ("/events", "&d=tel2"));
    EventStream admin (f.port, f.admin ("/events", "&d=tel1"));
    ASSERT_TRUE (one.waitFor ("data: ") && two.waitFor ("data: ") && admin.waitFor ("data: "));

    f.server.setProducers ({ "tel1", "" });
    EXPECT_TRUE (f.server.isProducer ("tel1"));
    EXPECT_FALSE (f.server.isProducer (""));

    ASSERT_TRUE (one.waitFor ("{\"b\":1}", 3000, one.received.indexOf (isProducerEvent)));
    ASSERT_TRUE (two.waitFor ("data: {\"b\":1}\n\ndata: {\"b\":1}"));
    ASSERT_TRUE (admin.waitFor ("data: {\"c\":1}\n\ndata: {\"c\":1}"));
    one.pump (200);
    two.pump (10);
    admin.pump (10);

    EXPECT_EQ (one.events(), juce::StringArray ("retry: 1000", notProducer, "data: {\"b\":1}", isProducerEvent, "data: {\"b\":1}"));
    EXPECT_FALSE (two.received.contains ("true"));
    EXPECT_FALSE (admin.received.contains ("event: me"));

    // Only band entries are ever producers.
    for (auto& c : f.server.getClients())
        EXPECT_EQ (c.producer, c.role == RemoteServer::roleBand && c.deviceId == "tel1") << c.deviceId << " " << c.role;
}

TEST (RemoteStreams, ANewStreamOfTheSameDeviceReplacesTheOld)
{
    ServerFixture f (testPort (44));
    ASSERT_TRUE (f.started);
    f.server.setBandState ("{\"b\":1}");
    const auto firstSince = f.clockMs.load();

    EventStream first (f.port, f.band ("/events", "&d=tel1&n=Ana"));
    ASSERT_TRUE (first.waitFor ("data: "));
    f.clockMs += 60000;

    EventStream second (f.port, f.band ("/events", "&d=tel1&n=Ana"));
    ASSERT_TRUE (second.waitFor ("data: "));
    EXPECT_TRUE (first.waitClosed());

    ASSERT_TRUE (pumpUntil ([&]
                            { return f.server.countBandStreams() == 1; }));
    auto clients = f.server.getClients();
    ASSERT_EQ (clients.size(), 1u);
    EXPECT_EQ (clients[0].id, 2);
    EXPECT_EQ (clients[0].since, firstSince);

    // The same device as administrator is a second entry.
    EventStream admin (f.port, f.admin ("/events", "&d=tel1"));
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.server.countAdminStreams() == 1; }));
    EXPECT_EQ (f.server.getClients().size(), 2u);

    // A kick ends the band stream only.
    f.server.kickDevice ("tel1", "Ana");
    EXPECT_TRUE (second.waitClosed());
    ASSERT_TRUE (pumpUntil ([&]
                            { return f.server.countBandStreams() == 0; }));
    EXPECT_EQ (f.server.countAdminStreams(), 1);
    admin.pump (100);
    EXPECT_FALSE (admin.closed);
    clients = f.server.getClients();
    ASSERT_EQ (clients.size(), 1u);
    EXPECT_EQ (clients[0].role, RemoteServer::roleAdmin);
}

TEST (RemoteStreams, UnchangedStateIsResentAboutEveryFiveSeconds)
{
    ServerFixture f (testPort (45));
    ASSERT_TRUE (f.started);
    f.server.setControlState ("{\"c\":1}");

    EventStream admin (f.port, f.admin ("/events"));
    ASSERT_TRUE (admin.waitFor ("data: {\"c\":1}\n\n"));
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (admin.waitFor ("data: {\"c\":1}\n\ndata: {\"c\":1}\n\n", 7000));
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_GT (elapsed, 4500u);
    EXPECT_LT (elapsed, 6000u);
}

TEST (RemoteStreams, CommandsPassTheRoleGate)
{
    ServerFixture f (testPort (46));
    ASSERT_TRUE (f.started);
    f.server.setProducers ({ "prod" });

    std::mutex m;
    std::vector<juce::var> received;
    f.server.onCommand = [&] (const juce::var& v)
    { std::lock_guard<std::mutex> l (m); received.push_back (v); return true; };

    const juce::String forbidden ("{\"error\":\"sem permissao\"}"), invalid ("{\"error\":\"comando invalido\"}");
    const auto deep = juce::String::repeatedString ("[", 30000) + juce::String::repeatedString ("]", 30000);
    const auto deepObject = "{\"c\":\"play\",\"x\":" + deep + "}";
    // A single-quoted string holding a double quote hid the brackets after it from a check that
    // knew only "..." strings; JUCE reads '...' strings too, and recursed 60,000 levels deep.
    const auto quoted = "['\"'," + juce::String::repeatedString ("[", 60000);
    const auto quotedRecado = "{\"c\":\"recado\",\"x\":['\"'," + juce::String::repeatedString ("[", 60000);
    const auto nested16 = juce::String::repeatedString ("[", 15) + juce::String::repeatedString ("]", 15);

    struct Case
    {
        juce::String target;
        std::string body;
        int status;
    };
    const Case cases[] = {
        { f.band ("/cmd", "&d=tel1"), "{\"c\":\"recado\",\"text\":\"oi\"}", 403 },
        { f.band ("/cmd", "&d=prod"), "{\"c\":\"play\"}", 403 },
        { f.band ("/cmd", "&d=prod"), "nao e json", 400 },
        { f.band ("/cmd"), "{\"c\":\"recado\"}", 403 },
        { f.admin ("/cmd"), "nao e json", 400 },
        { f.admin ("/cmd"), "[1,2]", 400 },
        { f.admin ("/cmd"), "", 400 },
        { f.admin ("/cmd"), deep.toStdString(), 400 },
        { f.admin ("/cmd"), deepObject.toStdString(), 400 },
        { f.admin ("/cmd"), quoted.toStdString(), 400 },
        { f.admin ("/cmd"), tra::test::quoteSwallowingJson ("{\"c\":\"play\",\"x\":").toStdString(), 400 },
        { f.band ("/cmd", "&d=prod"), quotedRecado.toStdString(), 400 },
        { f.admin ("/cmd"), "\xff\xfe{\"c\":1}", 400 },
        { f.admin ("/cmd"), ("{\"c\":\"play\",\"_role\":\"band\",\"x\":" + nested16 + "}").toStdString(), 200 },
        { f.band ("/cmd", "&d=prod&n=Ana+Lu%C3%ADsa"), "{\"c\":\"recado\",\"text\":\"[{\\\"}\"}", 200 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.target + " " + c.body.substr (0, 40));
        const auto reply = post (f.port, c.target, c.body);
        EXPECT_EQ (reply.status, c.status);
        EXPECT_EQ (reply.header ("Content-Type"), "application/json");
        EXPECT_EQ (reply.body, c.status == 200 ? juce::String ("{\"ok\":true}") : c.status == 400 ? invalid
                                                                                                  : forbidden);
    }

    std::lock_guard<std::mutex> l (m);
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (received[0]["c"].toString(), "play");
    EXPECT_EQ (received[0]["_role"].toString(), "admin");
    EXPECT_TRUE (received[0]["_device"].isString());
    EXPECT_EQ (received[0]["_device"].toString(), "");
    EXPECT_EQ (received[0]["_name"].toString(), "");
    EXPECT_EQ (received[1]["_role"].toString(), "band");
    EXPECT_EQ (received[1]["_device"].toString(), "prod");
    EXPECT_EQ (received[1]["_name"].toString(), juce::String::fromUTF8 (u8"Ana Luísa"));
    EXPECT_EQ (received[1]["text"].toString(), "[{\"}");
}

TEST (RemoteStreams, AClosedStreamGivesItsSlotBackWhenItCloses)
{
    // The program's own limits: 24 connections from the computer itself.
    ServerFixture f (testPort (60), RemoteServer::defaultLimits());
    ASSERT_TRUE (f.started);
    f.server.setControlState ("{\"tocando\":false}");
    const juce::String first ("data: {\"tocando\":false}\n\n");

    // A phone that reconnects again and again while the show is stopped (no news for 5 s): a
    // closed stream used to keep its slot until its next resend, and the 25th was turned away.
    int served = 0;

    for (int i = 0; i < 200; ++i)
    {
        EventStream stream (f.port, f.admin ("/events"));
        served += stream.waitFor (first, 2000) ? 1 : 0;
    }

    EXPECT_EQ (served, 200);

    // Every slot taken, then all closed at once: the next phone is served long before a resend.
    {
        std::vector<std::unique_ptr<EventStream>> streams;

        for (int i = 0; i < 24; ++i)
        {
            streams.push_back (std::make_unique<EventStream> (f.port, f.admin ("/events")));
            ASSERT_TRUE (streams.back()->waitFor (first, 2000)) << i;
        }
    }

    EventStream next (f.port, f.admin ("/events"));
    EXPECT_TRUE (next.waitFor (first, 1500));
    EXPECT_EQ (f.server.countAdminStreams(), 1);
}
