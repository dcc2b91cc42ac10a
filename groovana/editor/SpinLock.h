/*
    A scoped spin lock over an atomic flag, for the few shared instances the editor hands out
    (look and feel, web service) from any thread without a mutex of static storage.

    Includes: the standard library only. Threads: any.
*/
#pragma once

#include <atomic>
#include <thread>

namespace groovana
{

struct ScopedSpinLock
{
    explicit ScopedSpinLock (std::atomic<int>& flagToHold) :
        flag (flagToHold)
    {
        for (int tries = 0;; ++tries)
        {
            int expected = 0;

            if (flag.compare_exchange_weak (expected, 1, std::memory_order_acquire))
                return;

            if (tries >= 20)
                std::this_thread::yield();
        }
    }

    ~ScopedSpinLock() { flag.store (0, std::memory_order_release); }

    std::atomic<int>& flag;
};

} // namespace groovana
