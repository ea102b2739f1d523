#pragma once

// Read points of a modulated delay line, planned ahead of the signal loop. A block runs in stretches
// of `Stretch` samples. A stretch's modulation targets come first (four lanes at a time where the
// caller can); the glide that follows them, a one-pole recursion and the modulation's only one, runs
// for the next stretch inside the signal loop of this one, beside the signal's own recursions; the
// read points (whole samples back and the fraction) come from the glide's value before each sample's
// step. Only the first stretch's glide runs alone. Every step is the caller's one-sample form, so the
// samples are those of a loop that does it all per sample.
//   shapes (n, target)                        the targets of the next n samples (moving the LFO on)
//   glide (state, target) -> state            the recursion's step
//   points (n, before, back, fraction)        the read points from the glide's values before each step
//   body (start, n, back, fraction, stepNext) the stretch's signal loop, calling stepNext (j) at each
//                                             of its samples j
// Returns the glide's state after the block.

#include <cstdint>

template <int Stretch, typename Shapes, typename Glide, typename Points, typename Body>
inline float runPlannedStretches (int frames, float state, Shapes&& shapes, Glide&& glide, Points&& points,
                                  Body&& body) noexcept
{
    alignas (16) float before[2][Stretch];
    alignas (16) float target[2][Stretch];
    alignas (16) std::int32_t back[2][Stretch];
    alignas (16) float fraction[2][Stretch];
    int cur = 0;
    if (frames > 0)
    {
        const int n0 = frames < Stretch ? frames : Stretch;
        shapes (n0, target[0]);
        for (int i = 0; i < n0; ++i)
        {
            before[0][i] = state;
            state = glide (state, target[0][i]);
        }
        points (n0, before[0], back[0], fraction[0]);
    }
    for (int start = 0; start < frames; start += Stretch)
    {
        const int n = frames - start < Stretch ? frames - start : Stretch;
        const int nextStart = start + Stretch;
        // Every stretch but the last is whole, so the next one fits in this one's samples.
        const int nNext = nextStart >= frames ? 0 : (frames - nextStart < Stretch ? frames - nextStart : Stretch);
        const int nx = cur ^ 1;
        if (nNext > 0)
            shapes (nNext, target[nx]);
        const float* nextTarget = target[nx];
        float* nextBefore = before[nx];
        auto stepNext = [&] (int j) noexcept
        {
            if (j < nNext)
            {
                nextBefore[j] = state;
                state = glide (state, nextTarget[j]);
            }
        };
        body (start, n, static_cast<const std::int32_t*> (back[cur]), static_cast<const float*> (fraction[cur]), stepNext);
        if (nNext > 0)
            points (nNext, before[nx], back[nx], fraction[nx]);
        cur = nx;
    }
    return state;
}
