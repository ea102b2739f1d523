/*
 * Converts parameter values between 0..1, step numbers and whole display values, and writes text
 * into fixed buffers. The conversions keep no state and deal with NaN and range before casting to
 * an integer. Both other text functions end in copyStringCountBounded, which does the writing and
 * terminating.
 */
#include "effects/framework/ParameterMapping.h"

std::int32_t normalizedToStep (float t, std::int32_t n, std::int32_t offset) noexcept
{
    // Single precision on purpose: the steps of the stored tables were produced this way.
    const float f = static_cast<float> (n) * t - 1.0f / (2.0f * static_cast<float> (n));
    // NaN fails the negated test and lands on step 0. With n = 5, t = 0.25 gives f = 1.15, step 1,
    // and t = 1 gives 4.9, step 4.
    std::int32_t i;
    if (!(f >= 1.0f))
        i = 0;
    else if (f >= static_cast<float> (n))
        i = n - 1;
    else
        i = static_cast<std::int32_t> (f);
    return i + offset;
}

std::int32_t normalizedToStepTruncated (float t, std::int32_t n, std::int32_t offset) noexcept
{
    const float f = static_cast<float> (n) * t;
    // Without the 1/(2n) shift, t = 1 gives f = n, which the upper clamp brings back to n - 1.
    std::int32_t i;
    if (!(f >= 0.0f))
        i = 0;
    else if (f >= static_cast<float> (n))
        i = n - 1;
    else
        i = static_cast<std::int32_t> (f);
    if (i > n - 1)
        i = n - 1;
    return i + offset;
}

std::int32_t truncateDisplayValue (float value) noexcept
{
    constexpr float limit = 1.0e9f;
    if (!(value == value))
        return 0;
    // 1e9 fits in an int32, so the casts stay defined, infinities included.
    if (value >= limit)
        return static_cast<std::int32_t> (limit);
    if (value <= -limit)
        return -static_cast<std::int32_t> (limit);
    return static_cast<std::int32_t> (value);
}

float stepToNormalized (std::int32_t step, std::int32_t n, std::int32_t offset) noexcept
{
    std::int32_t s = step - offset;
    if (s < 1)
        s = 0;
    if (s >= n)
        s = n - 1;
    // A single step would divide by zero below.
    if (n < 2)
        return 0.0f;
    return static_cast<float> (s) / static_cast<float> (n - 1);
}

void copyStringCountBounded (char* dst, std::size_t dstSize, const char* src, std::size_t count) noexcept
{
    if (dst == nullptr || dstSize == 0)
        return;
    // Testing count before src[i] lets src go without a terminator; a null src gives an empty
    // string.
    std::size_t i = 0;
    if (src != nullptr)
        for (; i + 1 < dstSize && i < count && src[i] != 0; ++i)
            dst[i] = src[i];
    dst[i] = 0;
}

void copyStringBounded (char* dst, std::size_t dstSize, const char* src) noexcept
{
    copyStringCountBounded (dst, dstSize, src, dstSize);
}

void appendStringBounded (char* dst, std::size_t dstSize, const char* src, std::size_t maxAppend) noexcept
{
    if (dst == nullptr || dstSize == 0)
        return;
    // If dst holds no NUL, used stops at dstSize - 1 and that last byte becomes the terminator.
    std::size_t used = 0;
    while (used + 1 < dstSize && dst[used] != 0)
        ++used;
    copyStringCountBounded (dst + used, dstSize - used, src, maxAppend);
}
