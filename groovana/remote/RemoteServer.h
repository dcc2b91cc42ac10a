#pragma once

// The drum machine's web server for phones on the local network: the phone page, its icon and
// a fixed web-app manifest without a code; "/events" (Server-Sent Events of the loop state),
// "/state", "/catalog", "/ping" and POST "/cmd" behind one access code, with lock-out of an
// address after eight wrong codes. It holds no loop logic: the remote control hands it the code,
// the page and icon, the state and catalogue texts, and the function that takes each command.
// Includes: juce_core and the shared network layer only.
// Threads: setters from the message thread (any thread is safe); the accept loop on this
// juce::Thread; requests on one thread per connection; onCommand on a connection thread.

#include "common/net/AddressLockout.h"
#include "common/net/HttpServer.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

namespace groovana
{

class RemoteServer : public common::HttpServer
{
public:
    using Lockout = common::AddressLockout::Entry; // wall-clock ms
    static constexpr int streamResendMs = 5000;
    static constexpr int maxConnections = 32;

    /** The limits of this server: the shared defaults with 32 connections. */
    static Limits defaultLimits();

    RemoteServer();
    ~RemoteServer() override;

    /** Called with the JSON object of each accepted command, on the connection's thread.
        It must not block (the remote control only posts it to the message thread). */
    std::function<void (const juce::var&)> onCommand;

    void setAccessCode (const juce::String& code);
    void setContent (juce::MemoryBlock page, juce::MemoryBlock icon);

    /** Stores the state text; a text equal to the stored one changes nothing, any other wakes
        every event stream. */
    void setState (const juce::String& json);
    void setCatalog (const juce::String& json);
    juce::String getState();
    juce::String getCatalog();

    /** Frees every blocked or counted address. */
    void clearBlocks();
    int countBlockedAddresses();
    int countLockoutRecords();

    /** Open event streams: the phones that show the page. */
    int getOpenStreams() const noexcept { return openStreams.load(); }

    /** The computer's LAN IPv4 addresses in the order they are offered to phones. */
    static juce::StringArray getLocalAddresses();
    static juce::StringArray orderLocalAddresses (const juce::StringArray& addresses);

    static juce::String manifestText();

protected:
    void handleRequest (Connection& connection, const Request& request) override;
    void wakeWaiters() override;
    int admissionRank (const Request& request) override;

private:
    static constexpr int phoneRole = 1; ///< the one role of its sessions

    bool isRightCode (const Request& request);
    bool passesAccessCheck (Connection& connection, const Request& request);
    bool isBlocked (const juce::String& client);
    void recordAccessAttempt (const juce::String& client, bool success);
    void streamEvents (Connection& connection);
    void serveDocument (Connection& connection, const juce::String& document);
    void serveCommand (Connection& connection, const Request& request);

    std::mutex contentLock;
    juce::String accessCode;
    juce::MemoryBlock page, icon;
    juce::String state, catalog;
    juce::int64 stateVersion = 0;
    std::condition_variable stateChanged;

    std::atomic<int> openStreams { 0 };

    common::AddressLockout lockout { [this]
                                     { return now(); } }; // 8 wrong codes in 10 min: 5 min

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteServer)
};

} // namespace groovana
