/*
    The update check: the base address of the vendor web service, the version comparison, the
    reading of the service's answer and the thread "TRILHORA - versao" that asks once per run.
    Also the one way the program opens a web page (the desktop's opener, never through a shell).

    Includes: juce_core, juce_events. Threads: UpdateChecker::run on its own thread; everything
    else on any thread unless noted.
*/
#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <functional>

namespace tra
{

namespace update
{
/** What the service says about a newer version. */
struct Info
{
    bool available = false;
    juce::String version; // digits and dots
    juce::String page;    // download page address
};

/** Version of this program, sent to the service and shown in the status bar. */
inline constexpr const char* currentVersion = "0.7.1";

/** Settings keys of the two addresses (both empty by default: no request is made). */
inline constexpr const char* serviceUrlKey = "apiBaseUrl";
inline constexpr const char* downloadSiteKey = "downloadSiteUrl";

/** Environment variable that overrides the configured service address. */
inline constexpr const char* serviceUrlVariable = "TRILHORA_API_URL";

/** Path of the version request below the base address. */
inline constexpr const char* versionPath = "/api/app/versao";

inline constexpr int startDelayMs = 6000;
inline constexpr int connectTimeoutMs = 8000;
inline constexpr int stopTimeoutMs = 5000;
inline constexpr int retryPeriodMs = 3000;

/** The configured addresses, taken from the settings at start-up (message thread). */
void setConfiguredAddresses (const juce::String& serviceUrl, const juce::String& downloadSite);

/** Address without white space around it and without any "/" at its end. */
juce::String normaliseAddress (const juce::String& address);

/** The download site: the configured one, else the service's base address. */
juce::String downloadSiteUrl();

/** The download site's host followed by "/download" (the notice's tooltip). */
juce::String downloadHostText();

/** Host part of an address ("https://a.b:8443/x" -> "a.b"); empty when there is none or it
        carries user information. */
juce::String hostOf (const juce::String& address);

/** True when the page is an https address whose host equals the download site's host. */
bool isAllowedDownloadPage (const juce::String& page, const juce::String& site);
} // namespace update

/** Base address of the vendor web service without a trailing "/": "TRILHORA_API_URL" when set and
    not blank, else the configured address; empty when there is none. */
juce::String apiBaseUrl();

/** Negative when a is older than b, 0 when equal, positive when newer ("1.2" equals "1.2.0"). */
int compareVersions (const juce::String& a, const juce::String& b);

/** Reads the service's answer against the current version. */
update::Info parseVersionInfo (const juce::String& responseText, const juce::String& currentVersion);

class UpdateChecker : public juce::Thread
{
public:
    UpdateChecker();
    ~UpdateChecker() override;

    void run() override;

    /** Called on the update thread with an available result. */
    std::function<void (update::Info)> onResult;
    int delayMs = 0;

    /** The request address; empty when no service address is configured. */
    static juce::String requestUrl();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

} // namespace tra
