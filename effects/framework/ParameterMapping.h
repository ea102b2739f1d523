#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <xmmintrin.h>

// Conversions between the three forms of a parameter value (display units, 0..1, step number),
// tapers, the coefficient writers of the setters, bounded text copies, and the two per-sample rules
// that keep block routines out of the denormal range. Pure functions; no JUCE.

// (value - min) / (max - min), no clamping.
inline double normalizeInRange (float value, float min, float max) noexcept
{
    return (static_cast<double> (value) - min) / (static_cast<double> (max) - min);
}

// min + (max - min) * t, no clamping.
inline double denormalizeInRange (float t, float min, float max) noexcept
{
    return static_cast<double> (min) + (static_cast<double> (max) - min) * t;
}

// Step of a stepped parameter from 0..1: i = n·t − 1/(2n) in single precision, truncated toward zero,
// clamped to 0..n − 1, plus offset. Inverse of stepToNormalized on every step.
std::int32_t normalizedToStep (float t, std::int32_t n, std::int32_t offset) noexcept;

// i = trunc(n·t), clamped to 0..n − 1, plus offset.
std::int32_t normalizedToStepTruncated (float t, std::int32_t n, std::int32_t offset) noexcept;

// (step − offset) clamped to 0..n − 1, divided by n − 1. n must be at least 2.
float stepToNormalized (std::int32_t step, std::int32_t n, std::int32_t offset) noexcept;

// A display value as a whole step, cut toward zero. NaN gives 0 and anything beyond ±1e9 is held
// there, so that no stored value reaches an undefined integer conversion.
std::int32_t truncateDisplayValue (float value) noexcept;

inline float taperSquare (float x) noexcept { return x * x; }
inline float taperOneMinusSquare (float x) noexcept { return 1.0f - x * x; }
inline float taperComplementSquared (float x) noexcept { return (1.0f - x) * (1.0f - x); }
inline float taperInverseComplementSquared (float x) noexcept { return 1.0f - (1.0f - x) * (1.0f - x); }

// Store `value` when no ramp is asked for (rampLength < 1); return value either way.
inline float setValueIfNoRamp (std::int32_t rampLength, float* slot, float value) noexcept
{
    if (rampLength < 1 && slot != nullptr)
        *slot = value;
    return value;
}

inline std::int32_t setIntIfNoRamp (std::int32_t rampLength, std::int32_t* slot, std::int32_t value) noexcept
{
    if (rampLength < 1 && slot != nullptr)
        *slot = value;
    return value;
}

// Clamps v into [lo, hi]; NaN becomes lo, so that a damaged stored value can never reach a table index.
inline float clampToRange (float v, float lo, float hi) noexcept
{
    if (!(v >= lo))
        return lo;
    return v > hi ? hi : v;
}

// Copies the NUL-terminated src into a buffer of dstSize bytes, never writing past it, always
// terminating (when dstSize > 0).
void copyStringBounded (char* dst, std::size_t dstSize, const char* src) noexcept;
// The same, copying at most `count` characters of src.
void copyStringCountBounded (char* dst, std::size_t dstSize, const char* src, std::size_t count) noexcept;
// Appends src to the text in dst, keeping at most `maxAppend` characters of src and staying inside dstSize.
void appendStringBounded (char* dst, std::size_t dstSize, const char* src, std::size_t maxAppend) noexcept;

// Denormal rule of the block routines: a sample with |x| < 2^-31 (denormals and zero included) is
// replaced by +0.0 in the caller's buffer; returns the sample to process.
inline float flushInputSample (float& x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    if ((bits & 0x7FFFFFFFu) < 0x30000000u)
        x = 0.0f;
    return x;
}

// Anti-denormal offset for recursive filter memories: rounds y to the grid of 0.01's last place
// (2^-30), so a decaying memory becomes exactly 0 below 2^-31 instead of going denormal.
//
// Both helpers are written without a branch (the same results, -0 and NaN included): a filter
// memory's sign follows the signal, and a branch on it mispredicts every few samples.
inline float antiDenormal (float y) noexcept
{
    const float offset = std::copysign (0.01f, y);
    return (y + offset) - offset;
}

// std::max and std::min keep a NaN as the comparisons did and compile to maxss and minss.
inline float clampUnit (float v) noexcept
{
    return std::min (std::max (v, -1.0f), 1.0f);
}

// The two helpers above on four lanes, giving each lane the same bits (operand order as std::min and
// std::max compile, so a NaN passes through as it does there).
inline __m128 antiDenormal4 (__m128 y) noexcept
{
    const __m128 offset = _mm_or_ps (_mm_and_ps (y, _mm_set1_ps (-0.0f)), _mm_set1_ps (0.01f));
    return _mm_sub_ps (_mm_add_ps (y, offset), offset);
}

inline __m128 clampUnit4 (__m128 v) noexcept
{
    return _mm_min_ps (_mm_set1_ps (1.0f), _mm_max_ps (_mm_set1_ps (-1.0f), v));
}

// Lanes of a where mask is set, of b elsewhere: a blend in SSE2 terms, for staggered filter lanes that
// move on only inside a run.
inline __m128 selectLanes4 (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

// A direct-form-I section's sum in each of four lanes, in the single section's order,
// (((b0 x + b1 x1) + b2 x2) + a1 y1) + a2 y2, with c holding b0, b1, b2, a1, a2 lane by lane;
// the denormal guard and the clamp are the caller's.
inline __m128 biquadSum4 (const __m128* c, __m128 x, __m128 x1, __m128 x2, __m128 y1, __m128 y2) noexcept
{
    __m128 a = _mm_mul_ps (c[0], x);
    a = _mm_add_ps (a, _mm_mul_ps (c[1], x1));
    a = _mm_add_ps (a, _mm_mul_ps (c[2], x2));
    a = _mm_add_ps (a, _mm_mul_ps (c[3], y1));
    return _mm_add_ps (a, _mm_mul_ps (c[4], y2));
}
