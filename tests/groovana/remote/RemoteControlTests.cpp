// The phone remote as the plug-in sees it: "celular.json", access codes, starting on the first
// free port, one listening instance per process, new codes, the status callback, the command
// hand-off to the message thread and the "groovana.local" responder.
#include "RemoteFixture.h"
#include "common/util/ExactlyEqual.h"

#include <cstdlib>
#include <sys/stat.h>

using namespace groovana;
using namespace groovana::test;

// The cases build a RemoteControl over an engine and a loop session, mostly through RemoteFixture,
// and judge it by its getters, the settings file and real connections to its port. The remote
// reads its settings when it is constructed, so they must be on disk first: the fixture's
// constructor writes them and make() creates the remote later. Phone commands take effect only
// while the message loop is pumped, so the tests wait for them with pumpUntil. runningServers()
// counts for the whole process, which is why it is checked after starts and stops.
TEST (GroovanaRemoteControl, SettingsFileValues)
{
    struct Case
    {
        juce::String json;
        bool enabled;
        // The port in use after reading: held within 1024 to 65000, or 8780 when the file gives no
        // usable number.
        int port;
        // True when the file's code is accepted as it stands; false means a fresh code and a
        // rewritten file.
        bool codeKept;
    };
    // Values are judged one by one: a code of three letters is replaced while the port 9000 beside
    // it survives. Types count too: the text "sim" does not switch the remote on, the text "9000"
    // is not taken as a port, and a code written as a number is replaced.
    const Case cases[] = {
        { "{\"ligado\":false,\"codigo\":\"codigo2345\",\"porta\":80}", false, 1024, true },
        { "{\"ligado\":false,\"codigo\":\"codigo2345\",\"porta\":70000}", false, 65000, true },
        { "{\"ligado\":false,\"codigo\":\"codigo2345\"}", false, 8780, true },
        { "{\"ligado\":\"sim\",\"codigo\":\"codigo2345\",\"porta\":\"9000\"}", false, 8780, true },
        { "{\"codigo\":\"abc\",\"porta\":9000}", false, 9000, false },
        { "{\"codigo\":12345678901}", false, 8780, false },
        { "nao e json", false, 8780, false },
        { "", false, 8780, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        // Fresh objects for each row, declared ahead of the remote so that it is destroyed before
        // the engine and the session it refers to.
        LoopLibrary library;
        DrumEngine engine;
        LoopSession loops (&engine);
        writeSettingsText (c.json);
        const auto before = RemoteControl::settingsFile().loadFileAsString();

        // Slot 30 only picks the responder's ports; the server's port comes from the file. No row
        // ends up switched on, so no port is opened.
        RemoteControl remote (engine, loops, loopbackOptions (30));
        EXPECT_EQ (remote.isEnabled(), c.enabled);
        EXPECT_EQ (remote.getPort(), c.port);
        EXPECT_FALSE (remote.isRunning());

        if (c.codeKept)
        {
            EXPECT_EQ (remote.getAccessCode(), "codigo2345");
            // For the first row this means the file still says 80 while the remote uses 1024: a
            // corrected port alone does not cause a write.
            EXPECT_EQ (RemoteControl::settingsFile().loadFileAsString(), before); // not rewritten
        }
        else
        {
            // A new code, and the file rewritten with CR LF ends, readable by its owner only.
            EXPECT_EQ (remote.getAccessCode().length(), 10);
            const auto text = RemoteControl::settingsFile().loadFileAsString();
            EXPECT_TRUE (text.contains ("\r\n"));
            // With the CR LF pairs taken out, a remaining LF would be one written without its CR.
            EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
            // The first quote in the file opens "ligado", so that key comes first; the next check
            // places "codigo" before "porta".
            EXPECT_EQ (text.indexOf ("\"ligado\""), text.indexOf ("\""));
            EXPECT_LT (text.indexOf ("\"codigo\""), text.indexOf ("\"porta\""));
            const auto onDisk = settingsOnDisk();
            EXPECT_EQ (onDisk["codigo"].toString(), remote.getAccessCode());
            // The rewrite stores the port in use: 9000 beside the rejected "abc", 8780 after text
            // that is not JSON.
            EXPECT_EQ ((int) onDisk["porta"], c.port);
            EXPECT_FALSE ((bool) onDisk["ligado"]);

            struct stat info
            {
            };
            ASSERT_EQ (stat (RemoteControl::settingsFile().getFullPathName().toRawUTF8(), &info), 0);
            // The mask drops the file type bits; 0600 is read and write for the owner and nothing
            // for group or others.
            EXPECT_EQ (info.st_mode & 0777, 0600u);
        }
    }
}

// The alphabet has 31 characters, without i, l, o, 0 and 1, which are easily misread. Ten of them
// give about 8 * 10^14 codes, so a repeat among 50 points to a broken generator, not to chance.
TEST (GroovanaRemoteControl, AccessCodesComeFromTheSecureSource)
{
    juce::StringArray seen;

    for (int i = 0; i < 50; ++i)
    {
        const auto code = RemoteControl::makeAccessCode();
        // Checked first because containsOnly() is also true for an empty string.
        ASSERT_EQ (code.length(), 10);
        EXPECT_TRUE (code.containsOnly ("abcdefghjkmnpqrstuvwxyz23456789")) << code;
        EXPECT_FALSE (seen.contains (code));
        seen.add (code);
    }
}

TEST (GroovanaRemoteControl, SwitchingOnTakesTheNextFreePortAndStoresIt)
{
    RemoteFixture f (31);
    juce::StreamingSocket busy;
    // Holds the stored port on the same address before the remote exists, so the switch has to
    // move on to the next one.
    ASSERT_TRUE (busy.createListener (testPort (31), "127.0.0.1"));

    auto& remote = f.make();
    int statusCalls = 0;
    remote.onStatusChanged = [&]
    { ++statusCalls; };
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return statusCalls == 1; })); // the first tick tells the editor
    // Forgets the first tick, so the counts below begin with the switch.
    statusCalls = 0;

    ASSERT_TRUE (remote.setEnabled (true));
    EXPECT_TRUE (remote.isRunning());
    EXPECT_EQ (remote.getPort(), testPort (31) + 1);
    EXPECT_EQ (remote.phoneAddress ("192.168.1.20"),
               "http://192.168.1.20:" + juce::String (testPort (31) + 1) + "/?k=" + remote.getAccessCode());
    // The count covers the process, so it also shows that no earlier test left a server running.
    EXPECT_EQ (RemoteControl::runningServers(), 1);

    auto onDisk = settingsOnDisk();
    EXPECT_TRUE ((bool) onDisk["ligado"]);
    EXPECT_EQ ((int) onDisk["porta"], testPort (31) + 1);
    // Nothing was pumped since the switch, so setEnabled() itself calls back before it returns.
    EXPECT_EQ (statusCalls, 1);

    // Timer ticks without a change do not call back; a phone arriving and leaving does, once each.
    tra::test::pumpFor (300);
    EXPECT_EQ (statusCalls, 1);
    {
        EventStream phone (remote.getPort(), f.withCode ("/events"));
        ASSERT_TRUE (phone.waitFor ("data: {\"on\":true"));
        EXPECT_TRUE (tra::test::pumpUntil ([&]
                                           { return statusCalls == 2; }));
        EXPECT_EQ (remote.connectedPhones(), 1);

        // Switching off: the phone hears it, then its stream ends.
        remote.setEnabled (false);
        EXPECT_TRUE (phone.waitFor ("data: {\"on\":false}\n\n"));
        EXPECT_TRUE (phone.waitClosed());
    }

    EXPECT_FALSE (remote.isRunning());
    EXPECT_EQ (RemoteControl::runningServers(), 0);
    EXPECT_FALSE ((bool) settingsOnDisk()["ligado"]);
    tra::test::pumpFor (200);
    // Three in all: switched on, phone arrived, switched off. The phone's leaving falls together
    // with the switch and adds no call of its own.
    EXPECT_EQ (statusCalls, 3);
}

