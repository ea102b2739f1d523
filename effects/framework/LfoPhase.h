#pragma once

#include "effects/framework/X86Conversions.h"

#include <cstdint>

// The modulation models' LFO: a 32-bit phase that wraps once a cycle, advanced by an increment in
// 512ths of a cycle a sample (the speed tables' Hz x 512 / 44100), and its shapes.
namespace LfoPhase
{
// [audio] What one sample adds to the phase at `increment`.
inline std::int32_t step (float increment) noexcept
{
    return truncateToInt32 (increment * 0.00390625f * 2147483648.0f);
}

// [audio] The phase one sample on.
inline std::int32_t advance (std::int32_t phase, float increment) noexcept
{
    return wrappingAdd (phase, step (increment));
}

// [audio] The triangle of the phase: 0 at the start of a cycle, 1 half way.
inline float triangle (std::int32_t phase) noexcept
{
    return phaseMagnitude (phase);
}
} // namespace LfoPhase
