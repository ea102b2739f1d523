/*
 * Sets up the shared filter bank for a free ratio of rates by measuring positions in 1/16384 of a
 * phase.
 */
#include "externals/Kelpie/library/dsp/CFsCwInterpolation.h"

CFsCwInterpolation::CFsCwInterpolation (int channels) : CFscBase (channels)
{
    fractionScale = 6.103515625e-05f;
    fractionMask = 0x3fff;
    phaseShift = fractionBits;
}

bool CFsCwInterpolation::setConversion (unsigned taps, unsigned inputRate, float outputRate, unsigned cutoffHz,
                                        unsigned phaseArg)
{
    if (inputRate == 0 || ! (outputRate > 0.0f))
        return false;
    // design stores a step and unitsPerInput of its own, so both have to be replaced after this
    // call.
    design (static_cast<int> (taps), static_cast<int> (inputRate), static_cast<int> (cutoffHz),
            static_cast<int> (phaseArg), 1, 0.0);
    const unsigned L = phaseCount;
    // From 44100 to 48000 Hz with 64 phases: 2822400 / 48000 = 58.8 phases, times 16384 and cut to
    // 963379 units.
    double s = static_cast<double> (static_cast<uint32_t> (inputRate * L)) / static_cast<double> (outputRate);
    for (unsigned i = 0; i < fractionBits; ++i)
        s *= 2.0;
    // A step of 0 would never advance; the slowest usable step is one unit.
    step = s >= 4294967295.0 ? 0xFFFFFFFFu : (s >= 1.0 ? static_cast<uint32_t> (s) : 1u);
    unitsPerInput = L << fractionBits;
    reset();
    return true;
}