TEST (GroovanaRemoteControl, AllElevenPortsBusy)
{
    RemoteFixture f (32);
    // Held by pointer so that a single listener can be closed later while the others keep their
    // ports.
    std::vector<std::unique_ptr<juce::StreamingSocket>> busy;

    // Takes the stored port and the ten after it, the whole range the remote tries.
    for (int i = 0; i < 11; ++i)
    {
        busy.push_back (std::make_unique<juce::StreamingSocket>());
        ASSERT_TRUE (busy.back()->createListener (testPort (32) + i, "127.0.0.1"));
    }

    auto& remote = f.make();
    // A failed start leaves the switch off in memory and on disk, so the next load does not try
    // again by itself.
    EXPECT_FALSE (remote.setEnabled (true));
    EXPECT_FALSE (remote.isRunning());
    EXPECT_FALSE (remote.isEnabled());
    EXPECT_FALSE ((bool) settingsOnDisk()["ligado"]);
    EXPECT_EQ (RemoteControl::runningServers(), 0);

    // One port frees up: the switch works.
    busy[5].reset();
    EXPECT_TRUE (remote.setEnabled (true));
    // Ports +0 to +4 are still busy, so the search has to pass five failures before it succeeds.
    EXPECT_EQ (remote.getPort(), testPort (32) + 5);
}

