#pragma once

// Pending, current and retired slots through which immutable reference-counted snapshots (kits,
// loops) reach the audio thread. The setter swaps into the pending slot under a spin lock; the
// audio thread only try-locks, takes a pending object over while the retired slot is empty and
// never drops a last reference; the message thread empties the retired slot and frees it there.
// Includes: juce_core. Threads: setPending and freeRetired on the message thread (or any thread
// but the audio thread), takeOver and current on the audio thread.

#include <juce_core/juce_core.h>

namespace groovana
{

template <typename Object>
class HandOverSlots
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Object>;

    HandOverSlots() = default;

    /** Publishes an object; an older pending one that the audio thread never took is released
        here, on the caller's thread. */
    void setPending (Ptr object)
    {
        Ptr replaced;

        {
            const juce::SpinLock::ScopedLockType sl (lock);
            replaced = std::move (pending);
            pending = std::move (object);
        }
    }

    /** Audio thread: moves pending → current → retired when the lock is free, something is pending
        and the retired slot is empty. Only pointers move: no reference is dropped. */
    bool takeOverRealTime() noexcept
    {
        const juce::SpinLock::ScopedTryLockType sl (lock);

        if (! sl.isLocked() || pending == nullptr || retired != nullptr)
            return false;

        retired = std::move (current);
        current = std::move (pending);
        return true;
    }

    /** Audio thread: the object in use (no reference taken). */
    Object* currentRealTime() const noexcept { return current.get(); }

    /** Message thread: releases the retired object outside the lock. */
    void freeRetired()
    {
        Ptr old;

        {
            const juce::SpinLock::ScopedLockType sl (lock);
            old = std::move (retired);
        }
    }

    /** True while a retired object waits to be freed (for the owner's checks and tests). */
    bool hasRetired() const
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return retired != nullptr;
    }

    bool hasPending() const
    {
        const juce::SpinLock::ScopedLockType sl (lock);
        return pending != nullptr;
    }

private:
    juce::SpinLock lock;
    Ptr pending, current, retired;

    JUCE_DECLARE_NON_COPYABLE (HandOverSlots)
};

} // namespace groovana
