// The main program's web server for phones on the local network: the controller page, the
// band page and the icon handed over by the owner, a fixed web-app manifest, and the API
// routes "/events" (Server-Sent Events), "/state", "/cmd" and "/ping" behind the two access
// codes, with lock-out of addresses that guess codes, devices the administrator kicked, the
// producer devices that may send band messages, and the registry of connected phones.
//
// Includes only JUCE. Every public call is safe from any thread while the server runs;
// start/stop belong to the owner's thread. onCommand runs on a connection thread.
#pragma once

#include "common/net/AddressLockout.h"
#include "common/net/HttpServer.h"

#include <condition_variable>
#include <map>
#include <set>

namespace tra
{

class RemoteServer : public common::HttpServer
{
public:
    enum Role
    {
        roleNone = 0,
        roleAdmin = 1,
        roleBand = 2
    };

    /** One connected phone: one open event stream. */
    struct ClientInfo
    {
        int id = 0;
        juce::String deviceId;
        juce::String name;
        juce::String mode;
        juce::String address;
        int role = roleNone;
        bool producer = false;
        juce::int64 since = 0; ///< epoch ms; kept across the device's reconnections
    };

    using LockoutEntry = common::AddressLockout::Entry;

    static constexpr int firstPortDefault = 8765;
    static constexpr size_t kickedLimit = 256;
    static constexpr int streamWakeMs = 5000;

    /** The main program's limits: the common ones, and 24 connections from the computer itself,
        so that the self-test's run over loopback (its streams, and those it just closed and the
        server has not yet noticed) always gets in. LAN addresses keep the common cap. */
    static Limits defaultLimits();

    RemoteServer();
    ~RemoteServer() override;

    /** Called for every accepted command, on the connection's thread; the answer waits for it.
        Set before start; it must hand the command over to the owner's own thread, and returns
        false when the owner cannot take it now (the phone is answered 503 "ocupado"). */
    std::function<bool (const juce::var&)> onCommand;

    void setContent (juce::MemoryBlock controllerPage, juce::MemoryBlock bandPage, juce::MemoryBlock icon);

    //==============================================================================
    void setAdminCode (const juce::String& code);
    void setBandCode (const juce::String& code);
    int roleForRequest (const Request& request);

    bool isBlocked (const juce::String& address);
    void recordAttempt (const juce::String& address, bool success);
    int countBlockedDevices();
    void clearBlocks();
    void useTestLockout();

    void kickDevice (const juce::String& deviceId, const juce::String& name);
    void allowDevice (const juce::String& deviceId);
    std::map<juce::String, juce::String> getKickedDevices();
    bool isKicked (const juce::String& deviceId);

    void setProducers (const juce::StringArray& deviceIds);
    bool isProducer (const juce::String& deviceId);

    std::vector<ClientInfo> getClients();

    //==============================================================================
    void setControlState (const juce::String& text);
    void setBandState (const juce::String& text);
    int countAdminStreams() const noexcept { return adminStreams.load(); }
    int countBandStreams() const noexcept { return bandStreams.load(); }

    /** The fixed web-app manifest. */
    static juce::String manifestText();

protected:
    void handleRequest (Connection& connection, const Request& request) override;
    void wakeWaiters() override;
    int admissionRank (const Request& request) override;

private:
    bool isPaired (const Request& request, int role);
    bool passesAccessCheck (Connection& connection, const Request& request, int role);
    void serveEvents (Connection& connection, const Request& request, int role);
    void serveState (Connection& connection, int role);
    void servePing (Connection& connection, int role);
    void serveCommand (Connection& connection, const Request& request, int role);
    void notifyStreams();
    void storeDocument (juce::String& document, juce::int64& version, const juce::String& text);
    bool isProducerLocked (const juce::String& deviceId) const;

    std::mutex stateMutex;
    juce::String adminCode, bandCode;
    juce::MemoryBlock controllerPage, bandPage, icon;
    juce::String controlState, bandState;
    juce::int64 controlVersion = 0, bandVersion = 0, producersVersion = 0;
    std::condition_variable streamsCondition;
    std::atomic<int> adminStreams { 0 }, bandStreams { 0 };
    std::map<int, ClientInfo> clients;
    int nextClientId = 1;
    std::set<juce::String> producers;
    std::map<juce::String, juce::String> kicked;

    common::AddressLockout lockout { [this]
                                     { return now(); } }; // 8 wrong codes in 10 min: 5 min

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RemoteServer)
};

} // namespace tra
