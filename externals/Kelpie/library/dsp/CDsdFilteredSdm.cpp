/*
 * Passes +-1.0 samples through the low-pass into a work buffer and feeds that buffer to the
 * modulator, in chunks of at most 4096 frames. The filter's history runs on from chunk to chunk,
 * so reset has to clear it along with the modulator, and the delays of the two stages add up.
 */
#include "externals/Kelpie/library/dsp/CDsdFilteredSdm.h"

#include "externals/Kelpie/library/dsp/CDsdFilter.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"

#include <algorithm>

CDsdFilteredSdm::CDsdFilteredSdm (int channels) : CSdm5thCIFB (channels)
{
    const int lanes = getChannelCount();
    filter = std::make_unique<CDsdFilter> (lanes);
    // The work buffer holds two channels; a count it cannot hold is refused rather than processed
    // through a missing channel.
    usable = channels >= 1 && channels <= 2;
    work = std::make_unique<CSimpleBufferPcm> (chunkFrames, usable ? static_cast<unsigned> (lanes) : 0u);
    // Sized here so that process can refill the tables without allocating.
    inputTable.assign (static_cast<size_t> (lanes), nullptr);
    outputTable.assign (static_cast<size_t> (lanes), nullptr);
}

CDsdFilteredSdm::~CDsdFilteredSdm() = default;

void CDsdFilteredSdm::reset()
{
    CSdm5thCIFB::reset();
    filter->reset();
}

unsigned CDsdFilteredSdm::getDelay() const
{
    return filter->getDelay() + CSdm5thCIFB::delay;
}

int CDsdFilteredSdm::process (const float* const* input, unsigned char* const* output, int frames)
{
    if (frames <= 0 || ! usable)
        return 0;
    const int lanes = getChannelCount();
    int done = 0, bits = 0;
    while (done < frames)
    {
        const int n = std::min (frames - done, chunkFrames);
        for (int i = 0; i < lanes; ++i)
        {
            // The cast just satisfies the filter's signature: its output goes to the work buffer,
            // and the input is read, not written.
            inputTable[static_cast<size_t> (i)] = const_cast<float*> (input[i]) + done;
            // The byte offset follows the bits the modulator has answered so far: 4096 bits move
            // it by 512 bytes.
            outputTable[static_cast<size_t> (i)] = output[i] + bits / 8;
        }
        const auto m = filter->process (inputTable.data(), work->getBuffers(), static_cast<unsigned> (n));
        bits += CSdm5thCIFB::process (work->getBuffers(), outputTable.data(), static_cast<int> (m));
        done += n;
    }
    return bits;
}
