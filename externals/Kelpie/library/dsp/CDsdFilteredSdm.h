#pragma once

#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

#include <memory>
#include <vector>

class CDsdFilter;
class CSimpleBufferPcm;

// The DSD low-pass, then the modulator, both at the input rate: re-modulates a DSD stream (taken as
// +-1.0 samples) or ends the converters that bring a higher DSD rate down. One or two channels; any
// other count builds a modulator that writes nothing.
class CDsdFilteredSdm : public CSdm5thCIFB
{
public:
    static constexpr int chunkFrames = 4096;

    explicit CDsdFilteredSdm (int channels);
    ~CDsdFilteredSdm() override;

    int process (const float* const* input, unsigned char* const* output, int frames) override;
    void reset() override;
    unsigned getDelay() const override;

    CDsdFilter& getFilter() noexcept { return *filter; }
    bool isUsable() const noexcept { return usable; }

private:
    std::unique_ptr<CDsdFilter> filter;
    std::unique_ptr<CSimpleBufferPcm> work;
    std::vector<float*> inputTable;
    std::vector<unsigned char*> outputTable;
    bool usable = false;
};
