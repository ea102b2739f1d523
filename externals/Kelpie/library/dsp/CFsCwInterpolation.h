#pragma once

#include "externals/Kelpie/library/dsp/CFscBase.h"

// Polyphase interpolator for any pair of rates: positions carry 14 fraction bits below the phase
// index, and each output interpolates linearly between the two phases that bracket its position.
class CFsCwInterpolation : public CFscBase
{
public:
    static constexpr unsigned fractionBits = 14;

    explicit CFsCwInterpolation (int channels);

    // Designs L phases of a low-pass at inputRate * L with gain L; a rate of 0 is refused (false).
    bool setConversion (unsigned taps, unsigned inputRate, float outputRate, unsigned cutoffHz, unsigned phases);
    unsigned process (float** input, float** output, unsigned frames) override { return runBank (input, output, frames); }
};
