#pragma once

// A fixed-size single-reader FIFO of plain entries, allocated once. Writers on several threads
// are serialised by a short spin lock; a full FIFO drops the entry. The reader side never locks.
// Includes: juce_core. Threads: push from any thread (pushSingleWriter only from the one writer
// that never shares the FIFO, e.g. the audio thread), drain from the one reader.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <utility>

namespace groovana
{

template <typename Entry, int capacity>
class LockedFifo
{
public:
    LockedFifo() = default;

    /** Any thread: false when the FIFO is full (the entry is dropped). */
    bool push (const Entry& entry) noexcept
    {
        const juce::SpinLock::ScopedLockType sl (writerLock);
        return pushSingleWriter (entry);
    }

    /** For a FIFO with exactly one writer: no lock at all. */
    bool pushSingleWriter (const Entry& entry) noexcept
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;

        entries[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = entry;
        return true;
    }

    /** Reader: hands every waiting entry to fn in order, then marks them read. */
    template <typename Fn>
    int drain (Fn&& fn)
    {
        return drainAtMost (capacity, std::forward<Fn> (fn));
    }

    /** Reader: hands at most maxEntries waiting entries to fn in order; the rest stay. */
    template <typename Fn>
    int drainAtMost (int maxEntries, Fn&& fn)
    {
        const auto ready = std::min (fifo.getNumReady(), maxEntries);

        if (ready <= 0)
            return 0;

        const auto scope = fifo.read (ready);

        for (int i = 0; i < scope.blockSize1; ++i)
            fn (entries[(size_t) (scope.startIndex1 + i)]);

        for (int i = 0; i < scope.blockSize2; ++i)
            fn (entries[(size_t) (scope.startIndex2 + i)]);

        return scope.blockSize1 + scope.blockSize2;
    }

    int getNumReady() const noexcept { return fifo.getNumReady(); }

    /** Entries the FIFO can hold at once (one slot stays free). */
    static constexpr int usableSize() noexcept { return capacity - 1; }

private:
    juce::AbstractFifo fifo { capacity };
    std::array<Entry, (size_t) capacity> entries {};
    juce::SpinLock writerLock;

    JUCE_DECLARE_NON_COPYABLE (LockedFifo)
};

} // namespace groovana
