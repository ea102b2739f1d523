#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

namespace kelpie
{
// Zeroed arrays aligned to 16 bytes, the alignment the four-wide sample loops assume. Sizes are
// rounded up to whole 16-byte units, as aligned_alloc requires.
template <typename T>
T* allocAligned16 (size_t count)
{
    const size_t bytes = ((count * sizeof (T) + 15) / 16) * 16;
    void* p = std::aligned_alloc (16, bytes == 0 ? 16 : bytes);
    if (p == nullptr)
        throw std::bad_alloc();
    std::memset (p, 0, bytes == 0 ? 16 : bytes);
    return static_cast<T*> (p);
}

inline void freeAligned (void* p) noexcept
{
    std::free (p);
}
} // namespace kelpie
