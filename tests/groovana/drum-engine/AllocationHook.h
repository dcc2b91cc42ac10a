// Counts heap allocations and frees made by the calling thread while a scope is open: the test
// executable replaces malloc, calloc, realloc and free and forwards them to the C library.
// Under a sanitizer, which brings its own allocator, the hook steps aside and counts nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define GROOVANA_ALLOCATION_HOOK 0
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
        #define GROOVANA_ALLOCATION_HOOK 0
    #endif
#endif

#ifndef GROOVANA_ALLOCATION_HOOK
    #define GROOVANA_ALLOCATION_HOOK 1
#endif

/** Skips the calling test when allocations cannot be counted in this build. */
#define GROOVANA_NEEDS_ALLOCATION_HOOK() \
    if (! GROOVANA_ALLOCATION_HOOK)      \
    GTEST_SKIP() << "a sanitizer owns the allocator in this build"

namespace groovana::test
{

struct AllocationCounts
{
    long allocations = 0;
    long frees = 0;
};

/** Counting is on for the calling thread while an instance lives. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    AllocationCounts counts() const;
};

} // namespace groovana::test
