#include "externals/Kelpie/library/transport/CAudioFilePlayerDsdOutput.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/transport/CRingBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/transport/PeakLevel.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>

namespace
{
// Levels of 1-bit audio are given relative to half modulation.
constexpr float halfModulationDb = 6.0206f;

uint8_t* const* asBytes (float* const* out) noexcept
{
    return reinterpret_cast<uint8_t* const*> (out);
}
} // namespace

CAudioFilePlayerDsdOutput::CAudioFilePlayerDsdOutput (unsigned short channelsArg) : CAudioFilePlayerBase (channelsArg)
{
    inputSampleRate.store (rate);
    outputSampleRate.store (static_cast<float> (rate));
    dsdBuffer = std::make_unique<CSimpleBufferDsd> (blockBytes, channels);
    meterBuffer = std::make_unique<CSimpleBufferPcm> (meterFrames, channels);
    ring = std::make_unique<CRingBufferDsd> (ringBytes, channels);
    meterFilter = std::make_unique<CDecimationFilter> (channels);
    meterFilter->setAttenuation (60.0);
    meterFilter->setDecimation (193, rate, 44100, 64, 0.0);
    for (auto& p : peaks)
        p.store (-200.0f);
}

CAudioFilePlayerDsdOutput::~CAudioFilePlayerDsdOutput()
{
    stopForDestruction();
}

bool CAudioFilePlayerDsdOutput::start (int priority)
{
    if (! isInputOpen() || isThreadRunning())
        return false;
    {
        CCriticalSectionLock decoding (decoderLock);
        if (input->getBitsPerSample() != 1)
            return false;
        CCriticalSectionLock output (outputLock);
        ring->flush();
        meterFilter->reset();
    }
    return CAudioFilePlayerBase::start (priority);
}

double CAudioFilePlayerDsdOutput::getBufferFillPercent()
{
    return ring->getFillPercent();
}

void CAudioFilePlayerDsdOutput::getLevels (float* decibels)
{
    for (unsigned c = 0; c < channels; ++c)
        decibels[c] = peaks[c].exchange (-200.0f);
}

void CAudioFilePlayerDsdOutput::fillSilence (float** out, unsigned samples, unsigned offset) noexcept
{
    kelpie::fillDsdSilence (asBytes (out), samples / 8, static_cast<uint32_t> (channels), offset / 8, false);
}

bool CAudioFilePlayerDsdOutput::isEndReached()
{
    return endReachedWith (ring->getReadable());
}

void CAudioFilePlayerDsdOutput::locateInput (double seconds)
{
    noData.store (true, std::memory_order_release);
    CCriticalSectionLock decoding (decoderLock);
    if (input == nullptr)
        return;
    basePosition.store (input->setPositionSeconds (seconds));
    CCriticalSectionLock output (outputLock);
    noData.store (true, std::memory_order_release);
    ring->flush();
    meterFilter->reset();
    framesOutput.store (0);
    outputFramesSinceJump.store (0);
    decodedFramesSinceJump.store (0);
}

void CAudioFilePlayerDsdOutput::meter (uint8_t* const* bytes, unsigned count) noexcept
{
    const unsigned sliceBytes = meterFrames / 8;
    float** samples = meterBuffer->getBuffers();
    for (unsigned done = 0; done < count; done += sliceBytes)
    {
        const unsigned n = std::min (sliceBytes, count - done);
        const uint8_t* src[maxChannels] = {};
        for (unsigned c = 0; c < channels; ++c)
            src[c] = bytes[c] + done;
        kelpie::expandDsdToSamples (src, samples, n, static_cast<uint32_t> (channels), 0);
        const unsigned m = meterFilter->process (samples, samples, n * 8);
        // A slice too short to reach the next decimated sample measures nothing.
        if (m == 0)
            continue;
        for (unsigned c = 0; c < channels; ++c)
            kelpie::raisePeak (peaks[c], kelpie::peakAbs (samples[c], m) + halfModulationDb);
    }
}

unsigned CAudioFilePlayerDsdOutput::readOutput (float** out, unsigned samples) noexcept
{
    const unsigned want = samples / 8;
    if (want == 0)
        return 0;
    if (! outputLock.tryEnter())
    {
        fillSilence (out, samples, 0);
        return 0;
    }
    const unsigned got = ring->read (asBytes (out), want);
    meter (asBytes (out), got);
    const unsigned result = got * 8;
    framesOutput.fetch_add (result);
    outputFramesSinceJump.fetch_add (static_cast<int> (result));
    // Compared in whole bytes: a block that is not a multiple of 8 samples is not a stall.
    if (got < want)
        noData.store (true, std::memory_order_release);
    outputLock.leave();
    return result;
}

bool CAudioFilePlayerDsdOutput::hasRoomForBlock()
{
    return ring->canWrite (blockBytes);
}

void CAudioFilePlayerDsdOutput::run()
{
    runDecodingLoop();
}

void CAudioFilePlayerDsdOutput::flushOutput()
{
    CCriticalSectionLock decoding (decoderLock);
    CCriticalSectionLock output (outputLock);
    ring->flush();
    meterFilter->reset();
}

void CAudioFilePlayerDsdOutput::decodeBlock()
{
    // Channels the input does not fill stay idle.
    dsdBuffer->clear();
    CCriticalSectionLock lock (decoderLock);
    if (input == nullptr)
        return;
    const int half = static_cast<int> (getOutputSampleRate() * 0.5f);
    const int s = getState();
    if ((s == stateFastForward || s == stateRewind) && decodedFramesSinceJump.load() > half)
    {
        input->setPositionSeconds (input->getPositionSeconds() + (s == stateFastForward ? 3.0 : -3.0));
        decodedFramesSinceJump.fetch_sub (half);
    }
    const uint32_t samples = input->readDsd (inputChannels (dsdBuffer->getBuffers()), blockBytes * 8, 0);
    const uint32_t written = ring->write (dsdBuffer->getBuffers(), std::min<uint32_t> (samples / 8, blockBytes));
    decodedFramesSinceJump.fetch_add (static_cast<int> (written * 8));
    if (ring->getReadable() > primedBytes || input->getPositionSeconds() >= input->getLengthSeconds())
        noData.store (false, std::memory_order_release);
}
