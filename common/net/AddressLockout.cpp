/*
 * Counts failed attempts per address and blocks an address that reaches the limit within one
 * window. recordAttempt creates and updates entries, isBlocked drops those whose block has ended,
 * and evict trims the table after an insertion. One mutex guards both the table and the rule.
 */
#include "common/net/AddressLockout.h"

namespace common
{

AddressLockout::AddressLockout (std::function<juce::int64()> clockToUse) :
    clock (std::move (clockToUse))
{
}

void AddressLockout::setRule (const Rule& newRule)
{
    std::lock_guard<std::mutex> lock (mutex);
    rule = newRule;
}

bool AddressLockout::isBlocked (const juce::String& address)
{
    // The clock is read before locking, so the owner's function never runs under the mutex.
    const auto now = clock();
    std::lock_guard<std::mutex> lock (mutex);
    const auto it = entries.find (address);

    if (it == entries.end())
        return false;

    if (now < it->second.blockedUntil)
        return true;

    // Zero marks an address still collecting failures; erasing it here would reset its count at
    // each check.
    if (it->second.blockedUntil != 0)
        entries.erase (it);

    return false;
}

void AddressLockout::recordAttempt (const juce::String& address, bool success)
{
    const auto now = clock();
    std::lock_guard<std::mutex> lock (mutex);

    if (success)
    {
        entries.erase (address);
        return;
    }

    auto& entry = entries[address];

    // A failure exactly windowMs after the first still belongs to the old window.
    if (entry.count == 0 || now - entry.windowStart > rule.windowMs)
    {
        entry.windowStart = now;
        entry.count = 0;
    }

    // With the default rule the eighth failure blocks for 300000 ms, and a further one during the
    // block extends it.
    if (++entry.count >= rule.failureLimit)
        entry.blockedUntil = now + rule.blockTimeMs;

    if (entries.size() > rule.entryLimit)
        evict (now, address);
}

void AddressLockout::evict (juce::int64 now, const juce::String& keep)
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (it->second.blockedUntil != 0 && now >= it->second.blockedUntil)
            it = entries.erase (it);
        else
            ++it;
    }

    if (entries.size() <= rule.entryLimit)
        return;

    auto oldest = entries.end();

    // The address just recorded is passed over, or its new failure would be forgotten at once.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->first != keep && now >= it->second.blockedUntil && (oldest == entries.end() || it->second.windowStart < oldest->second.windowStart))
            oldest = it;

    if (oldest != entries.end())
        entries.erase (oldest);
}

int AddressLockout::countBlocked()
{
    const auto now = clock();
    std::lock_guard<std::mutex> lock (mutex);
    int count = 0;

    for (auto& [address, entry] : entries)
        if (now < entry.blockedUntil)
            ++count;

    return count;
}

int AddressLockout::size()
{
    std::lock_guard<std::mutex> lock (mutex);
    return (int) entries.size();
}

void AddressLockout::clear()
{
    std::lock_guard<std::mutex> lock (mutex);
    entries.clear();
}

} // namespace common
