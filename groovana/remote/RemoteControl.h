#pragma once

// The drum machine's phone remote as the rest of the plug-in sees it: one per processor. It owns
// the phone server and the responder for "groovana.local", keeps its three settings in
// "celular.json" (on or off, the access code, the first port), starts and stops serving, makes
// new access codes, builds the address the QR code carries, applies the phones' commands to the
// loop session and the engine, and every 83 ms hands the loop state to the server and tells the
// editor when the running state or the number of phones changed.
// Includes: juce_core, juce_events, our engine, loop session and remote server, the shared
// network layer. Threads: message thread; the command hand-off is called on connection threads
// and only posts a message.

#include "common/net/MdnsResponder.h"
#include "groovana/engine/DrumEngine.h"
#include "groovana/remote/RemoteServer.h"
#include "groovana/rhythm/LoopSession.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace groovana
{

class RemoteControl : public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 83;
    static constexpr int defaultPort = 8780;
    static constexpr int minPort = 1024;
    static constexpr int maxPort = 65000;
    static constexpr int minCodeLength = 8;

    /** Where the remote listens and answers; the defaults are the real ones. Tests bind to the
        loopback address, point the responder at loopback ports and move the lock-out clock. */
    struct Options
    {
        Options();

        juce::String bindAddress;                  ///< empty: every interface
        common::MdnsResponder::Options mdns;       ///< thread "Groovana mDNS", the server's LAN addresses
        std::function<juce::int64()> lockoutClock; ///< empty: the wall clock
    };

    RemoteControl (DrumEngine& engine, LoopSession& loops);
    RemoteControl (DrumEngine& engine, LoopSession& loops, Options options);
    ~RemoteControl() override;

    /** Called when the running state or the number of phones changed, and after each switch. */
    std::function<void()> onStatusChanged;

    /** Starts serving on the first free port of the eleven from the stored one; true when the
        server is (or already was) listening. The settings file is its callers' to write. */
    bool start();

    /** Stops serving; phones still connected get {"on":false} first. */
    void stop();

    /** The user's switch: starts or stops, stores the outcome in "celular.json". */
    bool setEnabled (bool on);

    /** A new access code: every phone using the old one is cut off, every block is cleared. */
    void regenerateAccessCode();

    bool isRunning() const noexcept { return server.isRunning(); }
    int connectedPhones() const noexcept { return server.getOpenStreams(); }
    bool isEnabled() const noexcept { return enabled; }
    const juce::String& getAccessCode() const noexcept { return accessCode; }
    int getPort() const noexcept { return port; }

    /** "http://" + host + ":" + the bound port + "/?k=" + the access code. */
    juce::String phoneAddress (const juce::String& host) const;

    /** "groovana.local" and whether the responder answers for it (else only numbers work). */
    juce::String localHostName() const { return mdns.localHostName(); }
    bool isHostNameAnswered() const noexcept { return mdns.isRunning(); }

    /** The computer's LAN addresses, in the order the remote window offers them. */
    static juce::StringArray localAddresses() { return RemoteServer::getLocalAddresses(); }

    void writeSettings();

    /** Builds the catalogue (when the library changed) and the state, hands both to the server. */
    void stateJson();

    /** Applies one phone command (a JSON object) on the message thread, then publishes. */
    void handleCommand (const juce::var& command);

    void timerCallback() override;

    /** A new 10-character code from the operating system's secure random source. */
    static juce::String makeAccessCode();

    /** "celular.json" in the drum machine's configuration folder. */
    static juce::File settingsFile();

    /** Remote servers of this program running in this process. */
    static int runningServers() noexcept { return runningRemoteServers.load(); }

    RemoteServer& getServer() noexcept { return server; }
    int getCatalogVersion() const noexcept { return catalogVersion; }

private:
    void readSettings();
    void stopServing();
    void reportStatus();
    static juce::String librarySignature (const juce::StringArray& categories);

    static std::atomic<int> runningRemoteServers;

    DrumEngine& engine;
    LoopSession& loops;
    RemoteServer server;
    common::MdnsResponder mdns;
    bool enabled = false;
    juce::String accessCode;
    int port = defaultPort;
    juce::String catalogSignature;
    int catalogVersion = 0;
    int lastPhoneCount = -1;
    bool lastRunning = false;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteControl)
};

} // namespace groovana
