/*
 * Measures the peak of one or two channels of 1-bit audio, slice by slice, without allocating
 * after construction. Each slice is expanded to float samples in the buffer, decimated in place by
 * the filter, and its peak is raised into the caller's atomics. The filter carries its history
 * from slice to slice, so reset belongs between unrelated streams.
 */
#include "externals/Kelpie/library/transport/DsdBlockMeter.h"

#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/transport/PeakLevel.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>

namespace
{
constexpr int dsdRate = 2822400;
// Levels of 1-bit audio are given relative to half modulation.
constexpr float halfModulationDb = 6.0206f;
} // namespace

DsdBlockMeter::DsdBlockMeter (unsigned channelsArg, unsigned sliceFramesArg)
    : channels (std::min (channelsArg, 2u)), sliceFrames (sliceFramesArg)
{
    buffer = std::make_unique<CSimpleBufferPcm> (sliceFrames, channels);
    filter = std::make_unique<CDecimationFilter> (static_cast<int> (channels));
    filter->setAttenuation (60.0);
    filter->setDecimation (193, dsdRate, 44100, 64, 0.0);
}

DsdBlockMeter::~DsdBlockMeter() = default;

void DsdBlockMeter::reset() noexcept
{
    filter->reset();
}

void DsdBlockMeter::measure (const uint8_t* const* bytes, unsigned count, std::atomic<float>* peaks) noexcept
{
    // A byte holds eight 1-bit samples, so 4096 frames make 512 bytes; sliceFrames has to be at
    // least 8 for the loop to advance.
    const unsigned sliceBytes = sliceFrames / 8;
    float** samples = buffer->getBuffers();
    for (unsigned done = 0; done < count; done += sliceBytes)
    {
        const unsigned n = std::min (sliceBytes, count - done);
        const uint8_t* src[2] = {};
        float* dst[2] = {};
        for (unsigned c = 0; c < channels; ++c)
            if (bytes[c] != nullptr)
            {
                src[c] = bytes[c] + done;
                dst[c] = samples[c];
            }
            else
                kelpie::clearChannelSamples2 (&samples[c], n * 8, 1, 0);
        kelpie::expandDsdToSamples (src, dst, n, channels, 0);
        const unsigned m = filter->process (samples, samples, n * 8);
        // A slice too short to reach the next decimated sample measures nothing.
        if (m == 0)
            continue;
        for (unsigned c = 0; c < channels; ++c)
            if (bytes[c] != nullptr)
                kelpie::raisePeak (peaks[c], kelpie::peakAbs (samples[c], m) + halfModulationDb);
    }
}
