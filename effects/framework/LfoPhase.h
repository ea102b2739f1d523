#pragma once

#include "effects/framework/X86Conversions.h"

#include <cstdint>
#include <emmintrin.h>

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

// [audio] The phase `count` steps of `step` on.
inline std::int32_t advanceBy (std::int32_t phase, std::int32_t step, std::int32_t count) noexcept
{
    return wrappingAdd (phase, static_cast<std::int32_t> (static_cast<std::uint32_t> (step) * static_cast<std::uint32_t> (count)));
}

// [audio] The triangle of the phases after `phase`, four at a time: each next() gives the four
// following (lane k the phase k + 1 steps on), each lane with the bits of triangle().
class TriangleLanes
{
public:
    TriangleLanes (std::int32_t phase, std::int32_t step) noexcept
        : phases (_mm_add_epi32 (_mm_set1_epi32 (phase), _mm_setr_epi32 (advanceBy (0, step, 1), advanceBy (0, step, 2),
                                                                          advanceBy (0, step, 3), advanceBy (0, step, 4)))),
          fourSteps (_mm_set1_epi32 (advanceBy (0, step, 4)))
    {
    }

    __m128 next() noexcept
    {
        const __m128 magnitude = _mm_and_ps (_mm_mul_ps (_mm_cvtepi32_ps (phases), _mm_set1_ps (4.656612873077393e-10f)),
                                             _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF)));
        phases = _mm_add_epi32 (phases, fourSteps);
        return magnitude;
    }

private:
    __m128i phases;
    __m128i fourSteps;
};
} // namespace LfoPhase
