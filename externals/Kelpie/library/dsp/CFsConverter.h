#pragma once

#include "externals/Kelpie/library/dsp/CFscBase.h"

// Exact rational resampler: L phases per input sample and M phases per output, so rate r becomes
// r * L / M with whole-phase positions and no interpolation between phases.
class CFsConverter : public CFscBase
{
public:
    explicit CFsConverter (int channels) : CFscBase (channels) {}

    // Returns at most ceil(frames * L / M) frames per channel.
    unsigned process (float** input, float** output, unsigned frames) override { return runBank (input, output, frames); }
};
