#include "common/net/HttpServer.h"
#include "common/input/Json.h"
#include "common/net/LocalAddresses.h"
#include "common/net/NetPlatform.h"

#include <chrono>
#include <cstring>
#include <system_error>

namespace common
{

namespace
{
constexpr int receiveChunk = 4096;
constexpr int sendChunk = 65536;
constexpr int lingerMs = 500;

int findHeaderEnd (const juce::MemoryBlock& buffer, size_t searchFrom)
{
    const auto* data = static_cast<const char*> (buffer.getData());
    const auto size = buffer.getSize();

    for (size_t i = searchFrom; i + 4 <= size; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n')
            return (int) i;

    return -1;
}
} // namespace

//==============================================================================
juce::String HttpServer::decodeText (const void* bytes, size_t size)
{
    const auto* text = static_cast<const char*> (bytes);

    if (size == 0)
        return {};

    if (juce::CharPointer_UTF8::isValidString (text, (int) size))
        return juce::String::fromUTF8 (text, (int) size);

    juce::String result;
    result.preallocateBytes (size * 2);

    for (size_t i = 0; i < size; ++i)
        result += juce::String::charToString ((juce::juce_wchar) (unsigned char) text[i]);

    return result;
}

juce::String HttpServer::Request::getParam (const juce::String& name) const
{
    const auto prefix = name + "=";
    juce::StringArray tokens;
    tokens.addTokens (query, "&", "");

    for (auto& token : tokens)
    {
        if (! token.startsWith (prefix))
            continue;

        // "+" is a space, then percent escapes are bytes of UTF-8 text.
        const auto value = token.substring (prefix.length()).replaceCharacter ('+', ' ').toStdString();
        std::string bytes;

        for (size_t i = 0; i < value.size(); ++i)
        {
            const auto hex = [&value] (size_t at)
            { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) value[at]); };

            if (value[i] == '%' && i + 2 < value.size() && hex (i + 1) >= 0 && hex (i + 2) >= 0)
            {
                bytes += (char) (hex (i + 1) * 16 + hex (i + 2));
                i += 2;
            }
            else
            {
                bytes += value[i];
            }
        }

        return decodeText (bytes.data(), bytes.size());
    }

    return {};
}

juce::String HttpServer::Request::getCookie (const juce::String& name) const
{
    juce::StringArray pairs;
    pairs.addTokens (cookies, ";", "");

    for (auto& pair : pairs)
        if (const auto trimmed = pair.trim(); trimmed.upToFirstOccurrenceOf ("=", false, false) == name && trimmed.containsChar ('='))
            return trimmed.fromFirstOccurrenceOf ("=", false, false);

    return {};
}

juce::String HttpServer::cleanParam (const juce::String& text, int n)
{
    return text.removeCharacters ("\r\n\t<>\"").trim().substring (0, n);
}

bool HttpServer::parseHead (const juce::String& headText, juce::int64 bodyLimit, Request& request, juce::int64& contentLength)
{
    juce::StringArray lines;
    lines.addLines (headText);

    if (lines.isEmpty())
        return false;

    juce::StringArray tokens;
    tokens.addTokens (lines[0], " ", "");

    if (tokens.size() < 2)
        return false;

    request.method = tokens[0];
    const auto target = tokens[1];
    const auto question = target.indexOfChar ('?');
    request.path = question < 0 ? target : target.substring (0, question);
    request.query = question < 0 ? juce::String() : target.substring (question + 1);

    contentLength = 0;

    const auto valueOf = [] (const juce::String& line)
    { return line.fromFirstOccurrenceOf (":", false, false).trim(); };

    for (auto& line : lines)
    {
        if (line.startsWithIgnoreCase ("content-length:"))
            contentLength = valueOf (line).getLargeIntValue();
        else if (line.startsWithIgnoreCase ("host:"))
            request.host = valueOf (line);
        else if (line.startsWithIgnoreCase ("origin:"))
            request.origin = valueOf (line);
        else if (line.startsWithIgnoreCase ("sec-fetch-site:"))
            request.fetchSite = valueOf (line);
        else if (line.startsWithIgnoreCase ("cookie:"))
            request.cookies << (request.cookies.isEmpty() ? "" : "; ") << valueOf (line);
    }

    // Compared as unsigned: a negative length is refused like a huge one.
    return (juce::uint64) contentLength <= (juce::uint64) bodyLimit;
}