TEST (GroovanaRemoteControl, OnlyTheFirstInstanceStartsAtLoad)
{
    RemoteFixture f (33, true);
    auto& first = f.make();
    ASSERT_TRUE (first.isRunning());
    EXPECT_EQ (first.getPort(), testPort (33));

    DrumEngine engine2;
    LoopSession loops2 (&engine2);
    // Reads the same file as the first, switch on and same port; slot 34 only keeps the two
    // responders apart.
    RemoteControl second (engine2, loops2, loopbackOptions (34));
    // isEnabled() gives the stored wish and isRunning() the actual server; here they differ
    // because the process already has a server.
    EXPECT_TRUE (second.isEnabled());
    EXPECT_FALSE (second.isRunning());

    // By hand it still starts, on the next free port.
    EXPECT_TRUE (second.setEnabled (true));
    EXPECT_EQ (second.getPort(), testPort (33) + 1);
    EXPECT_EQ (RemoteControl::runningServers(), 2);
}

TEST (GroovanaRemoteControl, ANewCodeCutsEveryPhoneOffAndClearsBlocks)
{
    // Declared before the fixture because the remote's clock refers to it and must not outlive it.
    // It never advances, so the block below cannot run out by time.
    juce::int64 now = 1700000000000;
    RemoteFixture f (35, true);
    auto options = loopbackOptions (35);
    options.lockoutClock = [&now]
    { return now; };
    // Built here because make() has no way to pass the clock; kept in the fixture so that
    // withCode() reads its code.
    f.remote = std::make_unique<RemoteControl> (f.engine, f.loops, options);
    auto& remote = *f.remote;
    ASSERT_TRUE (remote.isRunning());
    const auto oldCode = remote.getAccessCode();
    const auto port = remote.getPort();

    EventStream phone (port, "/events?k=" + oldCode);
    ASSERT_TRUE (phone.waitFor ("data: "));

    for (int i = 0; i < 8; ++i)
        get (port, "/ping?k=errado2345");

    // Even the right code is refused now, which proves the block before the new code lifts it.
    EXPECT_EQ (get (port, "/ping?k=" + oldCode).status, 429);

    remote.regenerateAccessCode();
    EXPECT_NE (remote.getAccessCode(), oldCode);
    EXPECT_EQ (settingsOnDisk()["codigo"].toString(), remote.getAccessCode());
    EXPECT_TRUE (phone.waitClosed());
    EXPECT_TRUE (phone.received.contains ("data: {\"on\":false}"));

    ASSERT_TRUE (remote.isRunning());
    EXPECT_EQ (remote.getPort(), port);
    EXPECT_EQ (RemoteControl::runningServers(), 1);
    // 403 and not 429: the block is gone and the old code is merely a wrong one.
    EXPECT_EQ (get (port, "/ping?k=" + oldCode).status, 403);
    EXPECT_EQ (get (port, f.withCode ("/ping")).status, 200);
}

