#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// A power-of-two ring of sample frames for the delay lines, owned by the audio thread once built.
// The memory is reserved zeroed in the constructor (message thread) and never cleared in one go on
// the audio thread: forget() empties it in constant time, and reads of positions not written since
// then give 0, as they would from a cleared ring. Positions are written from index 0 upward after a
// forget (the block routines restart their write index there).
class SampleRing
{
public:
    // `frames` a power of two for the masked calls; any size for the calls that take positions.
    SampleRing (std::uint32_t frames, std::uint32_t channels)
        : mask (frames - 1), size (frames), width (channels)
    {
        // calloc: untouched pages of a long line cost no resident memory until written.
        memory = static_cast<float*> (std::calloc (static_cast<std::size_t> (frames) * channels, sizeof (float)));
        if (memory == nullptr)
            throw std::bad_alloc();
    }
    ~SampleRing() { std::free (memory); }
    SampleRing (const SampleRing&) = delete;
    SampleRing& operator= (const SampleRing&) = delete;

    std::uint32_t indexMask() const noexcept { return mask; }
    std::uint32_t frames() const noexcept { return size; }
    std::size_t bytes() const noexcept { return static_cast<std::size_t> (size) * width * sizeof (float); }

    // [audio] Everything written so far reads as 0 from now on.
    void forget() noexcept { filled = 0; }
    // [audio] The eager form of forget(), kept for measurement.
    void clearNow() noexcept
    {
        std::memset (memory, 0, bytes());
        filled = size;
    }

    // [audio] True when every position reads what was last written there (nothing forgotten waits
    // to be written again): a block routine may then read and write the frames directly.
    bool wholeWritten() const noexcept { return filled >= size; }
    float* frameData() noexcept { return memory; }

    // [audio] Channel c of the frame at index & mask.
    float read (std::uint32_t index, std::uint32_t c = 0) const noexcept
    {
        const std::uint32_t p = index & mask;
        return p < filled ? memory[p * width + c] : 0.0f;
    }
    void write (std::uint32_t index, float v, std::uint32_t c = 0) noexcept
    {
        const std::uint32_t p = index & mask;
        memory[p * width + c] = v;
        if (p >= filled)
            markWritten (p);
    }
    void write2 (std::uint32_t index, float a, float b) noexcept
    {
        const std::uint32_t p = index & mask;
        memory[p * width] = a;
        memory[p * width + 1] = b;
        if (p >= filled)
            markWritten (p);
    }

    // [audio] The same at a position already inside the ring (0..frames - 1), for rings whose
    // size is not a power of two.
    float readAt (std::uint32_t p) const noexcept { return p < filled ? memory[p * width] : 0.0f; }
    void writeAt (std::uint32_t p, float v) noexcept
    {
        memory[p * width] = v;
        if (p >= filled)
            markWritten (p);
    }

private:
    void markWritten (std::uint32_t p) noexcept
    {
        // Positions skipped over since the forget still hold old samples: clear them first.
        if (p > filled)
            std::memset (memory + static_cast<std::size_t> (filled) * width, 0,
                         static_cast<std::size_t> (p - filled) * width * sizeof (float));
        filled = p + 1;
    }

    float* memory = nullptr;
    std::uint32_t mask;
    std::uint32_t size;
    std::uint32_t width;
    std::uint32_t filled = 0x7FFFFFFF; // the zeroed memory reads as written
};
