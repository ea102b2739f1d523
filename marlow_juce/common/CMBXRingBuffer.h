#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

// A multi-channel ring of samples that carries audio from one producer thread to one consumer
// thread without a lock. The producer alone moves the write position, the consumer alone the read
// position; the fill count is the only field both change. The producer copies the samples in
// before it raises the fill count, the consumer copies them out before it lowers it, so neither
// ever touches frames the other is working on. Storage is allocated once, in the constructor.
template <typename T>
class CMBXRingBuffer
{
    static_assert (std::is_trivially_copyable_v<T>);

public:
    // A capacity or channel count below 1 gives an empty ring that takes nothing.
    CMBXRingBuffer (int numChannels, int capacityFrames)
        : channelCount (std::max (0, numChannels)), capacity (numChannels > 0 ? std::max (0, capacityFrames) : 0)
    {
        storage.resize (static_cast<size_t> (channelCount) * static_cast<size_t> (capacity));
        channels.resize (static_cast<size_t> (channelCount));
        for (int c = 0; c < channelCount; ++c)
            channels[static_cast<size_t> (c)] = storage.data() + static_cast<size_t> (c) * static_cast<size_t> (capacity);
    }

    CMBXRingBuffer (const CMBXRingBuffer&) = delete;
    CMBXRingBuffer& operator= (const CMBXRingBuffer&) = delete;

    int getNumChannels() const noexcept { return channelCount; }
    int getCapacity() const noexcept { return capacity; }
    // [any] Frames waiting for the consumer.
    int getFillCount() const noexcept { return fill.load (std::memory_order_acquire); }
    // [any] Frames the producer can add now.
    int getFreeSpace() const noexcept { return capacity - getFillCount(); }
    T* getChannel (int c) const noexcept { return c >= 0 && c < channelCount ? channels[static_cast<size_t> (c)] : nullptr; }

    // [producer] Copies up to `frames` frames of every channel in; returns how many fitted. No
    // lock, no allocation: at most two copies per channel, split where the ring wraps.
    int write (const T* const* source, int frames) noexcept
    {
        const int n = std::min (frames, getFreeSpace());
        if (n <= 0)
            return 0;
        const int first = std::min (n, capacity - writePosition);
        for (int c = 0; c < channelCount; ++c)
            if (const T* src = source[c])
            {
                T* ring = channels[static_cast<size_t> (c)];
                copyFrames (ring + writePosition, src, first);
                copyFrames (ring, src + first, n - first);
            }
        writePosition = advance (writePosition, n);
        fill.fetch_add (n, std::memory_order_acq_rel);
        return n;
    }

    // [consumer] Copies up to `frames` of the oldest waiting frames out; returns how many.
    int read (T* const* destination, int frames) noexcept
    {
        const int n = std::min (frames, getFillCount());
        if (n <= 0)
            return 0;
        const int first = std::min (n, capacity - readPosition);
        for (int c = 0; c < channelCount; ++c)
            if (T* dst = destination[c])
            {
                const T* ring = channels[static_cast<size_t> (c)];
                copyFrames (dst, ring + readPosition, first);
                copyFrames (dst + first, ring, n - first);
            }
        readPosition = advance (readPosition, n);
        fill.fetch_sub (n, std::memory_order_acq_rel);
        return n;
    }

    // [consumer] Drops up to `frames` of the oldest waiting frames without copying them.
    void discard (int frames) noexcept
    {
        const int n = std::min (frames, getFillCount());
        if (n <= 0)
            return;
        readPosition = advance (readPosition, n);
        fill.fetch_sub (n, std::memory_order_acq_rel);
    }

    // [producer, while the consumer is held off] Copies up to `frames` of the frames that wait after
    // the `skip` oldest out, taking none; returns how many.
    int peek (T* const* destination, int frames, int skip) const noexcept
    {
        skip = std::max (0, skip);
        const int n = std::min (frames, getFillCount() - skip);
        if (n <= 0)
            return 0;
        const int from = advance (readPosition, skip);
        const int first = std::min (n, capacity - from);
        for (int c = 0; c < channelCount; ++c)
            if (T* dst = destination[c])
            {
                const T* ring = channels[static_cast<size_t> (c)];
                copyFrames (dst, ring + from, first);
                copyFrames (dst + first, ring, n - first);
            }
        return n;
    }

    // [producer, while the consumer is held off] Keeps the `frames` oldest waiting frames and
    // forgets the newer ones, as if they had never been written.
    void keepOldest (int frames) noexcept
    {
        const int drop = getFillCount() - std::max (0, frames);
        if (drop <= 0)
            return;
        writePosition -= drop;
        if (writePosition < 0)
            writePosition += capacity;
        fill.fetch_sub (drop, std::memory_order_acq_rel);
    }

    // [consumer, with the producer idle] Forgets every waiting frame.
    void reset() noexcept
    {
        fill.store (0, std::memory_order_release);
        readPosition = writePosition = 0;
    }

private:
    int advance (int position, int n) const noexcept
    {
        position += n;
        return position >= capacity ? position - capacity : position;
    }

    static void copyFrames (T* dst, const T* src, int n) noexcept
    {
        if (n > 0)
            std::memcpy (dst, src, sizeof (T) * static_cast<size_t> (n));
    }

    const int channelCount;
    const int capacity;
    std::vector<T> storage;
    std::vector<T*> channels;
    int writePosition = 0;   // producer only
    int readPosition = 0;    // consumer only
    std::atomic<int> fill { 0 };
};
