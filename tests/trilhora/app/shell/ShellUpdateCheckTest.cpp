// The update check: version comparison, reading the answer, the allowed download pages, the
// base address, and the thread against a local server.
#include "ShellTestSupport.h"

#include "common/input/BoundedRead.h"
#include "common/platform/DesktopOpen.h"
#include "trilhora/update/UpdateCheck.h"

using namespace tra;
using tra::test::LocalHttpServer;
using tra::test::ScopedEnvironment;

namespace
{
/** Configured addresses for one test, cleared afterwards. */
struct ScopedAddresses
{
    ScopedAddresses (const juce::String& service, const juce::String& site = {})
    {
        // The environment variable outranks the configured address, so a value inherited from the
        // shell that runs the tests would replace the one given here.
        unsetenv (update::serviceUrlVariable);
        update::setConfiguredAddresses (service, site);
    }

    // The addresses belong to the whole process. Clearing does not bring back an earlier pair, so
    // of two nested objects the inner one's end leaves no address at all.
    ~ScopedAddresses() { update::setConfiguredAddresses ({}, {}); }
};
} // namespace

TEST (ShellUpdateCheck, CompareVersions)
{
    struct Case
    {
        const char* a;
        const char* b;
        // The wanted order of a against b as -1, 0 or 1; the size of the comparison's result is
        // left open.
        int sign;
    };
    // Parts compare as numbers, so 10 beats 9 and 02 equals 2. A missing, empty or non-numeric
    // part counts as 0, which makes 1.2 equal 1.2.0 and 1..2 equal 1.0.2. A negative part ranks
    // below 0, and spaces around the text do not matter.
    const Case cases[] = {
        { "0.4.10", "0.4.9", 1 },
        { "1.2", "1.2.0", 0 },
        { "1.02", "1.2", 0 },
        { "0.7.0", "0.7.1", -1 },
        { " 0.8 ", "0.7.9", 1 },
        { "", "0", 0 },
        { "1..2", "1.0.2", 0 },
        { "1.x", "1.0", 0 },
        { "2", "10", -1 },
        { "1.-1", "1.0", -1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        const auto r = compareVersions (c.a, c.b);
        // Folds any result to its sign: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
        EXPECT_EQ ((r > 0) - (r < 0), c.sign);
    }
}

TEST (ShellUpdateCheck, ParseVersionInfo)
{
    // Needed because an answer without a page gets one built from the service address.
    const ScopedAddresses addresses ("https://servico.example");

    auto info = parseVersionInfo (R"({"version":" 0.8.0 ","available":true})", "0.7.1");
    EXPECT_TRUE (info.available);
    EXPECT_EQ (info.version, "0.8.0");
    // The answer names no page, so it is the service address plus /download.
    EXPECT_EQ (info.page, "https://servico.example/download");

    struct Case
    {
        const char* json;
        bool available;
    };
    // All are compared with a running 0.7.1. A higher number is not enough: the service must say
    // available as a real boolean, not the text "true", and a version with a suffix such as -beta
    // is refused. An equal version is not an update.
    const Case cases[] = {
        { R"({"version":"0.9.0","available":false})", false },
        { R"({"version":"0.9.0-beta","available":true})", false },
        { R"({"version":"0.7.1","available":true})", false },
        { R"({"version":"0.7.2","available":"true"})", false },
        { R"({"version":0.8,"available":true})", true }, // a number is read as text
        { "not json", false },
        { R"([1,2])", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.json);
        EXPECT_EQ (parseVersionInfo (c.json, "0.7.1").available, c.available);
    }

    // Nesting behind a quote read as part of a number crashed the reader.
    EXPECT_FALSE (parseVersionInfo (tra::test::quoteSwallowingJson (R"({"version":"0.9.0","available":true,"x":)"), "0.7.1").available);
}

TEST (ShellUpdateCheck, DownloadPageMustBeHttpsOnTheServiceHost)
{
    // The closing slash is dropped before /download is added, so the fallback has no double slash.
    // The path /api does not bind the answer's page: /baixar/0.8.0 lies outside it and is still
    // kept.
    const ScopedAddresses addresses ("https://servico.example/api/");
    const juce::String fallback ("https://servico.example/api/download");

    struct Case
    {
        const char* page;
        bool kept;
    };
    // The host is compared without regard to case, and 443 is the https default port, so the
    // second address is the same host. A kept page comes back exactly as the answer spelled it.
    const Case cases[] = {
        { "https://servico.example/baixar/0.8.0", true },
        { "https://SERVICO.example:443/x", true },
        { "http://servico.example/baixar", false },            // not https
        { "https://servico.example.evil.test/baixar", false }, // the old prefix test would take it
        { "https://servico.example@evil.test/baixar", false }, // user information hides the host
        { "https://evil.test/?https://servico.example", false },
        { "javascript:alert(1)", false },
        { "https://servico.example/a b", false },
        { "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.page);
        // The page goes through the JSON writer so that it arrives quoted and escaped, whatever
        // characters it holds.
        const auto json = juce::String (R"({"version":"0.8.0","available":true,"page":)") + juce::JSON::toString (c.page) + "}";
        // A refused page is replaced by the service's own download page, so the user still has
        // somewhere to go.
        EXPECT_EQ (parseVersionInfo (json, "0.7.1").page, c.kept ? juce::String (c.page) : fallback);
    }

    // The text for display keeps the host alone: the scheme and the /api path are gone.
    EXPECT_EQ (update::downloadHostText(), "servico.example/download");
}

TEST (ShellUpdateCheck, BaseAddressFromEnvironmentThenSetting)
{
    const ScopedAddresses addresses ("https://configurado.example//");
    EXPECT_EQ (apiBaseUrl(), "https://configurado.example");

    {
        // The variable wins over the setting and gets the same tidying: spaces around it and both
        // closing slashes go, so the request path joins with a single slash.
        const ScopedEnvironment env (update::serviceUrlVariable, "  http://127.0.0.1:9//  ");
        EXPECT_EQ (apiBaseUrl(), "http://127.0.0.1:9");
        EXPECT_EQ (UpdateChecker::requestUrl(), "http://127.0.0.1:9/api/app/versao");
    }

    {
        // A variable of blanks counts as not set, and the setting applies again.
        const ScopedEnvironment env (update::serviceUrlVariable, "   ");
        EXPECT_EQ (apiBaseUrl(), "https://configurado.example");
    }

    // With no address the request URL must be empty too, not a bare /api/app/versao.
    update::setConfiguredAddresses ({}, {});
    EXPECT_EQ (apiBaseUrl(), "");
    EXPECT_EQ (UpdateChecker::requestUrl(), "");
}

TEST (ShellUpdateCheck, CheckerAsksOnceAfterItsDelay)
{
    LocalHttpServer server (R"({"version":"0.9.1","page":"https://127.0.0.1/baixar","available":true})");
    const ScopedAddresses addresses (server.getBaseUrl());

    std::atomic<int> results { 0 };
    update::Info received;
    std::mutex mutex;

    // Declared after the variables its callback captures, so it is destroyed before them and the
    // callback cannot outlive what it writes to.
    UpdateChecker checker;
    checker.delayMs = 700;
    checker.onResult = [&] (update::Info info)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        received = info;
        ++results;
    };

    // Read before the thread starts, so the time to the first request cannot come out shorter than
    // the delay. The unsigned difference also stays right if the counter wraps.
    const auto start = juce::Time::getMillisecondCounter();
    checker.startThread();
    // No message loop runs here, so the result has to be delivered before the thread ends. After
    // this wait the plain reads of the received info need no lock.
    ASSERT_TRUE (checker.waitForThreadToExit (10000));

    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_GE (server.getFirstRequestTime() - start, 700u);
    EXPECT_TRUE (server.getLastRequestLine().startsWith ("GET /api/app/versao HTTP/1.1"));
    EXPECT_EQ (results.load(), 1);
    EXPECT_EQ (received.version, "0.9.1");
    EXPECT_EQ (received.page, "https://127.0.0.1/baixar");
}

TEST (ShellUpdateCheck, NoAddressNoRequestAndStopEndsTheWait)
{
    LocalHttpServer server ("{}");
    const ScopedAddresses addresses ({});

    {
        UpdateChecker checker;
        checker.startThread();
        ASSERT_TRUE (checker.waitForThreadToExit (5000));
    }

    // Set over the empty address above. The same server serves both halves, so the count of 0 at
    // the end covers both.
    const ScopedAddresses configured (server.getBaseUrl());
    const auto start = juce::Time::getMillisecondCounter();

    {
        UpdateChecker checker;
        checker.delayMs = 60000;
        checker.startThread();
        // Gives the thread time to enter its wait, so that the destructor meets a waiting thread.
        juce::Thread::sleep (150);
    } // the destructor's stop request ends the long wait at once

    // Far below the 60000 ms delay: a destructor that sat the wait out would fail here.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 3000u);
    EXPECT_EQ (server.getRequestCount(), 0);
}

TEST (ShellUpdateCheck, ResultOnlyForANewerVersionInAnAnswerWithinTheCeiling)
{
    // A newer version padded to just under and to past 4 MiB: only the first is read.
    auto padded = [] (size_t total)
    {
        const juce::String head (R"({"version":"0.9.1","available":true,"pad":")");
        // The filler is the total less the head and the two closing characters. For a total of
        // 1000 with the head's 43 characters that is 955, and 43 + 955 + 2 = 1000. All of it is
        // ASCII, so characters equal bytes.
        return head + juce::String::repeatedString ("x", (int) (total - (size_t) head.length() - 2)) + "\"}";
    };

    // The number is how often the callback must run. An answer that brings no update gives no
    // callback at all, not one with available false.
    const std::pair<juce::String, int> cases[] = {
        { R"({"version":"0.7.1","available":true})", 0 },
        { padded (common::maxServiceAnswerBytes - 1024), 1 },
        { padded (common::maxServiceAnswerBytes + 4096), 0 },
    };

    for (const auto& [answer, expected] : cases)
    {
        // Traces the length, as the answer itself may be megabytes of filler.
        SCOPED_TRACE (answer.length());
        LocalHttpServer server (answer);
        const ScopedAddresses addresses (server.getBaseUrl());
        std::atomic<int> results { 0 };

        UpdateChecker checker;
        checker.onResult = [&] (update::Info)
        { ++results; };
        checker.startThread();
        ASSERT_TRUE (checker.waitForThreadToExit (10000));
        // One request in every case, so a missing result comes from the answer and not from a
        // check that did not run.
        EXPECT_EQ (server.getRequestCount(), 1);
        EXPECT_EQ (results.load(), expected);
    }
}

TEST (ShellUpdateCheck, BannerAndDialogOnlyWhenIdle)
{
    tra::test::ShellObjects objects;
    const ScopedAddresses addresses ("https://servico.example");
    juce::StringArray opened;
    // Records the page in place of opening a browser. It holds a reference to a local array, so it
    // is taken out again at the end of the test.
    common::setDesktopOpener ([&opened] (const juce::String& page)
                              { opened.add (page); return true; });

    auto& main = objects.enterInWindow();
    objects.engine.setStudioMode (true); // the transport runs without a song
    objects.engine.play();
    // Play may begin with a count-in; both states count as busy for the dialog.
    ASSERT_TRUE (objects.engine.isPlaying() || objects.engine.isCountingIn());

    update::Info info;
    info.available = true;
    info.version = "0.8.0";
    info.page = "https://servico.example/baixar";
    main.showUpdateBanner (info);

    EXPECT_EQ (main.getVersionLabel().getText(), juce::String::fromUTF8 (u8"v0.7.1  ·  Nova versão 0.8.0 disponível"));
    // The tooltip shows the service's short address, not the page carried in the info, which is
    // what the dialog's button opens.
    EXPECT_EQ (main.getVersionLabel().getTooltip(),
               juce::String::fromUTF8 (u8"Baixe em servico.example/download e instale por cima (nada do que é seu se perde)"));
    EXPECT_EQ (main.getVersionLabel().findColour (juce::Label::textColourId), Palette::cyan);
    EXPECT_FALSE (main.wasUpdateDialogShown()); // playing: only the notice
    // The dialog was put off, so the retry stays active until it can be shown.
    EXPECT_TRUE (main.isUpdateRetryRunning());
    EXPECT_EQ (tra::test::topAlert(), nullptr);

    objects.engine.pause();
    // Called directly, so the test need not wait for the retry to come round.
    main.showUpdateDialogWhenIdle();
    ASSERT_TRUE (main.wasUpdateDialogShown());
    EXPECT_FALSE (main.isUpdateRetryRunning());

    auto* alert = tra::test::topAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), juce::String::fromUTF8 (u8"Nova versão do TRILHORA"));
    EXPECT_TRUE (tra::test::alertMessage (*alert).startsWith (juce::String::fromUTF8 (u8"A versão 0.8.0 do TRILHORA já está disponível (você está usando a 0.7.1).\n\n")));
    EXPECT_TRUE (tra::test::alertMessage (*alert).endsWith (juce::String::fromUTF8 (u8"Suas músicas, VS, shows, gravações e configurações continuam como estão.")));

    main.showUpdateDialogWhenIdle(); // once only
    // The first dialog is still open, so a second one would make this 2.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    tra::test::dismissModals (1); // "Baixar agora"
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], "https://servico.example/baixar");
    common::setDesktopOpener ({});
}

