#pragma once

// The lane-generic body of the clip stage's run, included by the two translation units that
// instantiate it (one of them built for AVX2). Internal linkage, so that neither unit's copy of
// anything here can stand in for the other's.

#include "effects/pedal/CNQFXPdlClipLanes.h"

namespace
{
template <class L>
[[gnu::always_inline]] inline typename L::V flushLanes (typename L::V y) noexcept
{
    // antiDenormal: (y + copysign (0.01, y)) - copysign (0.01, y).
    const auto offset = L::orBits (L::andBits (y, L::set1 (-0.0f)), L::set1 (0.01f));
    return L::sub (L::add (y, offset), offset);
}

template <class L>
[[gnu::always_inline]] inline typename L::V clampLanes (typename L::V v) noexcept
{
    // clampUnit's operand order, so that a NaN passes through as there.
    return L::min (L::set1 (1.0f), L::max (L::set1 (-1.0f), v));
}

template <class L>
[[gnu::always_inline]] inline void clipLanesRun (CNQFXPdlClipLanes& d, const float* g, float scale, const float* level,
                                                 float* y, int n) noexcept
{
    using V = typename L::V;
    constexpr int width = L::kWidth;
    constexpr int before = CNQFXPdlClipLanes::kBefore;
    const float* u = d.inputs + before;
    const V boost = L::set1 (d.boost);
    const V sign = L::set1 (-0.0f);
    // Gain and soft clip: every sub-sample of every input of the run, before any decimation reads them
    // (a read of the history just stored, one sample over, would wait for the store to complete).
    for (int i = 0; i < n; i += width)
    {
        const V u0 = L::load (u + i), u1 = L::load (u + i - 1), u2 = L::load (u + i - 2), u3 = L::load (u + i - 3);
        const V gain = L::load (g + i);
        for (int k = 0; k < 4; ++k)
        {
            const float* f = d.interpolation[k];
            V s = L::mul (L::set1 (f[0]), u0);
            s = L::add (s, L::mul (L::set1 (f[1]), u1));
            s = L::add (s, L::mul (L::set1 (f[2]), u2));
            s = L::add (s, L::mul (L::set1 (f[3]), u3));
            s = flushLanes<L> (clampLanes<L> (L::mul (L::mul (gain, s), boost)));
            const V magnitude = L::andNotBits (sign, s);
            L::store (d.clipped[k] + before + i, clampLanes<L> (L::sub (L::add (s, s), L::mul (s, magnitude))));
        }
    }
    // Decimation: four partial sums, one per sub-sample phase, each over the four samples back,
    // then (part0 + part1) + (part2 + part3).
    const V gainAfter = L::set1 (scale);
    for (int i = 0; i < n; i += width)
    {
        V part[4];
        for (int q = 0; q < 4; ++q)
        {
            const float* c = d.clipped[3 - q] + before + i;
            const float* t = d.decimation[q];
            V p = L::mul (L::set1 (t[0]), L::load (c));
            p = L::add (p, L::mul (L::set1 (t[1]), L::load (c - 1)));
            p = L::add (p, L::mul (L::set1 (t[2]), L::load (c - 2)));
            p = L::add (p, L::mul (L::set1 (t[3]), L::load (c - 3)));
            part[q] = p;
        }
        const V sum = L::add (L::add (part[0], part[1]), L::add (part[2], part[3]));
        L::store (y + i, L::mul (L::mul (clampLanes<L> (flushLanes<L> (sum)), gainAfter), L::load (level + i)));
    }
}
} // namespace
