#pragma once

#include "externals/Kelpie/library/dsp/CRingFirFilter.h"

#include <cstdint>

// Symmetric odd-length FIR low-pass that keeps one output in every F inputs; may run in place.
class CDecimationFilter : public CRingFirFilter
{
public:
    static constexpr unsigned ringSize = 256;
    static constexpr unsigned maxTaps = 249;

    explicit CDecimationFilter (int channels);
    ~CDecimationFilter() override;

    unsigned getUpFactor() const override { return 1; }
    unsigned getDownFactor() const override { return factor; }
    void reset() override;
    unsigned process (float** input, float** output, unsigned frames) override;

    // Length cut to 255 and rounded to 8k + 1; designs and resets.
    void setDecimation (int taps, unsigned inputRate, unsigned cutoffHz, unsigned factor, double gainDb);
    void prime (float** input, unsigned frames);

private:
    // The linear-phase sum over the T samples z[0] (oldest) .. z[T - 1] (newest): mirrored pairs are
    // added before multiplying, in four lanes l mod 4 added as (a0 + a1) + (a2 + a3), the same bits in
    // the vector and the scalar form.
    static float symmetricSum (const float* z, const float* h, unsigned T) noexcept;

    uint32_t readPosition = 0;
    uint32_t ringMask = ringSize - 1;
    uint32_t factor = 0;
};
