// ReleasePool: keeps every snapshot that the engine publishes to the audio thread until the
// audio thread can no longer hold it, so that the last reference is always dropped here, on the
// message thread, and the audio thread never frees memory.
//
// A snapshot that has left its atomic slot can no longer be picked up by the audio thread, so
// once the pool holds its only reference it is safe to free.
//
// Includes: juce_events. Threads: message thread only.
#pragma once

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tra
{

class ReleasePool : private juce::Timer
{
public:
    static constexpr int sweepIntervalMs = 1000;

    ReleasePool() = default;
    ~ReleasePool() override { stopTimer(); }

    /** Keeps a reference to a snapshot that the audio thread may read. */
    template <typename Type>
    void add (const std::shared_ptr<Type>& snapshot)
    {
        sweep();

        if (snapshot != nullptr)
            items.push_back (std::static_pointer_cast<const void> (std::shared_ptr<const Type> (snapshot)));

        if (! items.empty() && ! isTimerRunning())
            startTimer (sweepIntervalMs);
    }

    /** Frees every snapshot nobody else holds any more. */
    void sweep()
    {
        items.erase (std::remove_if (items.begin(), items.end(), [] (const std::shared_ptr<const void>& item)
                                     { return item.use_count() <= 1; }),
                     items.end());
    }

    /** Drops every reference (only once the audio thread can no longer run). */
    void clear() { items.clear(); }

    size_t size() const noexcept { return items.size(); }

private:
    void timerCallback() override
    {
        sweep();

        if (items.empty())
            stopTimer();
    }

    std::vector<std::shared_ptr<const void>> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleasePool)
};

} // namespace tra
