/*
 * Serves the phone page, its icon and its manifest without a code; state, catalogue, event stream
 * and commands must first pass the cross-site check and then the access check. The owner hands in
 * texts and blocks, connection threads copy them out, and one mutex guards both sides. A new state
 * raises a version number and wakes the streams, each of which remembers the version it last sent.
 * Code attempts are recorded per client address and feed a lock-out.
 */
#include "groovana/remote/RemoteServer.h"

#include "common/net/LocalAddresses.h"

namespace groovana
{

namespace
{
bool isApiPath (const juce::String& path)
{
    // The paths that need the code. An endpoint not listed here is answered with 404 before its
    // handler is reached.
    return path == "/events" || path == "/state" || path == "/catalog" || path == "/cmd" || path == "/ping";
}

const char* const jsonType = "application/json";
const char* const jsonUtf8Type = "application/json; charset=utf-8";
} // namespace

RemoteServer::Limits RemoteServer::defaultLimits()
{
    // Changes just the connection limit; the others keep the values a fresh Limits has.
    Limits limits;
    limits.maxConnections = maxConnections;
    return limits;
}

RemoteServer::RemoteServer() :
    HttpServer ("Groovana controle pelo celular", "groovana")
{
    setLimits (defaultLimits());
    setOwnName ("groovana.local");
}

RemoteServer::~RemoteServer()
{
    // Stopped here and not left to the base destructor, because connection threads use members of
    // this class that are gone by then.
    stop();
}

juce::String RemoteServer::manifestText()
{
    return R"({"name":"Groovana - Loop","short_name":"Groovana","display":"fullscreen","orientation":"any",)"
           R"("background_color":"#111317","theme_color":"#111317",)"
           R"("icons":[{"src":"icon.png","sizes":"256x256","type":"image/png"}]})";
}

//==============================================================================
void RemoteServer::setAccessCode (const juce::String& code)
{
    std::lock_guard<std::mutex> lock (contentLock);
    accessCode = code;
}

void RemoteServer::setContent (juce::MemoryBlock newPage, juce::MemoryBlock newIcon)
{
    {
        std::lock_guard<std::mutex> lock (contentLock);
        page.swapWith (newPage);
        icon.swapWith (newIcon);
    }
    // The previous blocks are freed here, after the lock.
}

void RemoteServer::setState (const juce::String& json)
{
    {
        std::lock_guard<std::mutex> lock (contentLock);

        // An equal text is no news: the version stays and no stream wakes, however often the
        // owner's timer publishes.
        if (json == state)
            return;

        state = json;
        ++stateVersion;
    }

    // Notifying after the lock is released lets a woken stream take the mutex at once.
    stateChanged.notify_all();
}

void RemoteServer::setCatalog (const juce::String& json)
{
    std::lock_guard<std::mutex> lock (contentLock);
    catalog = json;
}

juce::String RemoteServer::getState()
{
    std::lock_guard<std::mutex> lock (contentLock);
    return state;
}

juce::String RemoteServer::getCatalog()
{
    std::lock_guard<std::mutex> lock (contentLock);
    return catalog;
}

void RemoteServer::wakeWaiters()
{
    // Taking the lock once orders this wake-up after any stream's test of its condition, so a
    // stream about to wait cannot miss it.
    {
        std::lock_guard<std::mutex> lock (contentLock);
    }

    stateChanged.notify_all();
}

//==============================================================================
void RemoteServer::handleRequest (Connection& connection, const Request& request)
{
    const auto& path = request.path;
    const auto method = request.method.toUpperCase();
    const bool isGet = method == "GET";

    const auto sendCopy = [this, &connection] (const juce::MemoryBlock& blob, const char* type)
    {
        // Copied under the lock but sent without it, so a slow phone cannot hold up whoever sets
        // new content or state.
        juce::MemoryBlock copy;

        {
            std::lock_guard<std::mutex> lock (contentLock);
            copy = blob;
        }

        sendResponse (connection, 200, "OK", type, copy.getData(), copy.getSize());
    };

    if (isGet && (path == "/" || path == "/index.html"))
        return sendCopy (page, "text/html; charset=utf-8");

    if (isGet && (path == "/icon.png" || path == "/apple-touch-icon.png"))
        return sendCopy (icon, "image/png");

    if (isGet && path == "/manifest.json")
    {
        sendText (connection, 200, "OK", "application/manifest+json", manifestText());
        return;
    }

    // Unknown paths end before the access check, so a browser asking for /favicon.ico adds no
    // failed attempt to its address.
    if (! isApiPath (path))
    {
        sendText (connection, 404, "Not Found", "text/plain", "nao encontrado");
        return;
    }

    // Another site's page can make a browser ask anything of this server: it must neither
    // count as a wrong code (locking the phone's address out) nor run a command.
    if (isCrossSite (request))
    {
        sendText (connection, 403, "Forbidden", jsonType, crossSiteRefusal);
        return;
    }

    // A refusal has already been sent when this returns false.
    if (! passesAccessCheck (connection, request))
        return;

    // A known path with the wrong method falls through to 405, for example GET /cmd or POST
    // /state.
    if (isGet && path == "/events")
        streamEvents (connection);
    else if (isGet && path == "/state")
        serveDocument (connection, getState());
    else if (isGet && path == "/catalog")
        serveDocument (connection, getCatalog());
    else if (isGet && path == "/ping")
        sendText (connection, 200, "OK", jsonType, R"({"ok":true})");
    else if (method == "POST" && path == "/cmd")
        serveCommand (connection, request);
    else
        sendText (connection, 405, "Method Not Allowed", "text/plain", "metodo nao permitido");
}

void RemoteServer::serveDocument (Connection& connection, const juce::String& document)
{
    // Until a first text is set the document is empty, which is not valid JSON, so an empty object
    // stands in.
    sendText (connection, 200, "OK", jsonUtf8Type, document.isEmpty() ? juce::String ("{}") : document);
}

void RemoteServer::serveCommand (Connection& connection, const Request& request)
{
    const auto command = parseJsonObject (request.body);

    // Whatever did not parse to an object stops here, so the command handler is given objects
    // only.
    if (command.getDynamicObject() == nullptr)
    {
        sendText (connection, 400, "Bad Request", jsonType, R"({"error":"comando invalido"})");
        return;
    }

    if (onCommand)
        onCommand (command);

    // Confirms that the command was handed over, not that it was carried out: the remote's handler
    // only posts it to the message thread.
    sendText (connection, 200, "OK", jsonType, R"({"ok":true})");
}

//==============================================================================
bool RemoteServer::isRightCode (const Request& request)
{
    const auto k = request.getParam ("k");
    std::lock_guard<std::mutex> lock (contentLock);
    // Both emptiness tests matter: without them a request lacking k would equal a code not yet set
    // and be let in.
    return k.isNotEmpty() && accessCode.isNotEmpty() && k == accessCode;
}

int RemoteServer::admissionRank (const Request& request)
{
    // Looks at the code alone and records no attempt, so asking for a rank never moves an address
    // towards the lock-out.
    return isRightCode (request) ? 1 : 0;
}

// The right code with a session passes even from a blocked address. Without that session a blocked
// address gets 429, even with the right code. Otherwise the attempt is recorded, and the code
// decides between 403 and a new session.
bool RemoteServer::passesAccessCheck (Connection& connection, const Request& request)
{
    const auto& client = connection.address;
    const bool right = isRightCode (request);

    // A phone paired with the code is not held back by the lock-out of its address, which
    // another site's page can trip from the same browser with guesses that carry no session;
    // nor does it lift the lock-out for those guesses.
    const bool paired = right && hasSession (request, phoneRole);

    if (! paired && isBlocked (client))
    {
        sendText (connection, 429, "Too Many Requests", jsonType, R"({"error":"muitas tentativas"})");
        return false;
    }

    if (paired)
        return true;

    // Requests refused with 429 have already returned, so they add nothing to the address's
    // record.
    recordAccessAttempt (client, right);

    if (! right)
    {
        sendText (connection, 403, "Forbidden", jsonType, R"({"error":"codigo de acesso invalido"})");
        return false;
    }

    // This session is what lets the phone's later requests count as paired.
    grantSession (connection, request, phoneRole);
    return true;
}

bool RemoteServer::isBlocked (const juce::String& client)
{
    return lockout.isBlocked (client);
}

void RemoteServer::recordAccessAttempt (const juce::String& client, bool success)
{
    lockout.recordAttempt (client, success);
}

void RemoteServer::clearBlocks()
{
    lockout.clear();
}

int RemoteServer::countBlockedAddresses()
{
    return lockout.countBlocked();
}

int RemoteServer::countLockoutRecords()
{
    return lockout.size();
}

//==============================================================================
void RemoteServer::streamEvents (Connection& connection)
{
    // While versions are not negative, -1 differs from the current one, so a new stream has news
    // at once.
    juce::int64 seen = -1;

    EventStreamHooks hooks;
    // The hooks read the state and its version without locking, so they must be called with
    // contentLock held, which is why it is passed along below.
    hooks.hasNews = [&]
    { return stateVersion != seen; };
    hooks.hasEnded = []
    { return false; };
    hooks.takeNews = [&]
    {
        // Only the newest state is sent: if the version goes from 5 to 8 during a slow send, the
        // phone gets one event, not three.
        seen = stateVersion;
        // A blank line ends an event and a line break ends its data line, so the state must be
        // JSON on a single line.
        return state.isEmpty() ? juce::String() : "data: " + state + "\n\n";
    };

    // The call below blocks while the stream lasts, so the count covers exactly the streams being
    // served.
    ++openStreams;
    serveEventStream (connection, contentLock, stateChanged, hooks, streamResendMs);
    --openStreams;
}

//==============================================================================
juce::StringArray RemoteServer::orderLocalAddresses (const juce::StringArray& addresses)
{
    // The shared order, without multicast and reserved addresses (first number 224 or more).
    juce::StringArray unicast;

    for (auto& address : addresses)
        if (address.upToFirstOccurrenceOf (".", false, false).getIntValue() < 224)
            unicast.add (address);

    return common::orderLocalAddresses (unicast);
}

juce::StringArray RemoteServer::getLocalAddresses()
{
    juce::StringArray texts;

    // Passing false leaves out IPv6 addresses, whose text has no dotted first number to test.
    for (auto& address : juce::IPAddress::getAllAddresses (false))
        texts.add (address.toString());

    return orderLocalAddresses (texts);
}

} // namespace groovana