juce::var HttpServer::parseJsonObject (const juce::MemoryBlock& body)
{
    const auto text = decodeText (body.getData(), body.getSize());

    // juce::var counts arrays as objects too, so the test is for a DynamicObject.
    auto parsed = common::parseJson (text, commandNestingLimit);
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

bool HttpServer::isCrossSite (const Request& request)
{
    const auto site = request.fetchSite.toLowerCase();

    if (site == "cross-site" || site == "same-site")
        return true;

    // A page of this server sends its own origin, or none on a plain GET; "null" (a sandboxed
    // frame, a local file) and every other origin are foreign.
    return request.origin.isNotEmpty() && ! request.origin.equalsIgnoreCase ("http://" + request.host);
}

//==============================================================================
HttpServer::HttpServer (const juce::String& name, const juce::String& sessionCookieName) :
    juce::Thread (name), sessionCookie (sessionCookieName)
{
}

HttpServer::~HttpServer()
{
    // A subclass has stopped already; this only covers a server that never got that far.
    jassert (listener == nullptr);
    stop();
}

void HttpServer::setClock (std::function<juce::int64()> newClock)
{
    jassert (! isRunning());
    clock = std::move (newClock);
}

bool HttpServer::start (int firstPort)
{
    if (listener != nullptr)
        return true;

    quit = false;

    for (int candidate = firstPort; candidate < firstPort + limits.portCount; ++candidate)
    {
        if (candidate <= 0 || candidate > 65535)
            continue;

        auto socket = std::make_unique<juce::StreamingSocket>();

        if (socket->createListener (candidate, bindAddress))
        {
            // The poll loop accepts only when a connection waits; one that is gone again by
            // then must not block the loop in accept.
            net::setBlocking (*socket, false);
#if JUCE_LINUX
            // Accepted sockets inherit it from the listener here: no call per connection.
            net::setSendTimeout (*socket, limits.sendTimeoutMs);
#endif
            listener = std::move (socket);
            port = candidate;
            startThread();
            return true;
        }

        socket->close();
    }

    return false;
}

void HttpServer::stop()
{
    if (listener == nullptr)
        return;

    quit = true;
    wakeWaiters();

    signalThreadShouldExit();
    wake.notify();
    stopThread (3000);
    net::shutdownBoth (*listener);
    listener->close();

    // Wakes every request being served, lets the workers finish them, then frees them all.
    {
        std::lock_guard<std::mutex> lock (connectionsMutex);

        for (auto& c : connections)
        {
            std::lock_guard<std::mutex> socketLock (c->socketLock);

            if (c->socket != nullptr && c->handedOver && ! c->done.load())
                net::shutdownBoth (*c->socket);
        }
    }

    stopWorkers();
    reapConnections (true);

    listener.reset();
    port = 0;
}

//==============================================================================
bool HttpServer::isOwnHost (const juce::String& hostHeader)
{
    if (hostHeader.trim().isEmpty())
        return true;

    const auto host = hostOfHeader (hostHeader);
    std::lock_guard<std::mutex> lock (addressesMutex);

    if (common::isOwnHost (host, ownName, ownAddresses) || (bindAddress.isNotEmpty() && host == bindAddress))
        return true;

    if (! isIPv4Literal (host))
        return false;

    // The computer may have joined another network since (a phone's hotspot): read them again.
    ownAddresses.clear();

    for (auto& address : juce::IPAddress::getAllAddresses (false))
        ownAddresses.add (address.toString());

    return ownAddresses.contains (host);
}

bool HttpServer::hasSession (const Request& request, int role)
{
    return sessions.holds (request.getCookie (sessionCookie + juce::String (getPort())), role);
}

void HttpServer::grantSession (Connection& connection, const Request& request, int role)
{
    const auto name = sessionCookie + juce::String (getPort());
    const auto carried = request.getCookie (name);
    const auto token = sessions.grant (carried, role);

    // Only the pages of this computer's own port get it, scripts cannot read it, and no other
    // site's request carries it. It lasts as long as the session behind it.
    if (token.isNotEmpty() && token != carried)
        connection.answerHeaders = "Set-Cookie: " + name + "=" + token + "; Path=/; Max-Age=" + juce::String (SessionTable::lifetimeMs / 1000) + "; HttpOnly; SameSite=Strict\r\n";
}

//==============================================================================
void HttpServer::run()
{
    std::vector<net::PollEntry> entries;
    std::vector<Connection*> polled;

    while (! threadShouldExit())
    {
        reapConnections (false);

        entries.clear();
        polled.clear();
        entries.push_back ({ listener->getRawSocketHandle() });
        entries.push_back ({ wake.handle() });

        // Only this thread adds or removes connections: it may walk them without the lock.
        for (auto& c : connections)
        {
            if (c->done.load() || (c->handedOver && (! c->watched.load() || c->peerGone.load())))
                continue;

            entries.push_back ({ c->socket->getRawSocketHandle() });
            polled.push_back (c.get());
        }

        // The nearest time limit of a request being read bounds the wait.
        auto waitMs = 250;
        const auto now = juce::Time::getMillisecondCounter();

        for (auto* c : polled)
            if (! c->handedOver)
            {
                const auto limit = c->acceptedAt + (juce::uint32) (c->headDone ? limits.requestTimeoutMs : juce::jmin (limits.headerTimeoutMs, limits.requestTimeoutMs));
                waitMs = juce::jlimit (1, waitMs, (int) (juce::int32) (limit - now) + 1);
            }

        if (net::pollReadable (entries, waitMs) < 0 && ! threadShouldExit())
            juce::Thread::sleep (5); // EINTR and the like: try again

        if (threadShouldExit())
            break;

        if (entries[1].ready)
            wake.drain();

        for (size_t i = 0; i < polled.size(); ++i)
        {
            auto& c = *polled[i];

            if (! entries[i + 2].ready || c.done.load())
                continue;

            if (c.handedOver)
                watchPeer (c);
            else
                readPending (c);
        }

        const auto after = juce::Time::getMillisecondCounter();

        for (auto* c : polled)
        {
            if (! c->handedOver && ! c->done.load() && (quit.load() || pastLimits (*c, after)))
            {
                c->socket->close();
                c->done = true;
            }
        }

        // Every waiting connection; a client sends its request right after connecting, so it
        // is often there already and is served without another turn of the loop.
        Connection* accepted = nullptr;

        while (entries[0].ready && acceptOne (accepted))
            if (accepted != nullptr)
                readPending (*accepted);
    }
}

void HttpServer::readPending (Connection& c)
{
    if (! receivePending (c))
    {
        c.socket->close();
        c.done = true;
    }
    else if (c.headDone && c.request.body.getSize() >= (size_t) c.contentLength)
    {
        handOver (c);
    }
}

bool HttpServer::pastLimits (const Connection& c, juce::uint32 now) const
{
    const auto age = (juce::int64) (juce::int32) (now - c.acceptedAt);

    if (age > limits.requestTimeoutMs || (! c.headDone && age > limits.headerTimeoutMs))
        return true;

    if (! c.headDone)
        return false;

    // A body that comes slower than the minimum rate holds its slot for nothing.
    const auto bodyAge = (juce::int64) (juce::int32) (now - c.headDoneAt) - limits.bodyGraceMs;
    return bodyAge > 0 && (juce::int64) c.request.body.getSize() * 1000 < bodyAge * limits.minBodyBytesPerSecond;
}

bool HttpServer::acceptOne (Connection*& accepted)
{
    accepted = nullptr;
    std::unique_ptr<juce::StreamingSocket> socket (listener->waitForNextConnection());

    if (socket == nullptr)
        return false;

    reapConnections (false);

    const auto address = socket->getHostName();
    std::lock_guard<std::mutex> lock (connectionsMutex);

    const auto perAddress = address == "127.0.0.1" ? limits.maxConnectionsFromLoopback : limits.maxConnectionsPerAddress;

    if (countLive (address) >= perAddress)
    {
        socket->close();
        return true;
    }

    // A full server still reads a newcomer's head (admit decides on it); past that room too,
    // the oldest request that has shown nothing gives its slot up, the most crowded address's
    // first. A phone's request comes with its connection: it is read at once.
    if (countLive() >= limits.maxConnections + limits.overflowSlots)
    {
        auto* victim = pickVictim (1, nullptr);

        if (victim == nullptr)
        {
            socket->close();
            return true;
        }

        dropUnfinished (*victim);
    }

#if ! JUCE_LINUX
    net::setBlocking (*socket, true); // elsewhere an accepted socket inherits the listener's mode
    net::setSendTimeout (*socket, limits.sendTimeoutMs);
#endif

    auto connection = std::make_unique<Connection>();
    connection->socket = std::move (socket);
    connection->address = address;
    connection->acceptedAt = juce::Time::getMillisecondCounter();
    accepted = connection.get();
    connections.push_back (std::move (connection));
    return true;
}

bool HttpServer::admit (Connection& c)
{
    // Runs on the poll loop, which alone adds and drops connections; the lock is for the
    // threads that count them.
    c.rank = admissionRank (c.request);
    std::lock_guard<std::mutex> lock (connectionsMutex);

    // A valid code keeps only a few unfinished requests of one address from being taken: one
    // who holds the band's code cannot pin every slot with slow bodies.
    if (c.rank > 0)
    {
        int ranked = 0;

        for (auto& other : connections)
            if (other.get() != &c && ! other->done.load() && ! other->handedOver && other->rank > 0 && other->address == c.address)
                ++ranked;

        if (ranked >= limits.maxRankedUnfinishedPerAddress)
            c.rank = 0;
    }

    if (countLive() <= limits.maxConnections)
        return true;

    // Over the limit: the head must take a place from an unfinished request that showed less.
    auto* victim = pickVictim (c.rank, &c);

    if (victim == nullptr)
        return false;

    dropUnfinished (*victim);
    return true;
}

HttpServer::Connection* HttpServer::pickVictim (int belowRank, const Connection* except)
{
    // Of the unfinished requests ranked below belowRank: the lowest rank, then the address
    // that holds the most, then the oldest. A request already being served is never taken.
    std::map<juce::String, int> perAddress;

    for (auto& c : connections)
        if (! c->done.load())
            ++perAddress[c->address];

    Connection* victim = nullptr;

    for (auto& c : connections)
    {
        if (c->handedOver || c->done.load() || c.get() == except || c->rank >= belowRank)
            continue;

        const auto better = [&]
        {
            if (c->rank != victim->rank)
                return c->rank < victim->rank;

            if (perAddress[c->address] != perAddress[victim->address])
                return perAddress[c->address] > perAddress[victim->address];

            return (juce::int32) (c->acceptedAt - victim->acceptedAt) < 0;
        };

        if (victim == nullptr || better())
            victim = c.get();
    }

    return victim;
}

void HttpServer::dropUnfinished (Connection& c)
{
    // Not handed over: the poll loop alone uses it, and frees it at its next turn.
    c.socket->close();
    c.done = true;
}

int HttpServer::countLive (const juce::String& address) const
{
    int count = 0;

    for (auto& c : connections)
        if (! c->done.load() && (address.isEmpty() || c->address == address))
            ++count;

    return count;
}

bool HttpServer::receivePending (Connection& c)
{
    char chunk[receiveChunk];
    const auto got = net::receiveSome (*c.socket, chunk, receiveChunk);

    if (got == net::wouldBlock)
        return true;

    if (got <= 0)
        return false;

    if (c.headDone)
    {
        c.request.body.append (chunk, (size_t) got);
        return true;
    }

    const auto before = c.head.getSize();
    c.head.append (chunk, (size_t) got);
    const auto headerEnd = findHeaderEnd (c.head, before >= 3 ? before - 3 : 0);

    if (headerEnd < 0)
        return (int) c.head.getSize() <= limits.headerLimit;

    const auto headSize = (size_t) headerEnd + 4;

    if (! parseHead (decodeText (c.head.getData(), headSize), limits.bodyLimit, c.request, c.contentLength))
        return false;

    c.request.body = juce::MemoryBlock (static_cast<const char*> (c.head.getData()) + headSize, c.head.getSize() - headSize);
    c.head.reset();
    c.headDone = true;
    c.headDoneAt = juce::Time::getMillisecondCounter();
    return admit (c);
}

void HttpServer::handOver (Connection& c)
{
    c.request.body.setSize ((size_t) c.contentLength);
    c.handedOver = true;

    std::lock_guard<std::mutex> lock (workMutex);

    if (idleWorkers <= (int) work.size())
    {
        try
        {
            workers.emplace_back ([this]
                                  { runWorker(); });
        }
        catch (const std::system_error&)
        {
            if (workers.empty())
            {
                c.socket->close(); // no thread to be had: refused like a full server
                c.done = true;
                return;
            }
        }
    }

    work.push_back (&c);
    workCondition.notify_one();
}

void HttpServer::runWorker()
{
    std::unique_lock<std::mutex> lock (workMutex);

    for (;;)
    {
        ++idleWorkers;
        workCondition.wait (lock, [this]
                            { return workersQuit || ! work.empty(); });
        --idleWorkers;

        if (work.empty())
            return;

        auto* connection = work.front();
        work.pop_front();
        lock.unlock();
        handleConnection (*connection); // its last act lets the poll loop free it
        lock.lock();
    }
}

void HttpServer::stopWorkers()
{
    {
        std::lock_guard<std::mutex> lock (workMutex);
        workersQuit = true;
    }

    workCondition.notify_all();

    for (auto& w : workers)
        w.join();

    std::lock_guard<std::mutex> lock (workMutex);
    workers.clear();
    work.clear();
    idleWorkers = 0;
    workersQuit = false;
}

void HttpServer::watchPeer (Connection& c)
{
    // A stream's phone sends nothing more: bytes are thrown away, the end of input means it
    // went away, and its stream is woken to end now rather than at its next write.
    std::lock_guard<std::mutex> lock (c.socketLock);

    if (c.done.load() || ! c.watched.load() || ! c.socket->isConnected())
        return;

    char scratch[receiveChunk];
    const auto got = net::receiveSome (*c.socket, scratch, (int) sizeof (scratch));

    if (got == 0 || got == -1)
    {
        c.peerGone = true;
        wakeWaiters();
    }
}

void HttpServer::reapConnections (bool closing)
{
    std::vector<std::unique_ptr<Connection>> taken;

    {
        std::lock_guard<std::mutex> lock (connectionsMutex);

        for (auto it = connections.begin(); it != connections.end();)
        {
            if (closing || (*it)->done.load())
            {
                if (closing)
                {
                    // Wakes a thread blocked on the socket; the thread itself closes the handle.
                    std::lock_guard<std::mutex> socketLock ((*it)->socketLock);

                    if ((*it)->socket != nullptr)
                        net::shutdownBoth (*(*it)->socket);
                }

                taken.push_back (std::move (*it));
                it = connections.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    // Their workers are done with them (done is a worker's last act, and stop joins every
    // worker before it frees the rest).
    taken.clear();
}

void HttpServer::handleConnection (Connection& connection)
{
    // A page of another site whose name was made to point here names its own host: it is
    // answered nothing of this server's, and none of its codes counts.
    if (isOwnHost (connection.request.host))
        handleRequest (connection, connection.request);
    else
        sendText (connection, 403, "Forbidden", "application/json", foreignHostRefusal);

    connection.watched = false;
    closeGracefully (connection);

    {
        std::lock_guard<std::mutex> lock (connection.socketLock);
        connection.socket->close();
    }

    connection.done = true;
}

void HttpServer::closeGracefully (Connection& connection)
{
    // Closing with unread bytes in the receive queue resets the connection, and the peer may
    // then lose the answer. End our side first and let the peer finish.
    auto& socket = *connection.socket;
    net::shutdownSend (socket);

    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) lingerMs;
    char scratch[receiveChunk];
    std::vector<net::PollEntry> entry { { socket.getRawSocketHandle() } };

    while (! shouldQuit())
    {
        const auto left = (int) (juce::int32) (end - juce::Time::getMillisecondCounter());

        if (left <= 0 || net::pollReadable (entry, juce::jmin (left, 50)) < 0)
            break;

        if (entry[0].ready)
        {
            const auto got = net::receiveSome (socket, scratch, (int) sizeof (scratch));

            if (got == 0 || got == -1)
                break;
        }
    }
}

bool HttpServer::hasRoomForUnprivileged()
{
    std::lock_guard<std::mutex> lock (connectionsMutex);
    return countLive() <= limits.maxConnections - limits.reservedSlots;
}

bool HttpServer::serveEventStream (Connection& connection, std::mutex& mutex, std::condition_variable& condition, const EventStreamHooks& hooks, int resendMs)
{
    const auto head = "HTTP/1.1 200 OK\r\n"
                      "Content-Type: text/event-stream\r\n" +
                      connection.answerHeaders + "Cache-Control: no-store\r\n"
                                                 "Connection: keep-alive\r\n"
                                                 "X-Accel-Buffering: no\r\n"
                                                 "\r\n"
                                                 "retry: 1000\n\n";

    if (! writeAll (connection, head.toRawUTF8(), std::strlen (head.toRawUTF8())))
        return false;

    connection.watched = true;
    wake.notify(); // the poll loop takes the socket into its set now

    bool first = true;
    auto nextResend = std::chrono::steady_clock::now();

    while (! shouldQuit())
    {
        juce::String text;

        {
            std::unique_lock<std::mutex> lock (mutex);

            condition.wait_until (lock, nextResend, [&]
                                  { return shouldQuit() || connection.peerGone.load() || hooks.hasEnded() || first || hooks.hasNews(); });

            if (shouldQuit() || connection.peerGone.load() || hooks.hasEnded())
                break;

            text = hooks.takeNews();
        }

        if (text.isNotEmpty() && ! writeAll (connection, text.toRawUTF8(), std::strlen (text.toRawUTF8())))
            break;

        first = false;
        nextResend = std::chrono::steady_clock::now() + std::chrono::milliseconds (resendMs);
    }

    return true;
}

//==============================================================================
bool HttpServer::writeAll (Connection& connection, const void* bytes, size_t count, bool endsAnswer)
{
    auto& socket = *connection.socket;
    auto* data = static_cast<const char*> (bytes);

    while (count > 0)
    {
        if (! socket.isConnected())
            return false;

        // The last piece of an answer waits in the kernel for the end of the stream that
        // follows it at once, so both leave in one segment and the peer wakes up once.
        const auto chunk = juce::jmin (count, (size_t) sendChunk);
        const auto sent = net::sendSome (socket, data, (int) chunk, endsAnswer && chunk == count);

        if (sent < 1)
            return false;

        data += sent;
        count -= (size_t) sent;
    }

    return true;
}

bool HttpServer::sendResponse (Connection& connection, int status, const juce::String& reason, const juce::String& contentType, const void* bytes, size_t size)
{
    const auto head = "HTTP/1.1 " + juce::String (status) + " " + reason + "\r\n" + "Content-Type: " + contentType + "\r\n" + "Content-Length: " + juce::String ((juce::int64) size) + "\r\n" + connection.answerHeaders + "Cache-Control: no-store\r\n" + "Connection: close\r\n\r\n";

    // One buffer, one send: a small answer leaves in a single segment.
    // The texts hold UTF-8 already: their size is their length in bytes (getNumBytesAsUTF8
    // would walk them character by character).
    const auto headSize = std::strlen (head.toRawUTF8());
    juce::HeapBlock<char> whole (headSize + size);
    std::memcpy (whole.get(), head.toRawUTF8(), headSize);

    if (size > 0)
        std::memcpy (whole.get() + headSize, bytes, size);

    // One answer per connection: the sending side ends with it.
    const bool written = writeAll (connection, whole.get(), headSize + size, true);
    net::shutdownSend (*connection.socket);
    return written;
}

bool HttpServer::sendText (Connection& connection, int status, const juce::String& reason, const juce::String& contentType, const juce::String& body)
{
    const auto* utf8 = body.toRawUTF8();
    return sendResponse (connection, status, reason, contentType, utf8, std::strlen (utf8));
}

} // namespace common
