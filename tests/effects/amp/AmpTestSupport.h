#pragma once

#include "effects/amp/AmpModelFactory.h"
#include "effects/amp/CNQFXAmpVst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Shared helpers of the amplifier tests: model creation by factory type, names, block runs and a
// guitar-like test signal.
namespace amptest
{
inline std::unique_ptr<CNQFXAmpVst> make (int type, float rate = 44100.0f)
{
    auto unit = createAmpModel (type, nullptr);
    if (unit != nullptr && rate != 44100.0f)
    {
        unit->setSampleRate (rate);
        unit->loadDefaults();
    }
    return unit;
}

inline std::string nameOf (int type)
{
    auto unit = createAmpModel (type, nullptr);
    char name[64] = {};
    unit->getEffectName (name);
    return name;
}

// Runs `input` through the unit in blocks of `block` frames; returns the output.
inline std::vector<float> run (CNQFXAmpVst& unit, std::vector<float> input, int block)
{
    std::vector<float> output (input.size());
    for (size_t at = 0; at < input.size(); at += static_cast<size_t> (block))
    {
        const int n = static_cast<int> (std::min<size_t> (static_cast<size_t> (block), input.size() - at));
        float* in[] = {input.data() + at};
        float* out[] = {output.data() + at};
        unit.processReplacing (in, out, n);
    }
    return output;
}

// Plucked notes with harmonics and decaying envelopes, separated by stretches of silence so that
// every recursive memory decays towards zero again (the case where denormals would appear).
inline std::vector<float> guitarLikeSignal (double seconds, double rate, unsigned seed = 1)
{
    const size_t n = static_cast<size_t> (seconds * rate);
    std::vector<float> x (n, 0.0f);
    const double notes[] = {82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 164.81, 220.0};
    unsigned state = seed;
    const double noteLength = 1.5, gap = 0.5;
    size_t at = 0;
    int noteIndex = 0;
    while (at < n)
    {
        const double f = notes[noteIndex++ % 8];
        const size_t len = std::min (n - at, static_cast<size_t> (noteLength * rate));
        for (size_t i = 0; i < len; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += std::sin (2.0 * M_PI * f * h * t) / (h * h) * std::exp (-t * (1.5 + 0.8 * h));
            state = state * 1664525u + 1013904223u;
            const double pick = i < 200 ? (static_cast<double> (state >> 8) / 16777216.0 - 0.5) * 0.3 : 0.0;
            x[at + i] = static_cast<float> (0.6 * v + pick);
        }
        at += len + static_cast<size_t> (gap * rate);
    }
    return x;
}
} // namespace amptest
