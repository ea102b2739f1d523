/*
 * Fills one DSD request from as many sources as it takes, so a block can span the end of one and
 * the start of the next.
 */
#include "externals/Kelpie/library/CAudioInputSequence.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

uint32_t CAudioInputSequence::readDsdFromSequence (uint8_t* const* channels, uint32_t frames, uint32_t offset)
{
    if (sources.empty())
    {
        kelpie::fillDsdSilence (channels, frames / 8, channelCount, offset / 8, false);
        return 0;
    }
    uint32_t delivered = 0;
    while (current < sources.size())
    {
        CAudioPlayerInput* source = sources[current];
        const uint32_t got = source->readDsd (channels, frames - delivered, offset + delivered);
        delivered += got;
        // A source that falls short but still has frames keeps its turn for the next call.
        if (delivered >= frames || source->getRemainingFrames() > 0)
            return delivered;
        if (current + 1 >= sources.size())
            return delivered;
        ++current;
    }
    return delivered;
}
