#include "trilhora/remote/RemoteServer.h"

namespace tra
{

namespace
{
bool isApiPath (const juce::String& path)
{
    return path == "/events" || path == "/state" || path == "/cmd" || path == "/ping";
}
} // namespace

RemoteServer::Limits RemoteServer::defaultLimits()
{
    Limits limits;
    limits.maxConnectionsFromLoopback = 24;
    return limits;
}

RemoteServer::RemoteServer() :
    common::HttpServer ("TRILHORA controle remoto", "trilhora")
{
    setLimits (defaultLimits());
    setOwnName ("trilhora.local");
}

RemoteServer::~RemoteServer()
{
    stop();
}

void RemoteServer::setContent (juce::MemoryBlock newControllerPage, juce::MemoryBlock newBandPage, juce::MemoryBlock newIcon)
{
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        controllerPage.swapWith (newControllerPage);
        bandPage.swapWith (newBandPage);
        icon.swapWith (newIcon);
    }
    // The previous contents are freed here, after the lock.
}

juce::String RemoteServer::manifestText()
{
    return R"({"name":"TRILHORA","short_name":"TRILHORA","display":"fullscreen",)"
           R"("background_color":"#0c0e13","theme_color":"#0c0e13",)"
           R"("icons":[{"src":"icon.png","sizes":"512x512","type":"image/png"}]})";
}

void RemoteServer::wakeWaiters()
{
    notifyStreams();
}

void RemoteServer::notifyStreams()
{
    // Taking the lock once orders this wake-up after any waiter's test of its condition,
    // so that a stream about to wait cannot miss it.
    {
        std::lock_guard<std::mutex> lock (stateMutex);
    }

    streamsCondition.notify_all();
}

void RemoteServer::handleRequest (Connection& connection, const Request& request)
{
    const auto role = roleForRequest (request);
    const auto& path = request.path;
    const bool isGet = request.method == "GET";
    const bool isIndex = path == "/" || path == "/index.html";

    const auto sendBlob = [this, &connection] (juce::MemoryBlock blob, const char* type)
    {
        sendResponse (connection, 200, "OK", type, blob.getData(), blob.getSize());
    };

    const auto copyBlob = [this] (const juce::MemoryBlock& blob)
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        return blob;
    };

    // Another site's page can make a browser ask anything of this server: it must neither
    // count as a wrong code (locking the phone's address out) nor run a command.
    const bool crossSite = isCrossSite (request);

    // The page a code opens tells whether the code is the band's: a code given here is counted
    // as on the API, and a blocked address gets the page any code would give, whatever it tried
    // (the page then asks "/ping" and tells the phone it is blocked).
    if (isGet && isIndex && request.getParam ("k").isNotEmpty() && ! crossSite && ! isPaired (request, role))
    {
        if (isBlocked (connection.address))
            return sendBlob (copyBlob (controllerPage), "text/html; charset=utf-8");

        if (role != roleBand)
            recordAttempt (connection.address, role == roleAdmin);
    }

    if (isGet && isIndex && role != roleBand)
        return sendBlob (copyBlob (controllerPage), "text/html; charset=utf-8");

    if (isGet && ((isIndex && role == roleBand) || path == "/m"))
        return sendBlob (copyBlob (bandPage), "text/html; charset=utf-8");

    if (isGet && (path == "/icon.png" || path == "/apple-touch-icon.png"))
        return sendBlob (copyBlob (icon), "image/png");

    if (isGet && path == "/manifest.json")
    {
        sendText (connection, 200, "OK", "application/manifest+json", manifestText());
        return;
    }

    if (! isApiPath (path))
    {
        sendText (connection, 404, "Not Found", "text/plain", "nao encontrado");
        return;
    }

    if (crossSite)
    {
        sendText (connection, 403, "Forbidden", "application/json", crossSiteRefusal);
        return;
    }

    if (! passesAccessCheck (connection, request, role))
        return;

    if (isGet && path == "/events")
        serveEvents (connection, request, role);
    else if (isGet && path == "/state")
        serveState (connection, role);
    else if (isGet && path == "/ping")
        servePing (connection, role);
    else if (request.method == "POST" && path == "/cmd")
        serveCommand (connection, request, role);
    else
        sendText (connection, 405, "Method Not Allowed", "text/plain", "metodo nao permitido");
}

} // namespace tra
