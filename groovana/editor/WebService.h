#pragma once

// The drum machine's client of the vendor web service: JSON over HTTP on a small thread pool,
// answers delivered on the message thread, and the version check whose answer the editor's update
// button shows. One service serves every processor of the process (getShared). The service's
// address is a setting of ours ("GROOVANA_API_URL"); without one no request is made.
// Includes: juce_core, juce_events. Threads: request, the answer fields and the callbacks on the
// message thread; the jobs on the pool's threads.

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace groovana
{

/** The result of one request. ok() when the body was a JSON object whose "ok" reads true. */
struct Resposta
{
    bool valid = false;
    int status = 0;
    juce::var json;

    bool ok() const { return valid && (bool) json.getProperty ("ok", false); }
};

class WebService : public juce::ChangeBroadcaster
{
public:
    static constexpr int timeoutMs = 15000;
    static constexpr const char* addressVariable = "GROOVANA_API_URL";
    static constexpr const char* currentVersion = "1.0.1";

    /** baseAddress: where request paths are appended; empty means no request is ever made. */
    explicit WebService (const juce::String& baseAddress);
    ~WebService() override;

    /** The process's live service, or a new one (address from the environment) that at once asks
        for the version. */
    static std::shared_ptr<WebService> getShared();
    /** How many version checks this process started (every service checks once). */
    static int getNumChecksStarted() noexcept;

    void request (const juce::String& path, const juce::var& body, std::function<void (const Resposta&)> callback, bool busy);
    void checkForUpdate();
    void openDownloadPage();
    void openSitePage (const juce::String& page);

    /** The address the download button opens: the answer's page when it is https on the service's
        own host, else the site's "download" page; empty without a service address. */
    juce::String downloadPage() const;
    juce::String sitePage (const juce::String& page) const;

    const juce::String& getBaseAddress() const noexcept { return baseAddress; }
    bool isBusy() const noexcept { return busyCount > 0; }

    juce::String latestVersion, downloadUrl, releaseNotes;
    bool mandatory = false;

private:
    struct Job;

    const juce::String baseAddress;
    juce::ThreadPool pool { 2 };
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    int busyCount = 0;
    std::mutex streamLock;
    juce::WebInputStream* currentStream = nullptr; // guarded by streamLock
    std::atomic<bool> shuttingDown { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebService)
};

} // namespace groovana
