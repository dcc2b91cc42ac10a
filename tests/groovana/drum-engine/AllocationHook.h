// Counts heap allocations and frees made by the calling thread while a scope is open: the test
// executable replaces malloc, calloc, realloc and free and forwards them to the C library.
#pragma once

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
