/*
 * Replacement allocator functions bump thread-local counters and pass each call on to glibc's own
 * entry points. Opening a scope zeroes the counters and raises the flag; closing it lowers the
 * flag. Scopes on one thread must not nest, since an inner one would reset the outer one's totals
 * and end its counting.
 */
#include "AllocationHook.h"

#include <cstddef>

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;
thread_local long frees = 0;
} // namespace

#if GROOVANA_ALLOCATION_HOOK
extern "C"
{
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void __libc_free (void*);
}

extern "C"
{
    void* malloc (size_t size)
    {
        if (counting)
            ++allocations;

        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        if (counting)
            ++allocations;

        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        // A realloc counts as one allocation and no free, even when the block moves.
        if (counting)
            ++allocations;

        return __libc_realloc (pointer, size);
    }

    void free (void* pointer)
    {
        // Freeing a null pointer does nothing, so it is not counted.
        if (counting && pointer != nullptr)
            ++frees;

        __libc_free (pointer);
    }
}
#endif

namespace groovana::test
{

ScopedAllocationCounter::ScopedAllocationCounter()
{
    allocations = 0;
    frees = 0;
    counting = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    counting = false;
}

AllocationCounts ScopedAllocationCounter::counts() const
{
    return { allocations, frees };
}

} // namespace groovana::test
