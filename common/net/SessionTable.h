// The sessions of the phone remotes. A phone that gives a right code gets a random token in a
// cookie that its browser sends with the phone pages' own requests and never with another site's
// (SameSite=Strict). A request that carries a session holding the role its code gives comes from
// a paired phone: another site's page can make that phone's browser send guessed codes, which
// carry no session and lock the address out, but the paired phone is not held back by that.
// Tokens come from the system's secure random source; a session lives a fixed time and the table
// keeps a bounded number of them (the oldest go first). Times are epoch ms from the owner's
// clock. Nothing here writes a token anywhere. Safe from any thread.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <mutex>

namespace common
{

class SessionTable
{
public:
    static constexpr juce::int64 lifetimeMs = 12 * 3600 * 1000; ///< a day of rehearsal and show
    static constexpr size_t sessionLimit = 256;
    static constexpr int tokenBytes = 16;

    explicit SessionTable (std::function<juce::int64()> clock);

    /** True when the token names a live session that holds the role (1 to 30). */
    bool holds (const juce::String& token, int role);

    /** Adds the role to the token's live session and returns the token; for any other token a
        new session holding the role, whose token is returned (empty when the random source
        fails: no session then). */
    juce::String grant (const juce::String& token, int role);

    void clear();

private:
    struct Session
    {
        int roles = 0; ///< one bit per role
        juce::int64 expires = 0;
    };

    std::function<juce::int64()> clock;
    std::mutex mutex;
    std::map<juce::String, Session> sessions;

    JUCE_DECLARE_NON_COPYABLE (SessionTable)
};

} // namespace common
