#include "externals/Kelpie/library/transport/CAudioFileRecorderDsd.h"

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/transport/CRingBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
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

CAudioFileRecorderDsd::CAudioFileRecorderDsd (unsigned short channelsArg) : CAudioFileRecorderBase (channelsArg)
{
    queue = std::make_unique<CRingBufferDsd> (queueBytes, channels);
    work = std::make_unique<CSimpleBufferDsd> (blockBytes, channels);
    meterBuffer = std::make_unique<CSimpleBufferPcm> (meterFrames, channels);
    meterFilter = std::make_unique<CDecimationFilter> (channels);
    meterFilter->setAttenuation (60.0);
    meterFilter->setDecimation (193, dsdRate, 44100, 64, 0.0);
}

CAudioFileRecorderDsd::~CAudioFileRecorderDsd()
{
    stopForDestruction();
}

bool CAudioFileRecorderDsd::start (int priority)
{
    if (isThreadRunning())
        return false;
    meterResetPending.store (true, std::memory_order_release);
    return CAudioFileRecorderBase::start (priority);
}

void CAudioFileRecorderDsd::onOpen()
{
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

void CAudioFileRecorderDsd::meter (const uint8_t* const* bytes, unsigned count) noexcept
{
    if (meterResetPending.exchange (false, std::memory_order_acq_rel))
        meterFilter->reset();
    const unsigned sliceBytes = meterFrames / 8;
    float** samples = meterBuffer->getBuffers();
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
        kelpie::expandDsdToSamples (src, dst, n, static_cast<uint32_t> (channels), 0);
        for (unsigned c = 0; c < channels; ++c)
            if (dst[c] == nullptr)
                kelpie::clearChannelSamples2 (&samples[c], n * 8, 1, 0);
        const unsigned m = meterFilter->process (samples, samples, n * 8);
        if (m == 0)
            continue;
        for (unsigned c = 0; c < channels; ++c)
            if (bytes[c] != nullptr)
                raisePeak (c, kelpie::peakAbs (samples[c], m) + halfModulationDb);
    }
}

int CAudioFileRecorderDsd::render (const float** in, float** out, int samplesArg)
{
    if (samplesArg <= 0)
        return 0;
    const auto bytes = static_cast<unsigned> (samplesArg) / 8;
    const auto* const* src = reinterpret_cast<const uint8_t* const*> (in);
    auto* const* dst = reinterpret_cast<uint8_t* const*> (out);
    for (unsigned c = 0; c < channels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        if (src[c] != nullptr)
            std::copy (src[c], src[c] + bytes, dst[c]);
        else
            std::fill (dst[c], dst[c] + bytes, kelpie::dsdIdleByte);
    }
    meter (src, bytes);
    if (getState() != stateRecording)
        return 0;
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
    if (written < n * 8)
        writeErrors.fetch_add (n * 8 - written);
    return true;
}
