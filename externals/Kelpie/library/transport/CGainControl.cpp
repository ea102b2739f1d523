/*
 * Converts decibels to a linear factor once, when the gain is set, so that process only loads the
 * factor and skips the multiplication when it is exactly 1.
 */
#include "externals/Kelpie/library/transport/CGainControl.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

float CGainControl::setGainDb (float dB)
{
    gainDb.store (dB, std::memory_order_relaxed);
    linearGain.store (kelpie::decibelsToGain (dB), std::memory_order_relaxed);
    return dB;
}

unsigned CGainControl::process (float** data, unsigned frames) noexcept
{
    const float g = linearGain.load (std::memory_order_relaxed);
    if (g != 1.0f)
        kelpie::scaleChannels (data, data, frames, channelCount, g);
    return frames;
}
