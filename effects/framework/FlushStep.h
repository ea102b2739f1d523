#pragma once

#include <cmath>

// The flush of recursive states and smoothed values, (v + 0.01) - 0.01 for v >= 0 and
// (v - 0.01) + 0.01 below, written without a branch: the sign of a filter state follows the signal,
// and a branch on it costs a misprediction every few samples. Same results as antiDenormal
// (ParameterMapping.h), -0 and NaN included.
inline float flushStep (float v) noexcept
{
    const float offset = std::copysign (0.01f, v);
    return (v + offset) - offset;
}
