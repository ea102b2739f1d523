/*
 * Runs PCM through the linear interpolator into a work buffer and from there through the
 * modulator, one chunk at a time. Input progress is counted in frames and output progress in bits,
 * as the two advance at different rates. Both stages keep their history between chunks, and reset
 * clears both.
 */
#include "externals/Kelpie/library/dsp/COversamplingSdm.h"

#include "externals/Kelpie/library/dsp/CLinearInterpolation.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"

#include <algorithm>

COversamplingSdm::COversamplingSdm (int channels) : CSdm5thCIFB (channels)
{
    const int lanes = getChannelCount();
    interpolator = std::make_unique<CLinearInterpolation> (lanes);
    interpolator->setFactor (1);
    // With any other channel count the work buffer has no channels, and process returns before it
    // uses it.
    usable = channels >= 1 && channels <= 2;
    work = std::make_unique<CSimpleBufferPcm> (workFrames, usable ? static_cast<unsigned> (lanes) : 0u);
    inputTable.assign (static_cast<size_t> (lanes), nullptr);
    outputTable.assign (static_cast<size_t> (lanes), nullptr);
}

COversamplingSdm::~COversamplingSdm() = default;

int COversamplingSdm::setRatio (int ratio)
{
    return interpolator->setFactor (ratio);
}

int COversamplingSdm::getRatio() const noexcept
{
    return interpolator->getFactor();
}

void COversamplingSdm::reset()
{
    CSdm5thCIFB::reset();
    interpolator->reset();
}

unsigned COversamplingSdm::getDelay() const
{
    // The division rounds down, so a delay shorter than the ratio is answered as 0.
    return CSdm5thCIFB::delay / static_cast<unsigned> (getRatio());
}

unsigned COversamplingSdm::getUpFactor() const
{
    return static_cast<unsigned> (getRatio());
}

int COversamplingSdm::process (const float* const* input, unsigned char* const* output, int frames)
{
    if (frames <= 0 || ! usable)
        return 0;
    const int lanes = getChannelCount();
    // A chunk must still fit the work buffer once upsampled: ratio 32 gives 128 input frames and
    // 4096 outputs, ratio 3 gives 1365 and 4095.
    const int chunk = workFrames / getRatio();
    int done = 0, bits = 0;
    while (done < frames)
    {
        const int n = std::min (frames - done, chunk);
        for (int i = 0; i < lanes; ++i)
        {
            inputTable[static_cast<size_t> (i)] = const_cast<float*> (input[i]) + done;
            // The modulator answers whole bytes as multiples of 8 bits, so this division is exact.
            outputTable[static_cast<size_t> (i)] = output[i] + bits / 8;
        }
        const int m = interpolator->process (inputTable.data(), work->getBuffers(), n);
        bits += CSdm5thCIFB::process (work->getBuffers(), outputTable.data(), m);
        done += n;
    }
    return bits;
}
