#pragma once

#include "effects/framework/SampleRing.h"
#include "effects/framework/X86Conversions.h"

#include <cstdint>

// A read of a delay line between two samples: the sample `delay` behind the write index (whole
// part), the one before it, and the fraction between them. The models keep the three in their
// running state and interpolate at the next sample, so they read once a sample.
struct FractionalTap
{
    float newer = 0.0f;
    float older = 0.0f;
    float fraction = 0.0f;

    // [audio] The interpolated sample.
    float value() const noexcept { return newer + (older - newer) * fraction; }

    // [audio] A delay below 0 reads at the write index; the whole part is truncated, as the
    // models' converters do.
    static FractionalTap read (const SampleRing& ring, std::uint32_t writeIndex, float delay) noexcept
    {
        const std::int32_t whole = truncateToInt32 (delay);
        const auto back = static_cast<std::uint32_t> (whole > 0 ? whole : 0);
        return FractionalTap{ring.read (writeIndex - back), ring.read (writeIndex - back - 1u),
                             delay - static_cast<float> (back)};
    }
};
