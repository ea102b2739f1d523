#pragma once

#include "effects/framework/FlushStep.h"

#include <bit>
#include <cstdint>

// [audio] One step of a one-pole low-pass with pole `pole` (0..1): the state moves towards `input`
// by 1 - pole of the distance, and is flushed so that a decay ends in 0, never in denormals. It
// serves as the parameter smoother of every table model (pole = the block's smoothing
// coefficient) and as the low-pass on their LFOs and rotor speeds.
inline float onePoleStep (float state, float input, float pole) noexcept
{
    return flushStep (pole * state + (1.0f - pole) * input);
}

// [audio] True when one more step gives the state back to the bit: the glide sits on its fixed
// point, and with the input and pole held for a block it stays there, so a block routine may skip
// its steps for that block without changing a sample.
inline bool onePoleSettled (float state, float input, float pole) noexcept
{
    return std::bit_cast<std::uint32_t> (onePoleStep (state, input, pole)) == std::bit_cast<std::uint32_t> (state);
}
