/*
 * Computes a left and a right gain from the pan position and hands them to the audio thread as a
 * single 64-bit word with a bypass flag. Centre, and any setting on a control without two
 * channels, goes through reset to unity gains and bypass.
 */
#include "externals/Kelpie/library/transport/CPanControl.h"

#include "externals/Kelpie/library/util/CPcmKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Copies the bits with memcpy, so the floats come back from unpack exactly: left with shift 0,
// right with shift 32.
uint64_t packGains (float l, float r) noexcept
{
    uint32_t a, b;
    std::memcpy (&a, &l, 4);
    std::memcpy (&b, &r, 4);
    return static_cast<uint64_t> (a) | (static_cast<uint64_t> (b) << 32);
}

float unpack (uint64_t w, int shift) noexcept
{
    const auto bits = static_cast<uint32_t> (w >> shift);
    float f;
    std::memcpy (&f, &bits, 4);
    return f;
}
} // namespace

CPanControl::CPanControl (unsigned channels) : channelCount (static_cast<uint16_t> (std::min (channels, 2u)))
{
    // The gains word starts as zero bits, which would read as silence; this makes the getters
    // report unity.
    publish (1.0f, 1.0f, true);
}

void CPanControl::publish (float left, float right, bool bypassed) noexcept
{
    // Gains first: a block that still sees the old bypass flag with the new gains is a valid pan.
    gains.store (packGains (left, right), std::memory_order_release);
    bypass.store (bypassed, std::memory_order_release);
}

float CPanControl::getLeftGain() const noexcept
{
    return unpack (gains.load (std::memory_order_acquire), 0);
}

float CPanControl::getRightGain() const noexcept
{
    return unpack (gains.load (std::memory_order_acquire), 32);
}

bool CPanControl::isBypassed() const noexcept
{
    return bypass.load (std::memory_order_acquire);
}

float CPanControl::setPan (float p)
{
    if (channelCount != 2 || p == 0.0f)
    {
        reset();
        return 0.0f;
    }
    float stored = p, left, right;
    if (p <= -1.0f)
    {
        // The ends use constants, so the far side is exactly 0 instead of a rounding remainder of
        // the cosine.
        stored = -1.0f;
        left = 1.4142135f;
        right = 0.0f;
    }
    else if (p >= 1.0f)
    {
        stored = 1.0f;
        left = 0.0f;
        right = 1.4142135f;
    }
    else
    {
        // Maps -1..1 to an angle of 0..pi/2. For 0.5 the angle is 1.178, giving left 0.541 and
        // right 1.307, whose squares add up to 2.
        const double theta = (static_cast<double> (p) + 1.0) * 0.785398163397448279;
        left = static_cast<float> (std::cos (theta) * 1.4142135623730951);
        right = static_cast<float> (std::sin (theta) * 1.4142135623730951);
    }
    pan.store (stored, std::memory_order_relaxed);
    publish (left, right, false);
    return stored;
}

void CPanControl::reset()
{
    pan.store (0.0f, std::memory_order_relaxed);
    publish (1.0f, 1.0f, true);
}

unsigned CPanControl::process (float** data, unsigned frames) noexcept
{
    if (bypass.load (std::memory_order_acquire) || channelCount < 2)
        return frames;
    // Loaded after the bypass flag: a cleared flag seen with acquire guarantees gains at least as
    // new as those published with it. One load serves both sides.
    const uint64_t g = gains.load (std::memory_order_acquire);
    float* left[1] = { data[0] };
    float* right[1] = { data[1] };
    kelpie::scaleChannels (left, left, frames, 1, unpack (g, 0));
    kelpie::scaleChannels (right, right, frames, 1, unpack (g, 32));
    return frames;
}
