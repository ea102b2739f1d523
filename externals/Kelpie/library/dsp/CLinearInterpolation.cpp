/*
 * Turns each input sample into a group of outputs on the line that leads to it from the sample
 * before, using a table of the fractions k / factor. The last sample of a channel is carried from
 * call to call, so the line continues across block borders. A reset or a new factor zeroes it, and
 * the next block then ramps up from 0.
 */
#include "externals/Kelpie/library/dsp/CLinearInterpolation.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#include <algorithm>
#include <cstring>

CLinearInterpolation::CLinearInterpolation (int channels)
{
    channelCount = std::clamp (channels, 0, maxChannels);
    weights = kelpie::allocAligned16<float> (maxFactor);
    try
    {
        lastSamples = kelpie::allocAligned16<float> (maxChannels);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so the first table is freed here.
        kelpie::freeAligned (weights);
        throw;
    }
}

CLinearInterpolation::~CLinearInterpolation()
{
    kelpie::freeAligned (weights);
    kelpie::freeAligned (lastSamples);
}

int CLinearInterpolation::setFactor (int f)
{
    std::memset (weights, 0, maxFactor * sizeof (float));
    factor = std::clamp (f, 1, maxFactor);
    for (int k = 0; k < factor; ++k)
        weights[k] = static_cast<float> (static_cast<double> (k) / factor);
    reset();
    return factor;
}

void CLinearInterpolation::reset()
{
    std::memset (lastSamples, 0, maxChannels * sizeof (float));
}

int CLinearInterpolation::process (float** input, float** output, int frames)
{
    if (frames <= 0)
        return 0;
    kelpie::CFloatModeGuard guard;
    for (int c = 0; c < channelCount; ++c)
    {
        if (input[c] == nullptr || output[c] == nullptr)
            continue;
        float prev = lastSamples[c];
        float* y = output[c];
        for (int i = 0; i < frames; ++i)
        {
            const float x = input[c][i];
            // With factor 4, prev 0 and x 1 this writes 0, 0.25, 0.5, 0.75; x itself opens the
            // next group.
            for (int k = 0; k < factor; ++k)
                *y++ = prev + (x - prev) * weights[k];
            prev = x;
        }
        lastSamples[c] = prev;
    }
    return frames * factor;
}
