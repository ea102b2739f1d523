#pragma once

#include "externals/Kelpie/library/dsp/CFscBase.h"

// Polyphase FIR interpolator by an integer factor L: output n L + k is the sum over j of
// h[k + j L] x[n - j], h being the low-pass designed at L times the base rate with a gain of L. Usable
// once setOversampling has designed it.
class COversamplingFilter : public CFscBase
{
public:
    explicit COversamplingFilter (int channels) : CFscBase (channels) {}

    // Designs and clears the history; the stop-band attenuation is set beforehand.
    void setOversampling (int taps, int baseRate, int cutoffHz, int factor, double gainDb)
    {
        design (taps, baseRate, cutoffHz, factor, 1, gainDb);
    }
    // Answers frames x L.
    unsigned process (float** input, float** output, unsigned frames) override { return runBank (input, output, frames); }
};
