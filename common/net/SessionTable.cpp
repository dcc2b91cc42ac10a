/*
 * Keeps a role bitmask and an expiry time per token in one map. Granting either widens a live
 * entry or makes a new one, and checking only reads. Both take the time before they lock the mutex
 * that guards the map. Expired entries stay until a new token is made, but count for nothing
 * meanwhile.
 */
#include "common/net/SessionTable.h"
#include "common/net/NetPlatform.h"

namespace common
{

SessionTable::SessionTable (std::function<juce::int64()> clockToUse) :
    clock (std::move (clockToUse))
{
}

bool SessionTable::holds (const juce::String& token, int role)
{
    if (token.isEmpty())
        return false;

    const auto now = clock();
    std::lock_guard<std::mutex> lock (mutex);
    const auto it = sessions.find (token);
    // Role 3 tests bit 1 << 3 = 8; a session expiring exactly now is already over.
    return it != sessions.end() && now < it->second.expires && (it->second.roles & (1 << role)) != 0;
}

juce::String SessionTable::grant (const juce::String& token, int role)
{
    const auto now = clock();
    std::lock_guard<std::mutex> lock (mutex);

    if (const auto it = sessions.find (token); token.isNotEmpty() && it != sessions.end() && now < it->second.expires)
    {
        // The expiry is left alone, so a further role does not prolong the session.
        it->second.roles |= 1 << role;
        return token;
    }

    unsigned char bytes[tokenBytes];

    if (! net::secureRandomBytes (bytes, sizeof (bytes)))
        return {};

    const auto fresh = juce::String::toHexString (bytes, (int) sizeof (bytes), 0);

    // Expired entries go first, so an unexpired one is evicted only when 256 remain.
    for (auto it = sessions.begin(); it != sessions.end();)
        it = now < it->second.expires ? std::next (it) : sessions.erase (it);

    if (sessions.size() >= sessionLimit)
    {
        auto oldest = sessions.begin();

        for (auto it = sessions.begin(); it != sessions.end(); ++it)
            if (it->second.expires < oldest->second.expires)
                oldest = it;

        sessions.erase (oldest);
    }

    sessions[fresh] = { 1 << role, now + lifetimeMs };
    return fresh;
}

void SessionTable::clear()
{
    std::lock_guard<std::mutex> lock (mutex);
    sessions.clear();
}

} // namespace common
