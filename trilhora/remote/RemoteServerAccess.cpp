// Access codes, roles, lock-out of guessing addresses, kicked devices, producers and the
// registry of connected phones.
#include "trilhora/remote/RemoteServer.h"

namespace tra
{

void RemoteServer::setAdminCode (const juce::String& code)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    adminCode = code;
}

void RemoteServer::setBandCode (const juce::String& code)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    bandCode = code;
}

int RemoteServer::roleForRequest (const Request& request)
{
    const auto k = request.getParam ("k");

    if (k.isEmpty())
        return roleNone;

    std::lock_guard<std::mutex> lock (stateMutex);

    if (adminCode.isNotEmpty() && k == adminCode)
        return roleAdmin;

    if (bandCode.isNotEmpty() && k == bandCode)
        return roleBand;

    return roleNone;
}

int RemoteServer::admissionRank (const Request& request)
{
    // The administrator's phone gets in over the band's, and either over a stranger.
    const auto role = roleForRequest (request);
    return role == roleAdmin ? 2 : role == roleBand ? 1
                                                    : 0;
}

bool RemoteServer::isPaired (const Request& request, int role)
{
    return role != roleNone && hasSession (request, role);
}

bool RemoteServer::passesAccessCheck (Connection& connection, const Request& request, int role)
{
    const auto& address = connection.address;

    // A phone paired with this code is not held back by the lock-out of its address, which
    // another site's page can trip from the same browser with guesses that carry no session;
    // nor does it lift the lock-out for those guesses.
    const bool paired = isPaired (request, role);

    if (! paired && isBlocked (address))
    {
        sendText (connection, 429, "Too Many Requests", "application/json", R"({"error":"muitas tentativas"})");
        return false;
    }

    if (role == roleNone)
    {
        recordAttempt (address, false);
        sendText (connection, 403, "Forbidden", "application/json", R"({"error":"codigo de acesso invalido"})");
        return false;
    }

    // Only the administrator's code clears the address's wrong guesses: the band code is known
    // to every musician, and must not reopen the guessing of the administrator's.
    if (! paired && role == roleAdmin)
        recordAttempt (address, true);

    if (role != roleAdmin && isKicked (cleanParam (request.getParam ("d"), 64)))
    {
        sendText (connection, 410, "Gone", "application/json", R"({"error":"desconectado pelo administrador"})");
        return false;
    }

    if (! paired)
        grantSession (connection, request, role);

    return true;
}

//==============================================================================
bool RemoteServer::isBlocked (const juce::String& address)
{
    return lockout.isBlocked (address);
}

void RemoteServer::recordAttempt (const juce::String& address, bool success)
{
    lockout.recordAttempt (address, success);
}

int RemoteServer::countBlockedDevices()
{
    return lockout.countBlocked();
}

void RemoteServer::clearBlocks()
{
    lockout.clear();
}

void RemoteServer::useTestLockout()
{
    common::AddressLockout::Rule rule;
    rule.failureLimit = 3;
    rule.blockTimeMs = 60000;
    lockout.setRule (rule);
}

//==============================================================================
void RemoteServer::kickDevice (const juce::String& deviceId, const juce::String& name)
{
    if (deviceId.isEmpty())
        return;

    {
        std::lock_guard<std::mutex> lock (stateMutex);
        kicked[deviceId] = name;

        if (kicked.size() > kickedLimit)
            kicked.erase (kicked.begin());

        for (auto it = clients.begin(); it != clients.end();)
        {
            if (it->second.deviceId == deviceId && it->second.role == roleBand)
                it = clients.erase (it);
            else
                ++it;
        }
    }

    streamsCondition.notify_all();
}

void RemoteServer::allowDevice (const juce::String& deviceId)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    kicked.erase (deviceId);
}

std::map<juce::String, juce::String> RemoteServer::getKickedDevices()
{
    std::lock_guard<std::mutex> lock (stateMutex);
    return kicked;
}

bool RemoteServer::isKicked (const juce::String& deviceId)
{
    if (deviceId.isEmpty())
        return false;

    std::lock_guard<std::mutex> lock (stateMutex);
    return kicked.count (deviceId) > 0;
}

void RemoteServer::setProducers (const juce::StringArray& deviceIds)
{
    {
        std::lock_guard<std::mutex> lock (stateMutex);
        producers.clear();

        for (auto& id : deviceIds)
            if (id.isNotEmpty())
                producers.insert (id);

        ++producersVersion;
    }

    streamsCondition.notify_all();
}

bool RemoteServer::isProducer (const juce::String& deviceId)
{
    std::lock_guard<std::mutex> lock (stateMutex);
    return isProducerLocked (deviceId);
}

bool RemoteServer::isProducerLocked (const juce::String& deviceId) const
{
    return deviceId.isNotEmpty() && producers.count (deviceId) > 0;
}

std::vector<RemoteServer::ClientInfo> RemoteServer::getClients()
{
    std::lock_guard<std::mutex> lock (stateMutex);
    std::vector<ClientInfo> result;
    result.reserve (clients.size());

    for (auto& [id, info] : clients)
    {
        result.push_back (info);
        result.back().producer = info.role == roleBand && isProducerLocked (info.deviceId);
    }

    return result;
}

} // namespace tra
