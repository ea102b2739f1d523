#include "externals/Kelpie/library/transport/CAudioFileRecorderPcm.h"

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/transport/CRingBufferPcm.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

CAudioFileRecorderPcm::CAudioFileRecorderPcm (unsigned short channelsArg) : CAudioFileRecorderBase (channelsArg)
{
    queue = std::make_unique<CRingBufferPcm> (queueFrames, channels);
    work = std::make_unique<CSimpleBufferPcm> (blockFrames, channels);
}

CAudioFileRecorderPcm::~CAudioFileRecorderPcm()
{
    stopForDestruction();
}

void CAudioFileRecorderPcm::onOpen()
{
    // Frames queued for an earlier writer after its close are not this recording's.
    queue->flush();
}

int CAudioFileRecorderPcm::render (const float** in, float** out, int framesArg)
{
    if (framesArg <= 0)
        return 0;
    const auto frames = static_cast<unsigned> (framesArg);
    kelpie::copyChannelSamples (in, out, frames, channels, 0, 0);
    // Metered here, for every block, so the meters move whether or not anything is written.
    for (unsigned c = 0; c < channels; ++c)
    {
        if (in[c] == nullptr)
            continue;
        raisePeak (c, kelpie::peakAbs (in[c], frames));
    }
    if (getState() != stateRecording)
        return 0;
    // Only recorded frames enter the queue, so everything in it belongs in the file.
    const uint32_t n = queue->write (in, frames);
    framesRecorded.fetch_add (n);
    return static_cast<int> (n);
}

bool CAudioFileRecorderPcm::writeBlock (unsigned frames)
{
    const uint32_t n = queue->read (work->getBuffers(), frames);
    CAudioRecorderOutput* w = writer.load();
    if (n == 0 || w == nullptr)
        return false;
    const uint32_t written = w->writeFloat (work->getBuffers(), n);
    if (written < n)
        writeErrors.fetch_add (n - written);
    return true;
}

unsigned CAudioFileRecorderPcm::getQueued() const noexcept
{
    return queue->getReadable();
}

double CAudioFileRecorderPcm::getBufferFillPercent()
{
    return queue->getFillPercent();
}
