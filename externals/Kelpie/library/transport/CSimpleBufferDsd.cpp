/*
 * Allocates one byte array per channel, fills them with DSD silence and frees them on destruction;
 * channels beyond two are dropped.
 */
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

#include <algorithm>

CSimpleBufferDsd::CSimpleBufferDsd (unsigned sizeArg, unsigned channelsArg)
    : channelCount (static_cast<uint16_t> (std::min (channelsArg, maxChannels))), size (sizeArg)
{
    try
    {
        for (unsigned c = 0; c < channelCount; ++c)
            channels[c] = kelpie::allocAligned16<uint8_t> (size);
    }
    catch (...)
    {
        // The destructor does not run for an object whose constructor throws, so arrays already
        // allocated are released here.
        for (auto*& p : channels)
            kelpie::freeAligned (p);
        throw;
    }
    CSimpleBufferDsd::clear();
}

CSimpleBufferDsd::~CSimpleBufferDsd()
{
    for (auto*& p : channels)
    {
        kelpie::freeAligned (p);
        p = nullptr;
    }
}

void CSimpleBufferDsd::clear()
{
    kelpie::fillDsdSilence (channels, static_cast<int> (size), channelCount, 0, false);
}
