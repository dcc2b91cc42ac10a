/*
 * Asks a web service whether a newer version exists and reports only a positive answer. The thread
 * waits, builds the request from the environment or the configured address, reads a size-limited
 * answer and lets parseVersionInfo judge it. The configured addresses are shared between threads
 * under one mutex and have to be set before the thread's delay ends, or the request goes without
 * them. A failure at any step ends the run silently, with no second attempt.
 */
#include "trilhora/update/UpdateCheck.h"
#include "common/input/BoundedRead.h"
#include "common/input/Json.h"
#include "common/platform/DownloadPage.h"

#include <cstdlib>
#include <mutex>

namespace tra
{

namespace
{
// Guards both strings below: one thread may assign them while the update thread copies them.
std::mutex addressMutex;
juce::String configuredServiceUrl, configuredDownloadSite;

long leadingInteger (const juce::String& part)
{
    const auto text = part.toStdString();
    return std::strtol (text.c_str(), nullptr, 10); // 0 when it does not start with a number
}

} // namespace

namespace update
{
void setConfiguredAddresses (const juce::String& serviceUrl, const juce::String& downloadSite)
{
    const std::lock_guard<std::mutex> lock (addressMutex);
    configuredServiceUrl = normaliseAddress (serviceUrl);
    configuredDownloadSite = normaliseAddress (downloadSite);
}

juce::String normaliseAddress (const juce::String& address)
{
    auto result = address.trim();

    while (result.endsWithChar ('/'))
        result = result.dropLastCharacters (1);

    return result;
}

juce::String downloadSiteUrl()
{
    {
        // The inner block releases the lock before apiBaseUrl() runs, because that function takes
        // the same non-recursive mutex and would deadlock.
        const std::lock_guard<std::mutex> lock (addressMutex);

        if (configuredDownloadSite.isNotEmpty())
            return configuredDownloadSite;
    }

    return apiBaseUrl();
}

juce::String downloadHostText()
{
    return hostOf (downloadSiteUrl()) + "/download";
}

juce::String hostOf (const juce::String& address)
{
    return common::hostOf (address);
}

bool isAllowedDownloadPage (const juce::String& page, const juce::String& site)
{
    return common::isAllowedDownloadPage (page, site);
}
} // namespace update

juce::String apiBaseUrl()
{
    const auto fromEnvironment = update::normaliseAddress (
        juce::SystemStats::getEnvironmentVariable (update::serviceUrlVariable, {}));

    if (fromEnvironment.isNotEmpty())
        return fromEnvironment;

    const std::lock_guard<std::mutex> lock (addressMutex);
    return configuredServiceUrl;
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    auto split = [] (const juce::String& text)
    {
        juce::StringArray parts;
        const auto trimmed = text.trim();

        if (trimmed.isNotEmpty())
            parts.addTokens (trimmed, ".", {});

        return parts;
    };

    const auto partsA = split (a), partsB = split (b);
    const auto count = juce::jmax (partsA.size(), partsB.size());

    // Parts compare as numbers, not text, so "1.10" is newer than "1.9". The first difference
    // decides, and a part one side lacks counts as 0.
    for (int i = 0; i < count; ++i)
    {
        const auto x = i < partsA.size() ? leadingInteger (partsA[i]) : 0;
        const auto y = i < partsB.size() ? leadingInteger (partsB[i]) : 0;

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}

update::Info parseVersionInfo (const juce::String& responseText, const juce::String& currentVersion)
{
    update::Info info;
    const auto json = common::parseJson (responseText);

    if (auto* object = json.getDynamicObject())
    {
        if (object->hasProperty ("version"))
            info.version = object->getProperty ("version").toString().trim();

        if (object->hasProperty ("page"))
            info.page = object->getProperty ("page").toString();

        // Only a JSON boolean counts; the text "true", the number 1 or a missing property leaves
        // the result unavailable.
        const auto available = object->getProperty ("available");
        info.available = available.isBool() && (bool) available;
    }

    const auto site = update::downloadSiteUrl();

    if (! update::isAllowedDownloadPage (info.page, site))
        info.page = site + "/download";

    // The service's word is not enough: the version must also be newer. Against "0.7.1", "0.7.10"
    // passes and "0.7" does not. The emptiness test is needed because containsOnly accepts an
    // empty string.
    info.available = info.available && info.version.isNotEmpty() && info.version.containsOnly ("0123456789.") && compareVersions (info.version, currentVersion) > 0;
    return info;
}

//==============================================================================
UpdateChecker::UpdateChecker() :
    juce::Thread ("TRILHORA - versao") {}

UpdateChecker::~UpdateChecker()
{
    // run() uses this object's members, so the thread has to be stopped here, before they are
    // destroyed.
    stopThread (update::stopTimeoutMs);
}

juce::String UpdateChecker::requestUrl()
{
    const auto base = apiBaseUrl();
    return base.isEmpty() ? juce::String() : base + update::versionPath;
}

void UpdateChecker::run()
{
    // Waits in 100 ms steps, rounding up: a delayMs of 250 takes three steps, and 0 skips the
    // wait.
    for (int waited = 0; waited < delayMs; waited += 100)
    {
        if (threadShouldExit())
            return;

        wait (100);
    }

    if (threadShouldExit())
        return;

    const auto address = requestUrl();

    if (address.isEmpty())
        return; // no service configured: nothing is asked

    auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                       .withConnectionTimeoutMs (update::connectTimeoutMs)
                       .withProgressCallback ([this] (int, int)
                                              { return ! threadShouldExit(); });

    auto stream = juce::URL (address).createInputStream (options);

    if (stream == nullptr || threadShouldExit())
        return;

    // An answer past the ceiling is no version answer: nothing is shown.
    juce::String answer;

    if (! common::readAtMost (*stream, common::maxServiceAnswerBytes, answer, [this]
                              { return ! threadShouldExit(); }))
        return;

    const auto info = parseVersionInfo (answer, update::currentVersion);

    // The callback may be unset, and a result arriving after a stop request is dropped. Assign
    // onResult before starting the thread, since it is read here without a lock.
    if (info.available && onResult && ! threadShouldExit())
        onResult (info);
}

} // namespace tra
