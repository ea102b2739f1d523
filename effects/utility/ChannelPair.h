#pragma once

#include <cstdint>
#include <cstring>

// Whether two channels can run side by side in one loop: the recursions of a channel are a chain of
// latencies, and two chains in one loop overlap where one after the other would wait. That keeps
// every sample only while writing one channel's output never changes the other's input.
inline bool channelsRunSideBySide (const float* in0, const float* in1, const float* out0, const float* out1,
                                   int frames) noexcept
{
    if (in0 == nullptr || in1 == nullptr || out0 == nullptr || out1 == nullptr)
        return false;
    const auto overlaps = [frames] (const float* a, const float* b)
    {
        const auto x = reinterpret_cast<std::uintptr_t> (a);
        const auto y = reinterpret_cast<std::uintptr_t> (b);
        const auto bytes = static_cast<std::uintptr_t> (frames) * sizeof (float);
        return x < y + bytes && y < x + bytes;
    };
    return ! overlaps (out0, in1) && ! overlaps (out1, in0) && ! overlaps (out0, out1);
}

// Whether every sample of a block is one the input flush replaces by +0 (|x| below 2^-31).
inline bool flushesToZero (const float* x, int frames) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < frames; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x[i], sizeof bits);
        any |= (bits & 0x7FFFFFFFu) >= 0x30000000u ? 1u : 0u;
    }
    return any == 0;
}