TEST (ShellUpdateCheck, RequestComesSixSecondsAfterStartAndShowsTheNotice)
{
    LocalHttpServer server (R"({"version":"1.0.0","available":true})");
    const ScopedAddresses addresses (server.getBaseUrl());
    tra::test::ShellObjects objects;
    common::setDesktopOpener ([] (const juce::String&)
                              { return true; });

    auto& main = objects.enterInWindow();
    const auto start = juce::Time::getMillisecondCounter();
    main.startUpdateCheck();

    // Pumps messages while waiting, since the result has to reach the window's own thread. The
    // limit leaves room for the start delay and the answer.
    ASSERT_TRUE (tra::test::pumpUntil ([&main]
                                       { return main.getPendingUpdate().available; },
                                       15000));
    EXPECT_EQ (server.getRequestCount(), 1);
    EXPECT_GE (server.getFirstRequestTime() - start, (juce::uint32) update::startDelayMs);
    EXPECT_TRUE (main.getVersionLabel().getText().contains (juce::String::fromUTF8 (u8"Nova versão 1.0.0 disponível")));
    // Nothing is playing, so the dialog comes together with the notice and needs no retry.
    EXPECT_TRUE (main.wasUpdateDialogShown());
    // Closes the dialog with the result that is not the download button's.
    tra::test::dismissModals (0);
    common::setDesktopOpener ({});
}
