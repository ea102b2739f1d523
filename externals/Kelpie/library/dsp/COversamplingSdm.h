#pragma once

#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

#include <memory>
#include <vector>

class CLinearInterpolation;
class CSimpleBufferPcm;

// Linear interpolation by an integer ratio (at most 32), then the modulator: the last stage of every
// PCM-to-DSD converter. One or two channels; any other count builds a modulator that writes nothing.
class COversamplingSdm : public CSdm5thCIFB
{
public:
    static constexpr int workFrames = 4096;

    explicit COversamplingSdm (int channels);
    ~COversamplingSdm() override;

    // Clears the interpolator's last samples; answers the ratio in force.
    int setRatio (int ratio);
    int getRatio() const noexcept;

    int process (const float* const* input, unsigned char* const* output, int frames) override;
    void reset() override;
    unsigned getDelay() const override;
    unsigned getUpFactor() const override;

    bool isUsable() const noexcept { return usable; }

private:
    std::unique_ptr<CLinearInterpolation> interpolator;
    std::unique_ptr<CSimpleBufferPcm> work;
    std::vector<float*> inputTable;
    std::vector<unsigned char*> outputTable;
    bool usable = false;
};
