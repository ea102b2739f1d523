#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Single-producer single-consumer indices shared by the PCM and DSD rings. Each side publishes its
// index with release after its samples are copied and reads the other side's with acquire, so the
// reader never sees an index before the samples it covers. A ring of N slots carries N - 2 frames.
class RingIndices
{
public:
    explicit RingIndices (uint32_t size) noexcept : mask (size - 1) {}

    void clear() noexcept
    {
        readIndex.store (0, std::memory_order_release);
        writeIndex.store (1, std::memory_order_release);
    }
    // Discards everything unread; only while the producer is held off.
    void flush() noexcept { readIndex.store ((writeIndex.load (std::memory_order_acquire) - 1) & mask, std::memory_order_release); }

    uint32_t readable() const noexcept
    {
        return (writeIndex.load (std::memory_order_acquire) - readIndex.load (std::memory_order_acquire) - 1) & mask;
    }
    uint32_t freeSpace() const noexcept
    {
        return (readIndex.load (std::memory_order_acquire) - writeIndex.load (std::memory_order_acquire) - 1) & mask;
    }

    template <typename T>
    uint32_t write (T* const* ring, const T* const* src, uint32_t channels, uint32_t count) noexcept
    {
        uint32_t written = 0;
        while (written < count)
        {
            const uint32_t w = writeIndex.load (std::memory_order_relaxed);
            const uint32_t room = (readIndex.load (std::memory_order_acquire) - w - 1) & mask;
            if (room == 0)
                break;
            const uint32_t n = std::min (count - written, room);
            for (uint32_t c = 0; c < channels; ++c)
                copyIn (ring[c], w, src[c] != nullptr ? src[c] + written : nullptr, n);
            writeIndex.store ((w + n) & mask, std::memory_order_release);
            written += n;
        }
        return written;
    }

    // Returns the samples taken; the caller fills the rest of the block with its silence.
    template <typename T>
    uint32_t read (T* const* ring, T* const* dst, uint32_t channels, uint32_t count) noexcept
    {
        uint32_t taken = 0;
        while (taken < count)
        {
            const uint32_t r = readIndex.load (std::memory_order_relaxed);
            const uint32_t avail = (writeIndex.load (std::memory_order_acquire) - r - 1) & mask;
            if (avail == 0)
                break;
            const uint32_t n = std::min (count - taken, avail);
            for (uint32_t c = 0; c < channels; ++c)
                if (dst[c] != nullptr)
                    copyOut (ring[c], (r + 1) & mask, dst[c] + taken, n);
            readIndex.store ((r + n) & mask, std::memory_order_release);
            taken += n;
        }
        return taken;
    }

private:
    template <typename T>
    void copyIn (T* ring, uint32_t at, const T* src, uint32_t n) const noexcept
    {
        const uint32_t first = std::min (n, mask + 1 - at);
        if (src == nullptr)
        {
            // A missing channel is written as silence: 0.0 for PCM, the idle byte for DSD.
            const int fill = std::is_same_v<T, uint8_t> ? 0x96 : 0;
            std::memset (ring + at, fill, first * sizeof (T));
            std::memset (ring, fill, (n - first) * sizeof (T));
            return;
        }
        std::memcpy (ring + at, src, first * sizeof (T));
        std::memcpy (ring, src + first, (n - first) * sizeof (T));
    }
    template <typename T>
    void copyOut (const T* ring, uint32_t at, T* dst, uint32_t n) const noexcept
    {
        const uint32_t first = std::min (n, mask + 1 - at);
        std::memcpy (dst, ring + at, first * sizeof (T));
        std::memcpy (dst + first, ring, (n - first) * sizeof (T));
    }

    const uint32_t mask;
    std::atomic<uint32_t> readIndex { 0 };
    std::atomic<uint32_t> writeIndex { 1 };
};
