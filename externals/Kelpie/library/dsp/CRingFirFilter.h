#pragma once

#include "externals/Kelpie/library/dsp/CFirLpfBase.h"

#include <cstddef>
#include <cstdint>

// A FIR low-pass that keeps its own coefficient table and one history ring per channel (at most 8),
// all zeroed and aligned for the four-wide loops. A failed allocation gives back what was taken
// before the exception goes on. The design starts at the given stop-band attenuation and 15 Bessel
// terms.
class CRingFirFilter : public CFirLpfBase
{
public:
    static constexpr unsigned maxChannels = 8;

    unsigned getChannelCount() const noexcept { return channelCount; }
    unsigned getTaps() const noexcept { return taps; }
    const float* getCoefficients() const noexcept { return coefficients; }

protected:
    CRingFirFilter (int channels, size_t coefficientFloats, size_t ringFloats, double attenuationDb, uint32_t initialTaps);
    ~CRingFirFilter() override;

    float* coefficients = nullptr;
    float* rings[maxChannels] = {};
    unsigned channelCount = 0;
    uint32_t taps = 1;
    uint32_t writePosition = 0;
};
