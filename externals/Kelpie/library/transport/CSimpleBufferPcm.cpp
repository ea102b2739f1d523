/*
 * Allocates, clears and frees the float arrays of a block, and leaves the bulk sample work to the
 * shared kernels.
 */
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <cstring>

CSimpleBufferPcm::CSimpleBufferPcm (unsigned sizeArg, unsigned channelsArg)
    : channelCount (static_cast<uint16_t> (std::min (channelsArg, maxChannels))), size (sizeArg)
{
    try
    {
        for (unsigned c = 0; c < channelCount; ++c)
            channels[c] = kelpie::allocAligned16<float> (size);
    }
    catch (...)
    {
        // A throwing constructor gets no destructor call, so a first channel would leak if the
        // second failed to allocate.
        for (auto*& p : channels)
            kelpie::freeAligned (p);
        throw;
    }
    // Named explicitly because a derived override cannot run during construction; the ring resets
    // its own indices afterwards.
    CSimpleBufferPcm::clear();
}

CSimpleBufferPcm::~CSimpleBufferPcm()
{
    for (auto*& p : channels)
    {
        kelpie::freeAligned (p);
        p = nullptr;
    }
}

void CSimpleBufferPcm::clear()
{
    kelpie::clearChannelSamples2 (channels, size, channelCount, 0);
}

void CSimpleBufferPcm::clearChannel (uint16_t index)
{
    // An index past the channel count is ignored. All-zero bytes are 0.0f, so memset is enough.
    if (index < channelCount)
        std::memset (channels[index], 0, size * sizeof (float));
}

void CSimpleBufferPcm::addToChannels (const float* values)
{
    kelpie::addConstantToChannels (values, channels, size, channelCount, 0);
}

void CSimpleBufferPcm::fillChannels (const uint32_t* values)
{
    kelpie::fillChannelsWithValue (values, channels, size, channelCount, 0);
}
