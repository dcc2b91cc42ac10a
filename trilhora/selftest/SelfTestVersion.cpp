// The update check's pure functions: the order of dotted versions, what the service's answer
// offers, and that the download button opens the vendor's own site only. No request is made.
#include "trilhora/selftest/SelfTestRun.h"

#include "common/platform/DownloadPage.h"
#include "trilhora/update/UpdateCheck.h"

namespace tra
{

void runVersionChecks (SelfTestRun& run)
{
    auto& report = run.report;
    const juce::String running ("0.4.1");

    // 1: versions compare part by part as numbers, a missing part as 0.
    report.recordCheck (compareVersions ("0.4.10", "0.4.9") > 0 && compareVersions ("0.5", "0.4.9") > 0 && compareVersions ("0.4.0", "0.4") == 0 && compareVersions ("0.3.9", "0.4.0") < 0,
                        "versao: compara por numeros (0.4.10 > 0.4.9)");

    // The vendor's own download page, built from the same setting as the update check's.
    const auto site = update::downloadSiteUrl();
    const auto ownPage = site + "/download";

    // 2: only a newer version that the site says is published.
    {
        const auto a = juce::String (R"({"version":"99.0.0","available":true,"page":)") + juce::JSON::toString (ownPage) + "}";
        report.recordCheck (parseVersionInfo (a, running).available && ! parseVersionInfo (R"({"version":"0.4.1","available":true})", running).available && ! parseVersionInfo (R"({"version":"99.0.0","available":false})", running).available && ! parseVersionInfo ("lixo", running).available,
                            "versao: avisa so quando o site tem versao mais nova publicada");
    }

    // 3: a page elsewhere, on a host that merely begins with the site's host, is not opened.
    {
        const auto siteHost = common::hostOf (site);
        const auto elsewhere = "https://" + (siteHost.isNotEmpty() ? siteHost : juce::String ("downloads")) + ".outro.example/Trilhora-99.0.0.exe";
        const auto d = juce::String (R"({"version":"99.0.0","available":true,"page":)") + juce::JSON::toString (elsewhere) + "}";
        const auto page = parseVersionInfo (d, running).page;
        report.recordCheck (page == ownPage && page != elsewhere, "versao: o botao Baixar so abre o site oficial");
    }
}

} // namespace tra
