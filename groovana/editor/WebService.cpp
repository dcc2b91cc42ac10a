/*
 * Runs each request as a pool job that fetches and parses the answer, then posts a copy to the
 * message thread, where the callback runs and listeners are told of the change. The two sides
 * share little: streamLock guards the registered stream, shuttingDown stops jobs early, and the
 * alive flag, co-owned by the jobs, tells a late message that the service is gone. getShared keeps
 * only a weak pointer, so the service lives as long as its holders, and the creation of each
 * shared service starts one version check.
 */
#include "groovana/editor/WebService.h"
#include "common/input/BoundedRead.h"
#include "common/input/Json.h"
#include "common/util/JsonText.h"
#include "groovana/editor/SpinLock.h"

#include "common/platform/DesktopOpen.h"
#include "common/platform/DownloadPage.h"

#include <thread>

namespace groovana
{

namespace
{
std::atomic<int> sharedLock { 0 };
std::weak_ptr<WebService> sharedService; // guarded by sharedLock
std::atomic<int> checksStarted { 0 };

// Looks at the scheme only; it gates requests as well as the pages handed to the desktop, so an
// empty or relative address stops here.
bool isWebAddress (const juce::String& a)
{
    return a.startsWithIgnoreCase ("https://") || a.startsWithIgnoreCase ("http://");
}
} // namespace

struct WebService::Job : public juce::ThreadPoolJob
{
    Job (WebService& s, juce::String a, juce::String b, std::function<void (const Resposta&)> cb, bool isBusy) :
        juce::ThreadPoolJob ("Groovana servico"), service (s), flag (s.alive), address (std::move (a)), body (std::move (b)),
        callback (std::move (cb)), busy (isBusy)
    {
    }

    JobStatus runJob() override
    {
        Resposta result;

        // Jobs that start after the destructor has set this flag skip the network.
        if (! service.shuttingDown.load())
        {
            auto url = juce::URL (address);
            if (body.isNotEmpty())
                url = url.withPOSTData (body);

            juce::WebInputStream stream (url, body.isNotEmpty());
            stream.withExtraHeaders ("Content-Type: application/json\r\nAccept: application/json\r\n")
                .withConnectionTimeout (timeoutMs);
            {
                // The destructor sets shuttingDown before it takes this lock, so a job that
                // registers too late to be cancelled sees the flag in the next test and does not
                // connect.
                const std::lock_guard<std::mutex> lock (service.streamLock);
                service.currentStream = &stream;
            }

            if (! service.shuttingDown.load() && stream.connect (nullptr))
            {
                result.status = stream.getStatusCode();
                // An answer past the ceiling counts as no JSON object.
                juce::String answer;
                const auto parsed = common::readAtMost (stream, common::maxServiceAnswerBytes, answer, [this]
                                                        { return ! service.shuttingDown.load(); })
                                        ? common::parseJson (answer)
                                        : juce::var();
                if (parsed.isObject())
                {
                    result.valid = true;
                    result.json = parsed;
                }
            }

            // Unregisters under the lock before the stream goes out of scope, so the destructor
            // cannot cancel a dead stream.
            const std::lock_guard<std::mutex> lock (service.streamLock);
            service.currentStream = nullptr;
        }

        // From here on only copies: the service may be gone when the message is delivered.
        auto* owner = &service;
        juce::MessageManager::callAsync ([owner, f = flag, cb = callback, result, b = busy]
                                         {
            // The shared flag is read before owner, which may dangle; false drops the answer,
            // callback included.
            if (! f->load())
                return;
            // Undoes the increment in request, also after a failed connection, since this message
            // is posted in either case.
            if (b)
                owner->busyCount = juce::jmax (0, owner->busyCount - 1);
            if (cb != nullptr)
                cb (result);
            owner->sendChangeMessage(); });
        return jobHasFinished;
    }

    WebService& service;
    std::shared_ptr<std::atomic<bool>> flag;
    juce::String address, body;
    std::function<void (const Resposta&)> callback;
    bool busy;
};

//==============================================================================
WebService::WebService (const juce::String& address) :
    baseAddress (address.trim().trimCharactersAtEnd ("/")) {}

WebService::~WebService()
{
    // Jobs use the members below: stop them first, cancelling a request in flight.
    shuttingDown.store (true);
    alive->store (false);
    {
        const std::lock_guard<std::mutex> lock (streamLock);
        if (currentStream != nullptr)
            currentStream->cancel();
    }
    // Running jobs hold a reference to this object, so this waits for them up to 20 s, longer than
    // the 15 s connection timeout.
    pool.removeAllJobs (true, 20000);
}

std::shared_ptr<WebService> WebService::getShared()
{
    std::shared_ptr<WebService> created;
    {
        // Held over both lookup and creation, so two threads calling at once cannot each make a
        // service.
        const ScopedSpinLock lock (sharedLock);
        if (auto live = sharedService.lock())
            return live;

        created = std::make_shared<WebService> (juce::SystemStats::getEnvironmentVariable (addressVariable, {}));
        sharedService = created;
    }
    created->checkForUpdate();
    return created;
}

int WebService::getNumChecksStarted() noexcept
{
    return checksStarted.load();
}

void WebService::request (const juce::String& path, const juce::var& body, std::function<void (const Resposta&)> callback, bool busy)
{
    // The callback is dropped uncalled and busyCount stays as it was.
    if (baseAddress.isEmpty() || ! isWebAddress (baseAddress))
        return; // no service configured: no request

    if (busy)
    {
        ++busyCount;
        sendChangeMessage();
    }

    // An empty text makes the job send a GET instead of a POST.
    const auto bodyText = body.isVoid() ? juce::String() : common::jsonToString (body, true);
    pool.addJob (new Job (*this, baseAddress + path, bodyText, std::move (callback), busy), true);
}

void WebService::checkForUpdate()
{
    ++checksStarted;
    request (
        "/versao?atual=" + juce::URL::addEscapeChars (currentVersion, true), {}, [this] (const Resposta& r)
        {
        // A failed check keeps the fields of the last good answer; only a good answer without an
        // update clears them.
        if (! r.ok())
            return;

        const auto latest = r.json.getProperty ("ultima", {});
        if ((bool) r.json.getProperty ("atualizar", false) && latest.isObject())
        {
            latestVersion = latest.getProperty ("versao", {}).toString();
            downloadUrl = latest.getProperty ("url", {}).toString();
            releaseNotes = latest.getProperty ("novidades", {}).toString();
            mandatory = (bool) r.json.getProperty ("obrigatoria", false);
        }
        else
        {
            latestVersion.clear();
            downloadUrl.clear();
            releaseNotes.clear();
            mandatory = false;
        } },
        false);
}

juce::String WebService::sitePage (const juce::String& page) const
{
    if (baseAddress.isEmpty())
        return {};
    auto site = baseAddress;
    // A base ending in "/loja/api" with page "download" gives "/loja/download"; a base without
    // "/api" is used whole.
    if (site.contains ("/api"))
        site = site.upToLastOccurrenceOf ("/api", false, false);
    return site + "/" + page;
}

juce::String WebService::downloadPage() const
{
    return common::isAllowedDownloadPage (downloadUrl, baseAddress) ? downloadUrl : sitePage ("download");
}

void WebService::openDownloadPage()
{
    const auto page = downloadPage();
    if (isWebAddress (page))
        common::openInDesktop (page);
}

void WebService::openSitePage (const juce::String& page)
{
    const auto address = sitePage (page);
    if (isWebAddress (address))
        common::openInDesktop (address);
}

} // namespace groovana
