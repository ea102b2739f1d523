/*
 * Copies packed 1-bit audio from input to output on the audio thread, meters it and queues it
 * while recording; the writing thread moves blocks from the queue through a work buffer to the
 * writer. The queue counts bytes, whereas render's result, the recorded frames and the write
 * errors count samples, eight to a byte. The meter belongs to render, and other threads reach it
 * only through a flag.
 */
#include "externals/Kelpie/library/transport/CAudioFileRecorderDsd.h"

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/transport/CRingBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/DsdBlockMeter.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>

CAudioFileRecorderDsd::CAudioFileRecorderDsd (unsigned short channelsArg) : CAudioFileRecorderBase (channelsArg)
{
    queue = std::make_unique<CRingBufferDsd> (queueBytes, channels);
    work = std::make_unique<CSimpleBufferDsd> (blockBytes, channels);
    meter = std::make_unique<DsdBlockMeter> (channels, meterFrames);
}

CAudioFileRecorderDsd::~CAudioFileRecorderDsd()
{
    // Needed here as well as in the base: the thread calls this class's getQueued and writeBlock,
    // which are gone once the base destructor runs.
    stopForDestruction();
}

bool CAudioFileRecorderDsd::start (int priority)
{
    if (isThreadRunning())
        return false;
    // Set before the thread starts; render may be metering at this moment, so it does the reset
    // itself at its next block.
    meterResetPending.store (true, std::memory_order_release);
    return CAudioFileRecorderBase::start (priority);
}

void CAudioFileRecorderDsd::onOpen()
{
    // open calls this with the writing thread stopped, so bytes left from an earlier recording
    // cannot reach the new writer.
    queue->flush();
}

unsigned CAudioFileRecorderDsd::getQueued() const noexcept
{
    return queue->getReadable();
}

double CAudioFileRecorderDsd::getBufferFillPercent()
{
    return queue->getFillPercent();
}

int CAudioFileRecorderDsd::render (const float** in, float** out, int samplesArg)
{
    if (samplesArg <= 0)
        return 0;
    // Whole bytes only: 1028 samples give 128 bytes, and the last 4 samples are not handled.
    const auto bytes = static_cast<unsigned> (samplesArg) / 8;
    const auto* const* src = reinterpret_cast<const uint8_t* const*> (in);
    auto* const* dst = reinterpret_cast<uint8_t* const*> (out);
    for (unsigned c = 0; c < channels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        // A missing input becomes the idle pattern, since in DSD a run of zero bits is a
        // full-scale level and not silence.
        if (src[c] != nullptr)
            std::copy (src[c], src[c] + bytes, dst[c]);
        else
            std::fill (dst[c], dst[c] + bytes, kelpie::dsdIdleByte);
    }
    if (meterResetPending.exchange (false, std::memory_order_acq_rel))
        meter->reset();
    meter->measure (src, bytes, peaks);
    if (getState() != stateRecording)
        return 0;
    // The queue may take less than offered when full. Only what it took is counted: 4096 bytes add
    // 32768 samples.
    const uint32_t n = queue->write (src, bytes);
    framesRecorded.fetch_add (static_cast<int64_t> (n) * 8);
    return static_cast<int> (n * 8);
}

bool CAudioFileRecorderDsd::writeBlock (unsigned bytes)
{
    const uint32_t n = queue->read (work->getBuffers(), bytes);
    CAudioRecorderOutput* w = writer.load();
    if (n == 0 || w == nullptr)
        return false;
    const uint32_t written = w->writeDsd (work->getBuffers(), n * 8);
    // Refused samples are counted, not retried: 32000 taken of 32768 adds 768. The result is still
    // true, so draining at close goes on to the next block.
    if (written < n * 8)
        writeErrors.fetch_add (n * 8 - written);
    return true;
}
