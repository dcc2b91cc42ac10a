// The check groups that need no network, run on their own over a fresh report: the lines of the
// lyrics, version, chord and chart groups are the expected ones, in order, and pass; the
// download-page check holds whatever the service address is; with no address no page is
// allowed; and a group whose check failed closes the alerts it left open.
#include "trilhora/selftest/SelfTestAlerts.h"
#include "trilhora/selftest/SelfTestFolder.h"
#include "trilhora/selftest/SelfTestRun.h"

#include "trilhora/ui/Dialogs.h"
#include "trilhora/update/UpdateCheck.h"

#include "AlertSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tra;

namespace
{
/** A run of its own: the engine, a private folder and a report. */
struct GroupRun
{
    GroupRun() :
        folder (createSelfTestFolder()), report (passed), run (engine, report, folder) {}
    ~GroupRun() { removeSelfTestFolder (folder); }

    bool passed = true;
    AudioEngine engine;
    juce::File folder;
    SelfTestReport report;
    SelfTestRun run;
};

/** The service address for one scope: the environment variable, the configured setting. */
struct ScopedServiceAddress
{
    ScopedServiceAddress (const char* fromEnvironment, const juce::String& configured)
    {
        if (fromEnvironment != nullptr)
            setenv (update::serviceUrlVariable, fromEnvironment, 1);
        else
            unsetenv (update::serviceUrlVariable);

        update::setConfiguredAddresses (configured, {});
    }

    ~ScopedServiceAddress()
    {
        unsetenv (update::serviceUrlVariable);
        update::setConfiguredAddresses ({}, {});
    }
};

juce::String expectedLines (const char* name)
{
    return juce::File (TRA_TEST_SOURCE_DIR).getChildFile ("tests/trilhora/selftest").getChildFile (name).loadFileAsString();
}
} // namespace

TEST (SelfTestGroups, LyricsVersionChordAndChartLinesAreTheExpectedOnesAndPass)
{
    const ScopedServiceAddress address (nullptr, {});
    GroupRun g;
    ASSERT_TRUE (g.folder.isDirectory());

    runLyricsChecks (g.run);
    runVersionChecks (g.run);
    runChordRowChecks (g.run);
    runChordWindowChecks (g.run);
    runChartPasteChecks (g.run);
    runChartScreenChecks (g.run);

    EXPECT_EQ (g.report.getText(), expectedLines ("expected-chart-lines.txt"));
    EXPECT_TRUE (g.passed);
    EXPECT_EQ (test_support::alertOnDesktop(), nullptr);

    // The chart library of the screen checks lies in the run's folder, not anywhere else.
    EXPECT_TRUE (g.folder.getChildFile ("cifras-lib.json").existsAsFile());
}

TEST (SelfTestGroups, DownloadPageCheckHoldsWithAndWithoutAnAddress)
{
    struct Case
    {
        const char* environment;
        const char* configured;
    };

    const Case cases[] = {
        { nullptr, "" },                        // no address at all
        { "http://127.0.0.1:9", "" },           // the service on loopback, from the environment
        { nullptr, "https://servico.example" }, // a configured site
        { "  ", "https://servico.example/" },   // a blank variable falls back to the setting
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.environment != nullptr ? c.environment : "(unset)") + " / " + c.configured);
        const ScopedServiceAddress address (c.environment, c.configured);
        GroupRun g;
        runVersionChecks (g.run);
        EXPECT_EQ (g.report.getText(), "OK   versao: compara por numeros (0.4.10 > 0.4.9)\n"
                                       "OK   versao: avisa so quando o site tem versao mais nova publicada\n"
                                       "OK   versao: o botao Baixar so abre o site oficial\n");
    }
}

TEST (SelfTestGroups, WithoutASiteAddressNoDownloadPageIsAllowed)
{
    // A prefix test against an empty address would take every one of these.
    for (const auto* page : { "https://trilhora.example/download", "https://downloads.outro.example/Trilhora.exe", "https://127.0.0.1/download", "/download", "" })
    {
        SCOPED_TRACE (page);
        EXPECT_FALSE (update::isAllowedDownloadPage (page, {}));
        EXPECT_FALSE (update::isAllowedDownloadPage (page, "   "));
    }

    // With an address only its exact host passes, not a host that begins with it.
    EXPECT_TRUE (update::isAllowedDownloadPage ("https://servico.example/download", "https://servico.example"));
    EXPECT_FALSE (update::isAllowedDownloadPage ("https://servico.example.outro.example/x.exe", "https://servico.example"));
}

TEST (SelfTestGroups, AFailedGroupClosesTheAlertsItOpened)
{
    test_support::ignoreXErrors();
    bool passed = true;
    SelfTestReport report (passed);

    {
        const ScopedAlertCleanup cleanup (report);
        showMessageBox ("Cifras", "uma cifra sem nome");
        report.recordCheck (false, "cifras (tela): uma verificacao que falhou");
        ASSERT_NE (test_support::alertOnDesktop(), nullptr);
    }

    EXPECT_EQ (test_support::alertOnDesktop(), nullptr);
    EXPECT_FALSE (passed);
}
