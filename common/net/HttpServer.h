// A small HTTP/1.1 server for the phone remotes of both programs: one listening socket on
// the first free port of a short range, one thread per accepted connection, one request and
// one answer per connection (an event stream may stay open). Requests are read with a time,
// header and body limit; answers always say "Cache-Control: no-store" and "Connection: close".
// The routes belong to the subclass (handleRequest). Links only JUCE.
//
// Threads: start/stop/setters on the owner's thread (the message thread); the accept loop on
// this juce::Thread; handleRequest on each connection's own std::thread.
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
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
        int portCount = 11;                 ///< ports tried from the first one, rising
        int requestTimeoutMs = 10000;       ///< whole request (header and body) after acceptance
        int headerTimeoutMs = 2000;         ///< request line and headers after acceptance: a slow
                                            ///< or silent client gives its slot back soon
        int headerLimit = 32768;            ///< bytes before the end of the header
        juce::int64 bodyLimit = 65536;      ///< largest Content-Length read
        int maxConnections = 48;            ///< live connections, event streams included
        int maxConnectionsPerAddress = 8;   ///< so a few addresses cannot take every slot
        int maxConnectionsFromLoopback = 8; ///< the same for 127.0.0.1, the computer itself (no
                                            ///< phone comes from there): a server whose own
                                            ///< checks talk to it over loopback raises it
        int reservedSlots = 4;              ///< of maxConnections, kept for privileged requests
                                            ///< (see hasRoomForUnprivileged)
        int sendTimeoutMs = 10000;          ///< one send waiting for a peer that does not read
    };

    /** A parsed request. */
    struct Request
    {
        juce::String method, path, query;
        juce::MemoryBlock body;

        /** The value of the first "name=" token of the query, "+" read as a space and
            percent escapes decoded as UTF-8; empty when absent. */
        juce::String getParam (const juce::String& name) const;
    };

    /** One accepted connection and the thread that serves it. */
    struct Connection
    {
        std::unique_ptr<juce::StreamingSocket> socket;
        juce::String address;           ///< the peer's IPv4 address as text
        std::thread thread;
        std::mutex socketLock;          ///< the serving thread closes, stop() shuts down
        std::atomic<bool> done { false };
    };

    explicit HttpServer (const juce::String& name);

    /** Subclasses must call stop() in their own destructor: their handlers run on
        connection threads until then. */
    ~HttpServer() override;

    /** Listens on the first free port of firstPort .. firstPort + portCount - 1. True when
        listening, also when it already was (the port then stays what it was). */
    bool start (int firstPort);

    /** Ends every connection and event stream, joins their threads, closes the listener.
        Does nothing when not listening. */
    void stop();

    int getPort() const noexcept        { return port.load(); }
    bool isRunning() const noexcept     { return listener != nullptr; }

    /** Local address to listen on; empty (the default) means every interface. Set before start. */
    void setBindAddress (const juce::String& address)   { bindAddress = address; }

    /** Set before start. */
    void setLimits (const Limits& newLimits)            { limits = newLimits; }
    const Limits& getLimits() const noexcept            { return limits; }

    /** Removes CR, LF, TAB, '<', '>' and '"', trims, and keeps the first n characters. */
    static juce::String cleanParam (const juce::String& text, int n);

    /** Bytes from the network as text: UTF-8 when they are valid UTF-8, else one character
        per byte (so hostile bytes never reach JUCE's UTF-8 reader). */
    static juce::String decodeText (const void* bytes, size_t size);

    /** Parses a received request head; false when it is not a request line we accept or the
        Content-Length is out of range. Exposed for tests. */
    static bool parseHead (const juce::String& headText, juce::int64 bodyLimit,
                           Request& request, juce::int64& contentLength);

    /** Deepest nesting a command body may have. */
    static constexpr int commandNestingLimit = 16;

    /** A request body as a JSON object (a DynamicObject); a void var when the body is not
        one, or nests deeper than commandNestingLimit. */
    static juce::var parseJsonObject (const juce::MemoryBlock& body);

protected:
    /** Serves one request on the connection's thread. The connection closes when it returns. */
    virtual void handleRequest (Connection& connection, const Request& request) = 0;

    /** Called by stop() after quit is set: wake everything that waits for news. */
    virtual void wakeWaiters() {}

    bool sendResponse (Connection& connection, int status, const juce::String& reason,
                       const juce::String& contentType, const void* bytes, size_t size);
    bool sendText (Connection& connection, int status, const juce::String& reason,
                   const juce::String& contentType, const juce::String& body);
    bool writeAll (Connection& connection, const void* bytes, size_t count);

    bool shouldQuit() const noexcept    { return quit.load(); }

    /** True while the live connections, the calling one included, leave the reserved slots
        free. A route that holds its connection long (an event stream) asks this before it
        serves a request that is not privileged, so those can never take the last slots. */
    bool hasRoomForUnprivileged();

private:
    void run() override;
    void handleConnection (Connection& connection);
    bool readRequest (Connection& connection, Request& request);
    void reapConnections (bool closing);
    void closeGracefully (Connection& connection);

    std::unique_ptr<juce::StreamingSocket> listener;
    std::atomic<int> port { 0 };
    std::atomic<bool> quit { false };
    juce::String bindAddress;
    Limits limits;

    std::mutex connectionsMutex;
    std::vector<std::unique_ptr<Connection>> connections;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpServer)
};

} // namespace common
