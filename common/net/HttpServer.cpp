#include "common/net/HttpServer.h"
#include "common/input/Json.h"
#include "common/net/NetPlatform.h"

#include <cstring>
#include <system_error>

namespace common
{

namespace
{
    constexpr int receiveChunk = 4096;
    constexpr int sendChunk = 65536;
    constexpr int readinessWaitMs = 500;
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
}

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
            const auto hex = [&value] (size_t at) { return juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) value[at]); };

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

juce::String HttpServer::cleanParam (const juce::String& text, int n)
{
    return text.removeCharacters ("\r\n\t<>\"").trim().substring (0, n);
}

bool HttpServer::parseHead (const juce::String& headText, juce::int64 bodyLimit,
                            Request& request, juce::int64& contentLength)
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

    for (auto& line : lines)
        if (line.startsWithIgnoreCase ("content-length:"))
            contentLength = line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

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

//==============================================================================
HttpServer::HttpServer (const juce::String& name)
    : juce::Thread (name)
{
}

HttpServer::~HttpServer()
{
    // A subclass has stopped already; this only covers a server that never got that far.
    jassert (listener == nullptr);
    stop();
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

    // Shutting the listener down first wakes the accept call without the extra connection
    // that a bare close makes to wake it.
    signalThreadShouldExit();
    net::shutdownBoth (*listener);
    listener->close();
    stopThread (3000);

    reapConnections (true);

    listener.reset();
    port = 0;
}

//==============================================================================
void HttpServer::run()
{
    while (! threadShouldExit())
    {
        std::unique_ptr<juce::StreamingSocket> socket (listener->waitForNextConnection());

        if (socket == nullptr)
            break;

        if (threadShouldExit())
        {
            socket->close();
            break;
        }

        reapConnections (false);

        const auto address = socket->getHostName();
        std::lock_guard<std::mutex> lock (connectionsMutex);

        int fromAddress = 0;

        for (auto& c : connections)
            if (c->address == address)
                ++fromAddress;

        const auto perAddress = address == "127.0.0.1" ? limits.maxConnectionsFromLoopback : limits.maxConnectionsPerAddress;

        if ((int) connections.size() >= limits.maxConnections || fromAddress >= perAddress)
        {
            socket->close();
            continue;
        }

        net::setSendTimeout (*socket, limits.sendTimeoutMs);

        auto connection = std::make_unique<Connection>();
        connection->socket = std::move (socket);
        connection->address = address;
        auto* raw = connection.get();

        try
        {
            connection->thread = std::thread ([this, raw] { handleConnection (*raw); });
        }
        catch (const std::system_error&)
        {
            connection->socket->close();   // no thread to be had: refused like a full server
            continue;
        }

        connections.push_back (std::move (connection));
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

    for (auto& c : taken)
        if (c->thread.joinable())
            c->thread.join();
}

void HttpServer::handleConnection (Connection& connection)
{
    Request request;

    if (readRequest (connection, request))
    {
        net::setBlocking (*connection.socket, true);
        handleRequest (connection, request);
        closeGracefully (connection);
    }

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

    while (! shouldQuit() && juce::Time::getMillisecondCounter() < end)
    {
        const auto ready = socket.waitUntilReady (true, 50);

        if (ready < 0)
            break;

        if (ready > 0 && socket.read (scratch, (int) sizeof (scratch), false) <= 0)
            break;
    }
}

bool HttpServer::hasRoomForUnprivileged()
{
    std::lock_guard<std::mutex> lock (connectionsMutex);
    return (int) connections.size() <= limits.maxConnections - limits.reservedSlots;
}

bool HttpServer::readRequest (Connection& connection, Request& request)
{
    auto& socket = *connection.socket;
    const auto accepted = juce::Time::getMillisecondCounter();
    const auto deadline = accepted + (juce::uint32) limits.requestTimeoutMs;
    const auto headerDeadline = accepted + (juce::uint32) juce::jmin (limits.headerTimeoutMs, limits.requestTimeoutMs);
    const auto pastDeadline = [deadline] { return juce::Time::getMillisecondCounter() > deadline; };
    const auto pastHeaderDeadline = [headerDeadline] { return juce::Time::getMillisecondCounter() > headerDeadline; };

    juce::MemoryBlock buffer;
    char chunk[receiveChunk];
    int headerEnd = -1;

    const auto receiveMore = [&]() -> int   // 1 appended, 0 nothing yet, -1 failed
    {
        const auto left = (int) (headerDeadline - juce::Time::getMillisecondCounter());
        const auto ready = socket.waitUntilReady (true, juce::jlimit (1, readinessWaitMs, left));

        if (ready < 0)
            return -1;

        if (ready == 0)
            return 0;

        const auto got = socket.read (chunk, receiveChunk, false);

        if (got <= 0)
            return -1;

        buffer.append (chunk, (size_t) got);
        return 1;
    };

    while (headerEnd < 0)
    {
        if ((int) buffer.getSize() > limits.headerLimit || shouldQuit() || ! socket.isConnected() || pastHeaderDeadline())
            return false;

        const auto before = buffer.getSize();

        if (receiveMore() < 0)
            return false;

        headerEnd = findHeaderEnd (buffer, before >= 3 ? before - 3 : 0);
    }

    const auto headSize = (size_t) headerEnd + 4;
    const auto headText = decodeText (buffer.getData(), headSize);
    juce::int64 contentLength = 0;

    if (! parseHead (headText, limits.bodyLimit, request, contentLength))
        return false;

    request.body = juce::MemoryBlock (static_cast<const char*> (buffer.getData()) + headSize, buffer.getSize() - headSize);

    while ((juce::int64) request.body.getSize() < contentLength)
    {
        if (shouldQuit() || pastDeadline() || ! socket.isConnected())
            return false;

        const auto ready = socket.waitUntilReady (true, readinessWaitMs);

        if (ready < 0)
            return false;

        if (ready == 0)
            continue;

        const auto got = socket.read (chunk, receiveChunk, false);

        if (got <= 0)
            return false;

        request.body.append (chunk, (size_t) got);
    }

    request.body.setSize ((size_t) contentLength);
    return true;
}

//==============================================================================
bool HttpServer::writeAll (Connection& connection, const void* bytes, size_t count)
{
    auto& socket = *connection.socket;
    auto* data = static_cast<const char*> (bytes);

    while (count > 0)
    {
        if (! socket.isConnected())
            return false;

        const auto sent = net::sendSome (socket, data, (int) juce::jmin (count, (size_t) sendChunk));

        if (sent < 1)
            return false;

        data += sent;
        count -= (size_t) sent;
    }

    return true;
}

bool HttpServer::sendResponse (Connection& connection, int status, const juce::String& reason,
                               const juce::String& contentType, const void* bytes, size_t size)
{
    const auto head = "HTTP/1.1 " + juce::String (status) + " " + reason + "\r\n"
                    + "Content-Type: " + contentType + "\r\n"
                    + "Content-Length: " + juce::String ((juce::int64) size) + "\r\n"
                    + "Cache-Control: no-store\r\n"
                    + "Connection: close\r\n\r\n";

    if (! writeAll (connection, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return false;

    return size == 0 || writeAll (connection, bytes, size);
}

bool HttpServer::sendText (Connection& connection, int status, const juce::String& reason,
                           const juce::String& contentType, const juce::String& body)
{
    return sendResponse (connection, status, reason, contentType, body.toRawUTF8(), body.getNumBytesAsUTF8());
}

} // namespace common
