#pragma once

#include <cstdint>
#include <cstring>

// The float-to-integer conversions and wrapping sums of the block routines, written out so that the
// results are those of the SSE conversion instructions on every compiler and no cast is undefined:
// NaN and every value outside the int32 range give INT32_MIN (0x80000000), the "integer indefinite"
// value; phase accumulators add through uint32_t and wrap.

// Truncation toward zero (cvttss2si).
inline std::int32_t truncateToInt32 (float x) noexcept
{
    // 2^31 is the first float above the range; -2^31 itself converts exactly.
    if (x >= -2147483648.0f && x < 2147483648.0f)
        return static_cast<std::int32_t> (x);
    return INT32_MIN;
}

// Rounding to nearest, ties to even (cvtss2si under the default rounding mode).
inline std::int32_t roundToInt32 (float x) noexcept
{
    if (! (x >= -2147483648.5f && x < 2147483647.5f))
        return INT32_MIN;
    const float t = static_cast<float> (static_cast<std::int32_t> (x)); // exact: |x| < 2^31
    float r = t;
    const float diff = x - t;
    if (diff > 0.5f || (diff == 0.5f && (static_cast<std::int32_t> (t) & 1) != 0))
        r = t + 1.0f;
    else if (diff < -0.5f || (diff == -0.5f && (static_cast<std::int32_t> (t) & 1) != 0))
        r = t - 1.0f;
    return r >= 2147483648.0f ? INT32_MIN : static_cast<std::int32_t> (r);
}

// a + b with 32-bit wrap-around.
inline std::int32_t wrappingAdd (std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (a) + static_cast<std::uint32_t> (b));
}

// a - b with 32-bit wrap-around.
inline std::int32_t wrappingSub (std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<std::int32_t> (static_cast<std::uint32_t> (a) - static_cast<std::uint32_t> (b));
}

// |phase| x 2^-31 of a phase read as signed: 0 at phase 0, 1 at INT32_MIN (whose magnitude the
// int32 cannot hold, so it is taken through the float).
inline float phaseMagnitude (std::int32_t phase) noexcept
{
    const float f = static_cast<float> (phase) * 4.656612873077393e-10f;
    return f < 0.0f ? -f : f;
}
