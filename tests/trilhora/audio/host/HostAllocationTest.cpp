// The live path allocates nothing once prepared: every allocation made on this thread while
// counting is on is counted (replacing the global allocation functions of this test program).
#include "trilhora/audio/GroovanaHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

TEST (GroovanaHostRealtime, ProcessBlockAllocatesNothing)
{
    using tra::GroovanaHost;
    constexpr double rate = 48000.0;
    constexpr int block = 512;

    GroovanaHost host;
    juce::String error;
    ASSERT_TRUE (host.load (TRA_FIXTURE_GROOVANA, rate, block, error, false)) << error;

    // A long part: the lookup is a binary search, and no event falls into the measured blocks.
    auto events = std::make_shared<std::vector<tra::drums::Event>>();
    for (int i = 0; i < 10000; ++i)
        events->push_back ({ 100.0 + i * 0.25, { { 0x99, 36, 100 } }, 3 });
    host.setPattern (events);

    std::vector<float> left (4096), right (4096);
    GroovanaHost::Transport t;
    t.playing = true;

    // The counter sees this program's allocations.
    counting = true;
    auto probe = std::make_unique<int> (1);
    counting = false;
    ASSERT_EQ (allocations, 1);
    allocations = 0;

    // Warm up, then count over blocks of the prepared size and larger ones done in chunks.
    host.processBlock (left.data(), right.data(), block, t);

    counting = true;
    for (int i = 0; i < 50; ++i)
    {
        t.timeSeconds = 1.0 + i * 4096 / rate;
        host.processBlock (left.data(), right.data(), i % 2 == 0 ? block : 4096, t);
    }
    counting = false;

    EXPECT_EQ (allocations, 0);
}
