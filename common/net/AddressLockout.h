// The lock-out of client addresses that guess access codes, shared by both phone servers:
// wrong codes are counted per address within a window, and the limit's worth of them blocks the
// address for a while. The table holds a bounded number of addresses; when full, blocks that
// ran out go first, then the address whose count started longest ago, but never one that is
// blocked (forgetting it would let it guess again). Times are epoch milliseconds from a clock
// the owner gives (tests move it). Safe from any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <mutex>

namespace common
{

class AddressLockout
{
public:
    struct Entry
    {
        int count = 0;                ///< wrong codes in the current window
        juce::int64 windowStart = 0;  ///< when the window's first wrong code came
        juce::int64 blockedUntil = 0; ///< end of the block; 0 = never blocked
    };

    struct Rule
    {
        int failureLimit = 8;
        int blockTimeMs = 300000;
        juce::int64 windowMs = 600000;
        size_t entryLimit = 256;
    };

    explicit AddressLockout (std::function<juce::int64()> clock);

    void setRule (const Rule& newRule);

    /** True while the address is blocked; a block that ran out is erased (the address starts
        afresh). */
    bool isBlocked (const juce::String& address);

    /** A right code erases the address's count; a wrong one adds to it and may block. */
    void recordAttempt (const juce::String& address, bool success);

    int countBlocked();
    int size();
    void clear();

private:
    void evict (juce::int64 now, const juce::String& keep); // under mutex

    std::function<juce::int64()> clock;
    std::mutex mutex;
    std::map<juce::String, Entry> entries;
    Rule rule;

    JUCE_DECLARE_NON_COPYABLE (AddressLockout)
};

} // namespace common
