// A small HTTP/1.1 server for the phone remotes of both programs: one listening socket on
// the first free port of a short range, one request and one answer per connection (an event
// stream may stay open). One poll loop accepts connections and reads every request, head and
// body, within a time, size and rate limit; only a complete request gets a thread of its own
// (one kept from an earlier request when one is idle), so a slow client holds a slot but never a
// thread. Slots are shared out by address and by what a request's head shows: a full server still
// reads a newcomer's head, and a head that carries a valid code takes the slot of an unfinished
// request that has shown none (the subclass ranks the codes: the administrator's over the band's),
// while one address keeps only a few unfinished requests ranked by their code. Requests that name
// another host than this computer are refused (a page that points its own name here). Answers
// always say "Cache-Control: no-store" and "Connection: close". The routes belong to the subclass
// (handleRequest); the event-stream loop, the address lock-out (AddressLockout.h) and the paired
// phones' sessions (SessionTable.h) are shared. Links only JUCE.
//
// Threads: start/stop/setters on the owner's thread (the message thread); the poll loop on
// this juce::Thread; handleRequest on each complete request's own std::thread.
#pragma once

#include <juce_core/juce_core.h>

#include "common/net/NetPlatform.h"
#include "common/net/SessionTable.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace common
{

class HttpServer : public juce::Thread
{
public:
    /** Limits of one server; the defaults are the phone remotes'. Tests shorten the times. */
    struct Limits
    {
        int portCount = 11;                    ///< ports tried from the first one, rising
        int requestTimeoutMs = 10000;          ///< whole request (header and body) after acceptance
        int headerTimeoutMs = 2000;            ///< request line and headers after acceptance: a slow
                                               ///< or silent client gives its slot back soon
        int minBodyBytesPerSecond = 1024;      ///< a body slower than this after its grace is dropped
        int bodyGraceMs = 1000;                ///< after the head, before the body rate counts
        int headerLimit = 32768;               ///< bytes before the end of the header
        juce::int64 bodyLimit = 65536;         ///< largest Content-Length read
        int maxConnections = 48;               ///< live connections once heads are read, streams included
        int maxConnectionsPerAddress = 8;      ///< so a few addresses cannot take every slot
        int maxConnectionsFromLoopback = 8;    ///< the same for 127.0.0.1, the computer itself (no
                                               ///< phone comes from there): a server whose own
                                               ///< checks talk to it over loopback raises it
        int reservedSlots = 4;                 ///< of maxConnections, kept for privileged requests
                                               ///< (see hasRoomForUnprivileged)
        int overflowSlots = 8;                 ///< beyond maxConnections, to read a newcomer's
                                               ///< head when every slot is taken
        int maxRankedUnfinishedPerAddress = 2; ///< unfinished requests of one address that
                                               ///< their code keeps from being taken
        int sendTimeoutMs = 10000;             ///< one send waiting for a peer that does not read
    };

    /** A parsed request. */
    struct Request
    {
        juce::String method, path, query;
        juce::String host, origin, fetchSite; ///< the Host, Origin and Sec-Fetch-Site headers
        juce::String cookies;                 ///< the Cookie headers, joined by "; "
        juce::MemoryBlock body;

        /** The value of the first "name=" token of the query, "+" read as a space and
            percent escapes decoded as UTF-8; empty when absent. */
        juce::String getParam (const juce::String& name) const;

        /** The value of the cookie of that name; empty when absent. */
        juce::String getCookie (const juce::String& name) const;
    };

    /** One accepted connection: read by the poll loop until its request is complete, then
        served by a worker thread of its own until it closes. */
    struct Connection
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        juce::String address;  ///< the peer's IPv4 address as text
        std::mutex socketLock; ///< the serving thread closes, stop() shuts down
        std::atomic<bool> done { false };
        std::atomic<bool> watched { false };  ///< the poll loop watches for the peer's end
        std::atomic<bool> peerGone { false }; ///< the peer closed while watched
        juce::String answerHeaders;           ///< header lines the answer carries (CR LF each)

        // The poll loop's own, until the request is handed over.
        Request request;
        juce::MemoryBlock head;
        juce::int64 contentLength = 0;
        juce::uint32 acceptedAt = 0, headDoneAt = 0;
        bool headDone = false, handedOver = false;
        int rank = 0; ///< what its complete head showed (admissionRank); 0 until then
    };

    /** What an event stream sends, asked under the stream's mutex. */
    struct EventStreamHooks
    {
        std::function<bool()> hasNews;          ///< something changed since the last takeNews
        std::function<bool()> hasEnded;         ///< the stream must end (kicked, replaced)
        std::function<juce::String()> takeNews; ///< marks the news seen; the text to send now
    };

    /** How often a stream resends its document when nothing changes. */
    static constexpr int streamResendMs = 5000;

    /** sessionCookie: the start of the session cookie's name, the program's own (the port
        follows it: a browser sends a computer's cookies to each of its ports). */
    HttpServer (const juce::String& name, const juce::String& sessionCookie);

    /** Subclasses must call stop() in their own destructor: their handlers run on
        connection threads until then. */
    ~HttpServer() override;

    /** Listens on the first free port of firstPort .. firstPort + portCount - 1. True when
        listening, also when it already was (the port then stays what it was). */
    bool start (int firstPort);

    /** Ends every connection and event stream, joins their threads, closes the listener.
        Does nothing when not listening. */
    void stop();

    int getPort() const noexcept { return port.load(); }
    bool isRunning() const noexcept { return listener != nullptr; }

    /** Local address to listen on; empty (the default) means every interface. Set before start. */
    void setBindAddress (const juce::String& address) { bindAddress = address; }

    /** The fixed ".local" name the phones may use for this computer (set before start); its
        IPv4 addresses, loopback and "localhost" are always its own. */
    void setOwnName (const juce::String& name) { ownName = name; }

    /** True when a request naming this Host is for this server: an absent Host (no browser
        leaves it out), or one of this computer's names and addresses as they are now. */
    bool isOwnHost (const juce::String& host);

    /** The body of the 403 answer to a request for another host. */
    static constexpr const char* foreignHostRefusal = R"({"error":"endereco nao permitido"})";

    /** The wall clock of the lock-out and of connection times, in epoch ms. Set before start;
        tests use it to move time. */
    void setClock (std::function<juce::int64()> newClock);

    /** Set before start. */
    void setLimits (const Limits& newLimits) { limits = newLimits; }
    const Limits& getLimits() const noexcept { return limits; }

    /** Removes CR, LF, TAB, '<', '>' and '"', trims, and keeps the first n characters. */
    static juce::String cleanParam (const juce::String& text, int n);

    /** Bytes from the network as text: UTF-8 when they are valid UTF-8, else one character
        per byte (so hostile bytes never reach JUCE's UTF-8 reader). */
    static juce::String decodeText (const void* bytes, size_t size);

    /** Parses a received request head; false when it is not a request line we accept or the
        Content-Length is out of range. Exposed for tests. */
    static bool parseHead (const juce::String& headText, juce::int64 bodyLimit, Request& request, juce::int64& contentLength);

    /** Deepest nesting a command body may have. */
    static constexpr int commandNestingLimit = 16;

    /** A request body as a JSON object (a DynamicObject); a void var when the body is not
        one, or nests deeper than commandNestingLimit. */
    static juce::var parseJsonObject (const juce::MemoryBlock& body);

    /** True when a browser says the request comes from another site's page: Sec-Fetch-Site
        "cross-site" or "same-site", or an Origin that is not this server's own (the Host the
        request names). The phone pages are served from here, so theirs are same-origin. */
    static bool isCrossSite (const Request& request);

    /** The body of the 403 answer that refuses a cross-site request. */
    static constexpr const char* crossSiteRefusal = R"({"error":"origem nao permitida"})";

protected:
    /** Serves one request on the connection's thread. The connection closes when it returns. */
    virtual void handleRequest (Connection& connection, const Request& request) = 0;

    /** Called by stop() after quit is set: wake everything that waits for news. */
    virtual void wakeWaiters() {}

    /** How much a complete request head may claim a slot of a full server: 0 for none, more for
        a valid code (higher for a stronger one). Called on the poll loop's thread. */
    virtual int admissionRank (const Request&) { return 0; }

    /** True when the request carries a live session that holds role (see grantSession). */
    bool hasSession (const Request& request, int role);

    /** The request's phone gave a valid code for role: the session it carries now holds the
        role too, or the answer on this connection sets the cookie of a new one. */
    void grantSession (Connection& connection, const Request& request, int role);

    /** Writes the whole answer and ends the sending side (one answer per connection): nothing
        may be written after it. */
    bool sendResponse (Connection& connection, int status, const juce::String& reason, const juce::String& contentType, const void* bytes, size_t size);
    bool sendText (Connection& connection, int status, const juce::String& reason, const juce::String& contentType, const juce::String& body);
    /** endsAnswer: the sending side is ended right after these bytes (sendResponse). */
    bool writeAll (Connection& connection, const void* bytes, size_t count, bool endsAnswer = false);

    bool shouldQuit() const noexcept { return quit.load(); }

    /** The clock's time, in epoch ms. */
    juce::int64 now() const { return clock(); }

    /** The event-stream loop: writes the stream's header block, then the news of the hooks at
        once and whenever they change, and the current text again after resendMs of quiet. Ends
        on stop, when hasEnded, when the peer closes (noticed at once) or on a failed write. The
        hooks run under mutex, which is also condition's; writes happen with it released. False
        when the header block could not be written (nothing else ran). */
    bool serveEventStream (Connection& connection, std::mutex& mutex, std::condition_variable& condition, const EventStreamHooks& hooks, int resendMs = streamResendMs);

    /** True while the live connections, the calling one included, leave the reserved slots
        free. A route that holds its connection long (an event stream) asks this before it
        serves a request that is not privileged, so those can never take the last slots. */
    bool hasRoomForUnprivileged();

private:
    void run() override;
    bool acceptOne (Connection*& accepted); // false when none is waiting
    void readPending (Connection& connection);
    bool admit (Connection& connection);                              // a complete head: false when it has no place
    Connection* pickVictim (int belowRank, const Connection* except); // under connectionsMutex
    void dropUnfinished (Connection& connection);                     // likewise
    int countLive (const juce::String& address = {}) const;           // likewise
    bool receivePending (Connection& connection);
    bool pastLimits (const Connection& connection, juce::uint32 now) const;
    void handOver (Connection& connection);
    void watchPeer (Connection& connection);
    void handleConnection (Connection& connection);
    void runWorker();
    void stopWorkers();
    void reapConnections (bool closing);
    void closeGracefully (Connection& connection);

    std::unique_ptr<juce::StreamingSocket> listener;
    std::atomic<int> port { 0 };
    std::atomic<bool> quit { false };
    juce::String bindAddress;
    Limits limits;
    std::function<juce::int64()> clock { []
                                         { return juce::Time::currentTimeMillis(); } };
    juce::String ownName, sessionCookie;
    SessionTable sessions { [this]
                            { return now(); } };

    std::mutex addressesMutex;
    juce::StringArray ownAddresses; ///< this computer's IPv4 addresses when last read
    net::WakeSignal wake;

    std::mutex connectionsMutex;
    std::vector<std::unique_ptr<Connection>> connections;

    // Threads that serve complete requests, one request at a time each: a new one is made only
    // when none is idle, so a request is handed to a thread that is already there.
    std::mutex workMutex;
    std::condition_variable workCondition;
    std::deque<Connection*> work;
    std::vector<std::thread> workers;
    int idleWorkers = 0;
    bool workersQuit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpServer)
};

} // namespace common
