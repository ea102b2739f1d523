#pragma once

// What the GUI benchmarks share: an allocation counter over the global operator new, and Xlib
// errors let pass as the program does (a server without window manager refuses some requests).
// Include it in exactly one source of a benchmark program: it replaces operator new and delete.

#include "bench/common/gui/GuiBenchXErrors.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace guibench
{
inline std::atomic<bool> counting { false };
inline std::atomic<long> allocations { 0 };
} // namespace guibench

// Kept out of line: inlined where a container frees, the compiler sees free() given what operator
// new returned and warns of a mismatched pair, which this replacement pair is not.
__attribute__ ((noinline)) void* operator new (std::size_t size)
{
    if (guibench::counting.load (std::memory_order_relaxed))
        guibench::allocations.fetch_add (1, std::memory_order_relaxed);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
__attribute__ ((noinline)) void operator delete (void* p) noexcept { std::free (p); }
__attribute__ ((noinline)) void operator delete (void* p, std::size_t) noexcept { std::free (p); }