TEST (GroovanaRemoteControl, CommandsTravelToTheMessageThreadWhileTheRemoteLives)
{
    RemoteFixture f (36, true);
    const auto id = f.library.add (LoopLibrary::recorded ("Rock", "Balada", 100.0));
    // Loaded before the remote is made, so the first state a phone receives already names the
    // loop.
    f.loops.loadLoop (id);
    auto& remote = f.make();
    ASSERT_TRUE (remote.isRunning());

    EventStream phone (remote.getPort(), f.withCode ("/events"));
    ASSERT_TRUE (phone.waitFor ("\"nome\":\"Balada\""));

    // The 200 only says that the command was accepted; the tempo goes from 100 to 105 once the
    // message loop runs.
    EXPECT_EQ (request (remote.getPort(), "POST", f.withCode ("/cmd"), "{\"c\":\"tempo\",\"d\":5}").status, 200);
    EXPECT_TRUE (tra::test::pumpUntil ([&]
                                       { return common::exactlyEqual (f.loops.getRhythm().tempo, 105.0); }));

    // A command posted just before the remote goes is dropped with it.
    EXPECT_EQ (request (remote.getPort(), "POST", f.withCode ("/cmd"), "{\"c\":\"tempo\",\"d\":5}").status, 200);
    // No pumping between the answer and this line, so the command is still waiting. Had it run,
    // the tempo would be 110.
    f.remote.reset();
    // Gives a leftover callback the chance to run, so that one reaching the destroyed remote would
    // show up here.
    tra::test::pumpFor (100);
    EXPECT_EQ (f.loops.getRhythm().tempo, 105.0);
    EXPECT_EQ (RemoteControl::runningServers(), 0);
}

TEST (GroovanaRemoteControl, TheResponderAnswersForGroovanaLocal)
{
    RemoteFixture f (37, true);
    auto& remote = f.make();
    ASSERT_TRUE (remote.isRunning());
    ASSERT_TRUE (remote.isHostNameAnswered());
    EXPECT_EQ (remote.localHostName(), "groovana.local");

    // One try of one second. The expected address is the one loopbackOptions() supplies, not one
    // of the machine's own.
    const auto out = tra::test::runTool ({ "dig", "-p", juce::String (mdnsPort (37)), "@127.0.0.1", "groovana.local", "A", "+tries=1", "+time=1" });
    EXPECT_TRUE (out.contains ("ANSWER: 1")) << out;
    EXPECT_TRUE (out.contains ("192.168.1.20")) << out;

    remote.setEnabled (false);
    EXPECT_FALSE (remote.isHostNameAnswered());
}

// The real responder: UDP port 5353, the group 224.0.0.251 and the computer's own addresses. It
// runs in a network namespace of its own (the test starts itself again inside one), so it neither
// meets the machine's own responder nor answers on its networks.
TEST (GroovanaRemoteControl, TheRealResponderInAPrivateNetwork)
{
    // The variable marks the inner run; without it the test would start itself again without end.
    if (std::getenv ("GROOVANA_TEST_IN_NETNS") == nullptr)
    {
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        // A new namespace has only a loopback interface, and it is down, so the script brings it
        // up and gives it an address and a multicast route. If a step fails it exits with 77
        // before the test starts. "$0" is the test program, the argument after the script, and
        // exec makes its exit code the shell's.
        const auto script = juce::String ("ip link set lo up && ip addr add 192.168.77.2/24 dev lo && ip route add 224.0.0.0/4 dev lo || exit 77; "
                                          "GROOVANA_TEST_IN_NETNS=1 exec \"$0\" --gtest_filter=GroovanaRemoteControl.TheRealResponderInAPrivateNetwork");
        int exitCode = -1;
        const auto out = tra::test::runTool ({ "unshare", "-n", "sh", "-c", script, self }, &exitCode);

        // Skips only if the inner test never began; one that began and failed is reported as a
        // failure below.
        if (exitCode != 0 && ! out.contains ("[ RUN      ]"))
            GTEST_SKIP() << "no private network namespace here: " << out;

        EXPECT_EQ (exitCode, 0) << out;
        EXPECT_TRUE (out.contains ("[  PASSED  ] 1 test")) << out;
        // The outer run ends here; what follows happens only inside the namespace.
        return;
    }

    LoopLibrary library;
    DrumEngine engine;
    LoopSession loops (&engine);
    writeSettings (true, 8780);
    // Default options this time, so the real responder port, group and address lookup are used.
    RemoteControl remote (engine, loops);
    ASSERT_TRUE (remote.isRunning());
    ASSERT_TRUE (remote.isHostNameAnswered());
    EXPECT_EQ (RemoteControl::localAddresses(), juce::StringArray ("192.168.77.2"));

    const auto out = tra::test::runTool ({ "dig", "-p", "5353", "@192.168.77.2", "groovana.local", "A", "+tries=1", "+time=1" });
    EXPECT_TRUE (out.contains ("ANSWER: 1")) << out;
    EXPECT_TRUE (out.contains ("192.168.77.2")) << out;

    // The server listens on every interface at the default port.
    EXPECT_EQ (remote.getPort(), 8780);
    EXPECT_EQ (get (8780, "/").status, 200);
}
