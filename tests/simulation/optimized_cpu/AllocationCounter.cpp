/*
 * Replaces the global allocation operators so that each new, plain, array, aligned or
 * non-throwing, passes through one of two helpers that add one to a per-thread count before asking
 * the C library for memory. AllocationsOnThisThread reads that count, and a test takes the
 * difference of two readings. Since both helpers get memory that std::free accepts, the delete
 * forms need no matching pairs of their own. Direct calls to malloc are not counted.
 */
#include "simulation/optimized_cpu/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace allocation_counter_detail {

// Set by a constant, so a thread's first use runs no initialiser that could itself allocate. The
// count only grows and deletes never lower it, so compare two readings instead of reading it as
// live memory.
thread_local std::size_t t_allocations = 0;

void* Allocate(std::size_t size)
{
    // Counted before the request, so an attempt that fails and throws is counted too.
    ++t_allocations;
    // A request for zero bytes asks for one, since malloc(0) may return null and operator new must
    // not.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    ++t_allocations;
    const std::size_t align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment, which aligned_alloc may require. With alignment
    // 16, 20 bytes give 35 / 16 * 16 = 32, and zero bytes count as one and give 16.
    const std::size_t rounded = ((size == 0 ? 1 : size) + align - 1) / align * align;
    if (void* memory = std::aligned_alloc(align, rounded)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace allocation_counter_detail

std::size_t optimized_cpu_test::AllocationsOnThisThread()
{
    return allocation_counter_detail::t_allocations;
}

// ThreadSanitizer's runtime defines the global allocation functions itself
// and does not let a program replace them; its build runs only the thread
// tests, so there the counter stays at zero.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUENWICK_ALLOCATION_COUNTER_REPLACES_NEW 0
#endif
#endif
#ifndef QUENWICK_ALLOCATION_COUNTER_REPLACES_NEW
#define QUENWICK_ALLOCATION_COUNTER_REPLACES_NEW 1
#endif

#if QUENWICK_ALLOCATION_COUNTER_REPLACES_NEW
void* operator new(std::size_t size)
{
    return allocation_counter_detail::Allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocation_counter_detail::Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocation_counter_detail::AllocateAligned(size, alignment);
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocation_counter_detail::AllocateAligned(size, alignment);
}

void operator delete(void* memory) noexcept
{
    // Memory from malloc and from aligned_alloc alike goes back through free, so the sized and
    // aligned forms below can ignore their extra arguments.
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

// The non-throwing forms too, or a sanitizer's own would pair with ours.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The helper reports failure by throwing, and this form is noexcept, so the exception must
    // become a null pointer here or the program would terminate.
    try {
        return allocation_counter_detail::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocation_counter_detail::Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return allocation_counter_detail::AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    try {
        return allocation_counter_detail::AllocateAligned(size, alignment);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(memory);
}

#endif
