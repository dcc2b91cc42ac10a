// The phone-remote bridge over a fake stage, its server on 127.0.0.1 and curl as the phone:
// commands, state pushes, status reports, ports, code renewal, codes, messages, producers, the
// settings file's mode, the lyrics monitor and the windows it opened.
#include "LoopbackRemote.h"
#include "SettingsSupport.h"
#include "TestSupport.h"

#include "common/net/AccessCode.h"
#include "common/net/HttpTestClient.h"
#include "trilhora/model/Library.h"
#include "trilhora/remote/RemoteControl.h"
#include "trilhora/ui/SettingsKeys.h"

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace tra
{
using namespace tra::test;

namespace
{
/** Ports of this suite: a block of 12 per case, away from the server suites' blocks (24000..,
    25500.., and the drum machine's 27000..). */
int bridgePort (int slot)
{
    // Slot 3 gives 26036 to 26047. The ports case occupies eleven of these (port to port + 10), so
    // a block of 12 keeps a bridge that moves up from reaching its neighbour's ports. Two cases
    // must not share a slot.
    return 26000 + slot * 12;
}

// Writes down the bridge's calls in the order they arrive, so a case can check both what was
// called and what came right after it. Status reports go to a list of their own, which lets a case
// require an empty log while reports are still coming in.
struct FakeStage : RemoteStage
{
    juce::var getControlState() override
    {
        log.add ("control");
        // The returned var takes a reference to the object, so nothing here deletes it.
        auto* o = new juce::DynamicObject();
        o->setProperty ("on", true);
        o->setProperty ("playing", playing);
        return o;
    }

    juce::var getBandState() override
    {
        log.add ("band");
        auto* o = new juce::DynamicObject();
        o->setProperty ("on", true);
        auto* song = new juce::DynamicObject();
        // The bridge finds the song that panel notes belong to through this id, so a case that
        // edits notes sets songId to the id of a song in the library.
        song->setProperty ("id", songId);
        o->setProperty ("song", song);
        return o;
    }

    void applyRemoteCommand (const juce::var& command) override
    {
        // Just the command's name is logged, not its arguments: loads of different songs all read
        // "apply load" and can be counted together.
        log.add ("apply " + command["c"].toString());

        if (command["c"].toString() == "load")
            juce::Thread::sleep (loadCostMs); // loading a song takes the message thread a while

        // Holds the answer for the latest command alone; an earlier one on another thread would be
        // overwritten.
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        playing = true;
    }

    void setRemoteStatus (bool running, int admins, int band) override
    {
        // Joined as running, admins, band: "1,0,1" is a running server with no admin stream and
        // one band stream.
        statuses.add (juce::String ((int) running) + "," + juce::String (admins) + "," + juce::String (band));
    }

    void setLyricsWindowOpen (bool open) override { log.add (open ? "lyrics open" : "lyrics closed"); }

    juce::StringArray log, statuses;
    bool playing = false, onMessageThread = false;
    // Zero makes a load instant. The flood case raises it so that commands pile up behind the
    // stage.
    int loadCostMs = 0;
    juce::String songId;
};

// Counts itself in a number owned by the case, so the case can see the monitor destroyed without
// touching a pointer that may already dangle. The counter must outlive the monitor.
struct FakeLyrics : LyricsMonitor
{
    explicit FakeLyrics (int& liveCount) :
        live (liveCount) { ++live; }
    ~FakeLyrics() override { --live; }
    void setState (const juce::var&, const juce::var& messages) override
    {
        // The state document is dropped; counting the feeds is enough to show that the ticks reach
        // the window.
        ++feeds;
        lastMessages = messages;
    }

    int& live;
    int feeds = 0;
    juce::var lastMessages;
};

/** A curl process left running (an event stream), ended by its process id when the case ends. */
struct Stream
{
    explicit Stream (const juce::String& url)
    {
        // -N turns off curl's output buffering. The 20 second limit ends a stream that nobody
        // kills, so a wait meant to prove that the server closed it has to be clearly shorter.
        process.start (juce::StringArray { "curl", "-sN", "--max-time", "20", url });
    }

    ~Stream() { process.kill(); }

    /** True when curl has ended (the server closed the stream). */
    bool waitForEnd (int ms) { return process.waitForProcessToFinish (ms); }

    juce::ChildProcess process;
};

// A case may write settings first, then calls make(), which fills remote; before that the pointer
// is null. The bridge made is neither active nor listening: activate() lets commands and status
// reports through, and setEnabled (true) starts the server.
class RemoteBridge : public ::testing::Test
{
protected:
    void make (int slot)
    {
        port = bridgePort (slot);
        remote = makeLoopbackRemote (library, settings.user(), stage, port);
    }

    // Read from the settings at each call, so after a renewal this is the new code. A case that
    // needs the old one copies it beforehand.
    juce::String adminCode() { return settings.user().getValue (RemoteControl::keyAdminCode); }
    juce::String bandCode() { return settings.user().getValue (RemoteControl::keyBandCode); }
    // Asks the server for its port instead of using the member, since the bridge moves up when the
    // first port is taken. Call it once the server runs: until then the port is 0.
    juce::String base() { return "http://127.0.0.1:" + juce::String (remote->getServer().getPort()); }

    juce::String post (const juce::String& code, const juce::String& body, int* status = nullptr)
    {
        // The -w option adds the status as a last line of its own: a reply of {"a":1} with status
        // 200 comes out as {"a":1}, a newline, then 200. Splitting at the last newline keeps a
        // body with line breaks whole. When curl gets no answer it prints 000, which reads as
        // status 0.
        const auto out = runTool ({ "curl", "-s", "--max-time", "5", "-w", "\n%{http_code}", "-X", "POST", "-H", "Content-Type: application/json", "--data", body, base() + "/cmd?k=" + code });
        if (status != nullptr)
            *status = out.fromLastOccurrenceOf ("\n", false, false).getIntValue();
        return out.upToLastOccurrenceOf ("\n", false, false);
    }

    bool waitForStreams (int admins, int band)
    {
        // Both counts must match at the same moment. The message loop keeps running during the
        // wait, so the bridge's timer and queued commands go on working.
        return pumpUntil ([&]
                          { return remote->getServer().countAdminStreams() == admins && remote->getServer().countBandStreams() == band; });
    }

    // Runs before the fixture's members are destroyed, so the bridge goes while the settings,
    // library and stage it was given still exist.
    void TearDown() override { remote.reset(); }

    TempSettings settings;
    Library library;
    FakeStage stage;
    std::unique_ptr<RemoteControl> remote;
    // The first port the bridge is to try; the one in use may be higher.
    int port = 0;
};
} // namespace

TEST_F (RemoteBridge, AnAdminCommandReachesTheStageOnceOnTheMessageThreadThenAPush)
{
    make (0);
    remote->activate();
    ASSERT_TRUE (remote->setEnabled (true));
    EXPECT_EQ (remote->getServer().getPort(), port);

    Stream admin (base() + "/events?k=" + adminCode() + "&d=chefe");
    ASSERT_TRUE (waitForStreams (1, 0));
    // Lets the pushes caused by the new stream pass, so that after the clear the log holds what
    // the command brings about.
    pumpFor (200);
    stage.log.clear();

    int status = 0;
    post (adminCode(), R"({"c":"play"})", &status);
    EXPECT_EQ (status, 200);
    ASSERT_TRUE (pumpUntil ([&]
                            { return stage.log.contains ("apply play"); }));
    EXPECT_TRUE (stage.onMessageThread);

    // An index past the end of a StringArray gives an empty string, so a missing push fails the
    // comparison instead of reading out of bounds.
    const int at = stage.log.indexOf ("apply play");
    EXPECT_EQ (stage.log[at + 1], "control"); // pushed in the same turn, before any timer tick
    // Time for a second delivery to show up, if the command had been queued twice.
    pumpFor (100);
    EXPECT_EQ (std::count (stage.log.begin(), stage.log.end(), juce::String ("apply play")), 1);

    // A band phone's "play" is refused by the server; one that reached the bridge changes nothing.
    post (bandCode(), R"({"c":"play"})", &status);
    EXPECT_EQ (status, 403);
    stage.log.clear();
    // Goes round the server and hands over the command with its role already filled in, to test
    // the bridge's own check. The log was cleared because it still held the admin's "apply play".
    remote->handleCommand (juce::JSON::parse (R"({"c":"play","_role":"band"})"));
    EXPECT_FALSE (stage.log.joinIntoString (" ").contains ("apply"));
}

TEST_F (RemoteBridge, AFloodOfLoadsLeavesTheStageFreeForPlay)
{
    make (11);
    remote->activate();
    ASSERT_TRUE (remote->setEnabled (true));
    // At 30 ms a load, running all 500 would hold the message thread for 15 seconds.
    stage.loadCostMs = 30;
    pumpFor (100);
    stage.log.clear();

    // 500 loads from one phone at once, while the stage works through them.
    std::atomic<int> taken { 0 }, busy { 0 }, other { 0 }, finished { 0 };
    std::vector<std::thread> senders;

    // Five threads send 100 loads each, and t * 100 + i gives every load its own number from 0 to
    // 499.
    for (int t = 0; t < 5; ++t)
        senders.emplace_back ([&, t]
                              {
            for (int i = 0; i < 100; ++i)
            {
                const auto status = common::test::post (port, "/cmd?k=" + adminCode(),
                                                        "{\"c\":\"load\",\"i\":" + juce::String (t * 100 + i) + "}").status;
                // 503 is the answer when the queue is full. Anything else, a failed connection
                // included, lands in other and fails the case.
                ++(status == 200 ? taken : status == 503 ? busy : other);
            }

            ++finished; });

    // The loop is pumped until the senders are done, because the loads are applied on this thread.
    // Joining at once would block it, and the stage would work through nothing during the flood.
    pumpUntil ([&]
               { return finished.load() == 5; },
               60000);

    // Joined even if the wait ran out: destroying a std::thread that is still joinable terminates
    // the program.
    for (auto& s : senders)
        s.join();

    EXPECT_EQ (taken + busy, 500);
    EXPECT_EQ (other, 0);

    // The play that follows waits for at most the short queue, not for 500 songs to load.
    const auto before = stage.log.size();
    EXPECT_EQ (common::test::post (port, "/cmd?k=" + adminCode(), juce::String (R"({"c":"play"})")).status, 200);
    ASSERT_TRUE (pumpUntil ([&]
                            { return stage.log.contains ("apply play"); }));

    // Counts from the log's length before the play was sent. Pushes are logged in between as well,
    // so the loads are picked out by name.
    int loadsInBetween = 0;
    for (int i = before; i < stage.log.indexOf ("apply play"); ++i)
        loadsInBetween += stage.log[i] == "apply load" ? 1 : 0;

    EXPECT_LE (loadsInBetween, (int) CommandQueue::defaultLimit);
    // Waiting loads fold into one, so far fewer songs are loaded than were asked for.
    EXPECT_LT (std::count (stage.log.begin(), stage.log.end(), juce::String ("apply load")), 100);
}

TEST (RemoteCommandQueue, FoldsTheLatestValueAndRefusesPastTheBound)
{
    const auto command = [] (const char* json)
    { return juce::JSON::parse (juce::String (json)); };
    // A bound of 3 lets a few commands fill the queue.
    CommandQueue queue (3);

    // queuedFirst tells the caller that the queue was empty and a drain has to be started; a plain
    // queued means one is already due.
    EXPECT_EQ (queue.push (command (R"({"c":"load","i":1})")), CommandQueue::Push::queuedFirst);
    EXPECT_EQ (queue.push (command (R"({"c":"load","i":2})")), CommandQueue::Push::folded);
    // A volume folds when both the command and the track "t" match the last entry, so 0.7 replaces
    // 0.5 here while track 1 below gets an entry of its own.
    EXPECT_EQ (queue.push (command (R"({"c":"vol","t":0,"v":0.5})")), CommandQueue::Push::queued);
    EXPECT_EQ (queue.push (command (R"({"c":"vol","t":0,"v":0.7})")), CommandQueue::Push::folded);
    EXPECT_EQ (queue.push (command (R"({"c":"vol","t":1,"v":0.1})")), CommandQueue::Push::queued); // another track
    // The queue now holds load 2, track 0 at 0.7 and track 1 at 0.1. The play matches none of them
    // at the end, so it is refused and the size stays 3.
    EXPECT_EQ (queue.push (command (R"({"c":"play"})")), CommandQueue::Push::full);
    EXPECT_EQ (queue.size(), 3u);

    // Only the command at the end is replaced: a load further back keeps its place.
    juce::var out;
    ASSERT_TRUE (queue.pop (out));
    EXPECT_EQ ((int) out["i"], 2);
    ASSERT_TRUE (queue.pop (out));
    EXPECT_DOUBLE_EQ ((double) out["v"], 0.7);
    // Two entries were popped and track 1 is still waiting, so this is queued and not queuedFirst.
    EXPECT_EQ (queue.push (command (R"({"c":"play"})")), CommandQueue::Push::queued);
    EXPECT_EQ (queue.push (command (R"({"c":"play"})")), CommandQueue::Push::queued); // every play counts
    // Three remain: track 1's volume and the two plays. The fourth pop finds nothing and returns
    // false.
    ASSERT_TRUE (queue.pop (out));
    ASSERT_TRUE (queue.pop (out));
    ASSERT_TRUE (queue.pop (out));
    EXPECT_FALSE (queue.pop (out));

    // Once emptied, the next command asks for a new drain.
    EXPECT_EQ (queue.push (command (R"({"c":"stop"})")), CommandQueue::Push::queuedFirst);
}

TEST_F (RemoteBridge, RecadoSendersAreLabelledByRole)
{
    make (1);
    // Needed even without a server: commands that arrive before activation are dropped.
    remote->activate();

    // The admin's own name is ignored in favour of a fixed label. A band sender is shown by name
    // with the producer suffix, and an empty name falls back to "Produtor".
    const struct
    {
        const char* command;
        const char* from;
    } cases[] = {
        { R"({"c":"recado","text":"repete","_role":"admin","_name":"Chefe"})", "Admin" },
        { u8R"({"c":"recado","text":"segura","_role":"band","_name":"Violão"})", u8"Violão (produtor)" },
        { R"({"c":"recado","text":"final","_role":"band","_name":""})", "Produtor (produtor)" },
    };

    for (const auto& c : cases)
    {
        remote->handleCommand (juce::JSON::parse (juce::String::fromUTF8 (c.command)));
        // The newest message is the last in the list.
        EXPECT_EQ (remote->getMessagesVar()[remote->getMessagesVar().size() - 1]["from"].toString(), juce::String::fromUTF8 (c.from));
    }

    // Messages are dealt with inside the bridge and are not passed on to the stage.
    EXPECT_FALSE (stage.log.joinIntoString (" ").contains ("apply"));
}

TEST_F (RemoteBridge, StatusIsReportedOnceAtActivationThenOnlyOnChanges)
{
    make (2);
    remote->handleCommand (juce::JSON::parse (R"({"c":"play","_role":"admin"})")); // not active yet: ignored
    EXPECT_TRUE (stage.log.isEmpty());

    remote->activate();
    EXPECT_EQ (stage.statuses, juce::StringArray ("0,0,0"));
    pumpFor (300); // a few ticks
    EXPECT_EQ (stage.statuses.size(), 1);
    EXPECT_TRUE (stage.log.isEmpty()); // nobody listens, no lyrics window: no document is built

    ASSERT_TRUE (remote->setEnabled (true));
    // Checked without pumping: setEnabled reports the change before it returns. The stream count
    // below arrives later and has to be waited for.
    EXPECT_EQ (stage.statuses[stage.statuses.size() - 1], "1,0,0");
    Stream band (base() + "/events?k=" + bandCode() + "&d=tel1&n=Baixo");
    ASSERT_TRUE (pumpUntil ([&]
                            { return stage.statuses[stage.statuses.size() - 1] == "1,0,1"; }));
    EXPECT_TRUE (pumpUntil ([&]
                            { return stage.log.contains ("band"); }));
    // With just a band phone listening, the admin's document is not built.
    EXPECT_FALSE (stage.log.contains ("control"));
}

TEST_F (RemoteBridge, PortsSwitchingAndAddresses)
{
    make (3);
    remote->activate();
    // The address can be asked for before the server has started; its port then reads 0.
    EXPECT_EQ (remote->getBandUrl ("trilhora.local"), "http://trilhora.local:0/m?k=" + bandCode());

    // The first port is taken: the next one is used and stored.
    juce::StreamingSocket blocker;
    ASSERT_TRUE (blocker.createListener (port, "127.0.0.1"));
    ASSERT_TRUE (remote->setEnabled (true));
    EXPECT_EQ (remote->getServer().getPort(), port + 1);
    EXPECT_EQ (settings.user().getIntValue (RemoteControl::keyPort), port + 1);
    EXPECT_TRUE (settings.user().getBoolValue (RemoteControl::keyEnabled));
    EXPECT_EQ (remote->getAdminUrl ("192.168.1.20"), "http://192.168.1.20:" + juce::String (port + 1) + "/?k=" + adminCode());

    EXPECT_TRUE (remote->setEnabled (false));
    EXPECT_FALSE (remote->getServer().isRunning());
    // The default of true makes a missing key fail too, so this shows that false was really
    // written.
    EXPECT_FALSE (settings.user().getBoolValue (RemoteControl::keyEnabled, true));
    EXPECT_TRUE (remote->setEnabled (false)); // also when it was not running

    // All eleven taken.
    std::vector<std::unique_ptr<juce::StreamingSocket>> more;
    // Together with the blocker this fills port to port + 10, for this slot 26036 to 26046.
    for (int p = port + 1; p <= port + 10; ++p)
    {
        more.push_back (std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE (more.back()->createListener (p, "127.0.0.1"));
    }
    // The first start stored port + 1. Left there, the search would begin one higher and could
    // reach port + 11, which nothing holds.
    settings.user().setValue (RemoteControl::keyPort, port);
    EXPECT_FALSE (remote->setEnabled (true));
    EXPECT_FALSE (settings.user().getBoolValue (RemoteControl::keyEnabled, true));
}

TEST_F (RemoteBridge, RenewingTheBandCodeEndsEveryStreamAndComesBackOnTheSamePort)
{
    make (4);
    remote->activate();
    ASSERT_TRUE (remote->setEnabled (true));
    // Copied now, because after the renewal the helpers read the new values.
    const auto oldBand = bandCode();
    const auto oldAdmin = adminCode();

    Stream admin (base() + "/events?k=" + oldAdmin + "&d=chefe");
    Stream band (base() + "/events?k=" + oldBand + "&d=tel1");
    ASSERT_TRUE (waitForStreams (1, 1));

    remote->renewBandCode();
    EXPECT_NE (bandCode(), oldBand);
    EXPECT_EQ (adminCode(), oldAdmin);
    // Five seconds is well under curl's own limit of 20, so an end within it comes from the
    // server. The admin's stream ends as well, although its code stays the same.
    EXPECT_TRUE (admin.waitForEnd (5000));
    EXPECT_TRUE (band.waitForEnd (5000));
    EXPECT_TRUE (remote->getServer().isRunning());
    EXPECT_EQ (remote->getServer().getPort(), port);

    // The old band code must be refused by the restarted server, with the error body and status
    // 403.
    const auto answer = runTool ({ "curl", "-s", "--max-time", "5", "-w", "\n%{http_code}", base() + "/state?k=" + oldBand });
    EXPECT_EQ (answer, "{\"error\":\"codigo de acesso invalido\"}\n403");
}

TEST_F (RemoteBridge, CodesAreTenCharactersOfTheAlphabetAndShortOnesAreReplaced)
{
    // The limit lies between seven and eight characters: a stored code of seven is replaced, one
    // of eight is kept although new codes have ten.
    const struct
    {
        const char* stored;
        bool kept;
    } cases[] = { { "", false }, { "abcdefg", false }, { "abcdefgh", true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        TempSettings store;
        store.user().setValue (RemoteControl::keyAdminCode, c.stored);
        // The constructor itself checks and writes the codes; neither activate() nor a server is
        // needed. Each round has its own store, so no code is carried over.
        RemoteControl bridge (&library, &store.user(), &stage);
        const auto code = store.user().getValue (RemoteControl::keyAdminCode);
        EXPECT_EQ (code == c.stored, c.kept);

        // A kept code is skipped, since it need not follow the format of new ones. The band code
        // was not stored beforehand, so it is a new one in every round.
        for (const auto& stored : { code, store.user().getValue (RemoteControl::keyBandCode) })
            if (stored != c.stored)
            {
                EXPECT_EQ (stored.length(), 10);
                EXPECT_TRUE (stored.containsOnly (common::AccessCode::alphabet)) << stored;
            }

        EXPECT_NE (code, store.user().getValue (RemoteControl::keyBandCode));
    }

    // The same keys as the program's list of settings.
    EXPECT_STREQ (RemoteControl::keyAdminCode, settingsKeys::remoteKey);
    EXPECT_STREQ (RemoteControl::keyBandCode, settingsKeys::remoteBandKey);
    EXPECT_STREQ (RemoteControl::keyMessages, settingsKeys::remoteRecados);
    EXPECT_STREQ (RemoteControl::keyProducers, settingsKeys::remoteProducers);
    EXPECT_STREQ (RemoteControl::keyEnabled, settingsKeys::remoteEnabled);
    EXPECT_STREQ (RemoteControl::keyPort, settingsKeys::remotePort);
}

TEST_F (RemoteBridge, TheSettingsFileIsTheOwnersAlone)
{
    make (5);
    const auto file = settings.user().getFile();
    // The file is already on disk after make(), with no save asked for here.
    ASSERT_TRUE (file.existsAsFile());
    struct stat info
    {
    };
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    // The mask leaves out the file type bits; 0600 is read and write for the owner and nothing for
    // anyone else.
    EXPECT_EQ (info.st_mode & 0777, 0600u);
    // The access codes are kept in plain text in this file, which is why its mode matters.
    EXPECT_TRUE (file.loadFileAsString().contains (adminCode()));

    // The store's own save writes a new file with the default mode; the bridge puts it back.
    settings.user().setValue ("outraCoisa", 1);
    ASSERT_TRUE (settings.user().save());
    remote->keepSettingsPrivate();
    ASSERT_EQ (::stat (file.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 0777, 0600u);
}

TEST_F (RemoteBridge, MessagesAreCleanedCutCappedAndSaved)
{
    make (6);
    // Blank text is not stored, a line break is removed without a space in its place, and long
    // text is cut to 140. Since "ç" takes two bytes in UTF-8, the last case shows that characters
    // are counted, not bytes.
    const struct
    {
        juce::String text;
        juce::String stored;
    } cases[] = {
        { " \t\r\n  ", {} },
        { "a\nb", "ab" },
        { juce::String::repeatedString (juce::String::fromUTF8 (u8"ç"), 200), juce::String::repeatedString (juce::String::fromUTF8 (u8"ç"), 140) },
    };

    for (const auto& c : cases)
    {
        const auto before = remote->getMessagesVar().size();
        remote->addMessage (c.text, "Admin");
        const auto list = remote->getMessagesVar();

        if (c.stored.isEmpty())
            EXPECT_EQ (list.size(), before);
        else
            EXPECT_EQ (list[list.size() - 1]["text"].toString(), c.stored);
    }

    // Two messages from the cases above are already there, 27 in all. The cap of 20 drops the
    // oldest seven: those two and "recado 0" to "recado 4".
    for (int i = 0; i < 25; ++i)
        remote->addMessage ("recado " + juce::String (i), "Admin");

    const auto list = remote->getMessagesVar();
    ASSERT_EQ (list.size(), 20);
    EXPECT_EQ (list[0]["text"].toString(), "recado 5");
    // Ids must rise strictly even for messages added back to back, because removal goes by id.
    for (int i = 1; i < 20; ++i)
        EXPECT_GT ((juce::int64) list[i]["id"], (juce::int64) list[i - 1]["id"]);
    EXPECT_EQ (juce::JSON::parse (settings.user().getValue (RemoteControl::keyMessages)).size(), 20);

    remote->removeMessage ((juce::int64) list[0]["id"]);
    EXPECT_EQ (remote->getMessagesVar()[0]["text"].toString(), "recado 6");
    remote->clearMessages();
    // Clearing writes an empty list to the settings, so the old messages do not return with the
    // next bridge.
    EXPECT_EQ (settings.user().getValue (RemoteControl::keyMessages), "[]");
}

TEST_F (RemoteBridge, SavedMessagesLoadAsTheLastTwentyWithText)
{
    juce::Array<juce::var> saved;
    for (int i = 0; i < 30; ++i)
    {
        if (i == 12)
        {
            saved.add (7); // not a message
            continue;
        }
        auto* o = new juce::DynamicObject();
        o->setProperty ("id", i);
        o->setProperty ("text", "n" + juce::String (i));
        saved.add (o);
    }
    // Stored before make(), because the bridge reads the saved messages when it is built.
    settings.user().setValue (RemoteControl::keyMessages, juce::JSON::toString (saved, true));
    make (7);
    const auto list = remote->getMessagesVar();
    ASSERT_EQ (list.size(), 20);
    // The texts left are n0 to n11 and n13 to n29, and the last twenty of them start at n9.
    // Cutting to twenty first would have kept entries 10 to 29 and left 19 after dropping the
    // number.
    EXPECT_EQ (list[0]["text"].toString(), "n9"); // 29 messages with text, the number skipped before the cut
    EXPECT_EQ (list[19]["text"].toString(), "n29");

    // Text that is not valid JSON gives an empty list, and the bridge is still built.
    settings.user().setValue (RemoteControl::keyMessages, "{nada");
    RemoteControl broken (&library, &settings.user(), &stage);
    EXPECT_EQ (broken.getMessagesVar().size(), 0);
}

TEST_F (RemoteBridge, ProducersAreStoredInOrderAndReachTheServer)
{
    make (8);
    remote->setProducer ("tel1", "Baixo", true);
    remote->setProducer ("tel2", "Guitarra", true);
    remote->setProducer ("tel1", "Baixo 2", true);
    const auto stored = settings.user().getValue (RemoteControl::keyProducers);
    // Stored as JSON on a single line.
    EXPECT_FALSE (stored.containsChar ('\n'));
    const auto parsed = juce::JSON::parse (stored);
    ASSERT_NE (parsed.getDynamicObject(), nullptr);
    // A reference into parsed, which has to stay alive while it is used.
    const auto& producers = parsed.getDynamicObject()->getProperties();
    ASSERT_EQ (producers.size(), 2);
    EXPECT_EQ (producers.getName (0).toString(), "tel1"); // the first place kept, the newest name
    EXPECT_EQ (producers.getValueAt (0).toString(), "Baixo 2");
    EXPECT_EQ (producers.getName (1).toString(), "tel2");
    EXPECT_TRUE (remote->getServer().isProducer ("tel1"));
    // Switching a phone off ignores the name and leaves the other producers in place.
    remote->setProducer ("tel1", {}, false);
    EXPECT_FALSE (remote->getServer().isProducer ("tel1"));
    EXPECT_TRUE (remote->getServer().isProducer ("tel2"));

    // The admin role decides by itself; for the band the mode picks between singer and plain
    // musician.
    RemoteServer::ClientInfo client;
    client.role = RemoteServer::roleAdmin;
    EXPECT_EQ (RemoteControl::roleLabel (client), "Controle (admin)");
    client.role = RemoteServer::roleBand;
    client.mode = "letra";
    EXPECT_EQ (RemoteControl::roleLabel (client), "Letra (vocalista)");
    client.mode = {};
    EXPECT_EQ (RemoteControl::roleLabel (client), juce::String::fromUTF8 (u8"Músico"));
}

TEST_F (RemoteBridge, TheLyricsMonitorIsFedAndClosedOnALaterTurn)
{
    make (9);
    int live = 0;
    FakeLyrics* window = nullptr;
    // The bridge receives ownership of the monitor. The raw pointer kept here is valid just as
    // long as live is 1.
    remote->setLyricsFactory ([&]
                              {
        auto w = std::make_unique<FakeLyrics> (live);
        window = w.get();
        return w; });
    remote->activate();
    remote->toggleLyricsWindow();
    ASSERT_EQ (live, 1);
    EXPECT_EQ (stage.log[stage.log.size() - 1], "lyrics open");
    // The first feed comes with the opening itself, before any tick.
    EXPECT_EQ (window->feeds, 1);

    ASSERT_TRUE (pumpUntil ([&]
                            { return window->feeds >= 3; })); // every tick while open, with the server stopped
    remote->addMessage ("repete", "Admin");
    // No pumping in between: a new message is passed to the open window at once.
    EXPECT_EQ (window->lastMessages.size(), 1);

    // Notes typed in its side panel go into the song of the band document.
    Song song;
    song.id = "s1";
    // push_back stores a copy, so the edit is looked up in the library and not in song.
    library.songs.push_back (song);
    library.setFile (settings.folder.folder.getChildFile ("library.json"));
    // Must equal the id of the library's song, since the bridge takes the song to edit from the
    // band document.
    stage.songId = "s1";
    window->onPanelEdit (0, "afinar em Eb");
    EXPECT_EQ (library.songs[0].notes, "afinar em Eb");

    // In use, the window makes this call from its own handler. Deleting it there would destroy an
    // object whose code is still running, so the bridge waits for a later turn of the message
    // loop.
    window->onClosed();
    EXPECT_EQ (live, 1); // not from inside its own handler
    ASSERT_TRUE (pumpUntil ([&]
                            { return live == 0; }));
    EXPECT_EQ (stage.log[stage.log.size() - 1], "lyrics closed");
    EXPECT_FALSE (remote->isLyricsWindowOpen());
}

TEST_F (RemoteBridge, WindowsItOpenedGoWithIt)
{
    make (10);
    auto* stays = new juce::Component();
    // A SafePointer turns null when its component is deleted, so it can be checked after the
    // bridge is gone.
    juce::Component::SafePointer<juce::Component> watch (stays);
    auto* closed = new juce::Component();
    remote->registerWindow (stays);
    remote->registerWindow (closed);
    delete closed; // dismissed by the user meanwhile
    // The bridge must notice a window deleted elsewhere: it is no longer counted, and it must not
    // be deleted a second time below.
    EXPECT_EQ (remote->getNumOpenWindows(), 1);
    // Destroying the bridge deletes the window that is still open, so the case does not delete it
    // itself.
    remote.reset();
    EXPECT_EQ (watch.getComponent(), nullptr);
}

} // namespace tra
