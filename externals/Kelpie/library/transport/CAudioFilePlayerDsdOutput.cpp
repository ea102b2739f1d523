/*
 * Decodes 1-bit audio on a worker thread into a per-channel byte ring and hands it to the audio
 * thread as whole bytes. decodeBlock fills the ring under the decoder lock, and readOutput drains
 * and meters it under the output lock, so the two sides meet in the ring and the no-data flag.
 * Code that needs both locks takes the decoder lock first. Sample counts at the interface are
 * divided by 8 for the ring and multiplied back for the counters.
 */
#include "externals/Kelpie/library/transport/CAudioFilePlayerDsdOutput.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/transport/CRingBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/DsdBlockMeter.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>

namespace
{
// Only the pointer type changes; nothing is converted, so the arrays behind it must already hold
// packed bits.
uint8_t* const* asBytes (float* const* out) noexcept
{
    return reinterpret_cast<uint8_t* const*> (out);
}
} // namespace

CAudioFilePlayerDsdOutput::CAudioFilePlayerDsdOutput (unsigned short channelsArg) : CAudioFilePlayerBase (channelsArg)
{
    // Both rates are fixed here and configureConverter does nothing, so this path involves no rate
    // conversion.
    inputSampleRate.store (rate);
    outputSampleRate.store (static_cast<float> (rate));
    dsdBuffer = std::make_unique<CSimpleBufferDsd> (blockBytes, channels);
    ring = std::make_unique<CRingBufferDsd> (ringBytes, channels);
    meter = std::make_unique<DsdBlockMeter> (channels, meterFrames);
    for (auto& p : peaks)
        p.store (-200.0f);
}

CAudioFilePlayerDsdOutput::~CAudioFilePlayerDsdOutput()
{
    // The thread must end while this class is still whole: it runs the overrides below and uses
    // the ring and buffers, which are destroyed before the base destructor runs.
    stopForDestruction();
}

bool CAudioFilePlayerDsdOutput::start (int priority)
{
    if (! isInputOpen() || isThreadRunning())
        return false;
    {
        CCriticalSectionLock decoding (decoderLock);
        // Checked under the decoder lock, and before the flush, so a refused input leaves the ring
        // and the meter history as they were.
        if (input == nullptr || input->getBitsPerSample() != 1)
            return false;
        CCriticalSectionLock output (outputLock);
        ring->flush();
        meter->reset();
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
    // Length and offset both arrive in 1-bit samples and are turned into bytes: 1024 samples at
    // offset 512 fill 128 bytes from byte 64.
    kelpie::fillDsdSilence (asBytes (out), samples / 8, static_cast<uint32_t> (channels), offset / 8, false);
}

bool CAudioFilePlayerDsdOutput::isEndReached()
{
    return endReachedWith (ring->getReadable());
}

void CAudioFilePlayerDsdOutput::dropDecoded (double)
{
    ring->flush();
    meter->reset();
}

unsigned CAudioFilePlayerDsdOutput::readOutput (float** out, unsigned samples) noexcept
{
    const unsigned want = samples / 8;
    if (want == 0)
        return 0;
    // The audio thread must not wait for a flush, so a taken lock costs one silent block. The
    // no-data flag and the counters stay unchanged in that case.
    if (! outputLock.tryEnter())
    {
        fillSilence (out, samples, 0);
        return 0;
    }
    const unsigned got = ring->read (asBytes (out), want);
    meter->measure (asBytes (out), got, peaks);
    // Counters and the result go back to samples. A request for 1028 samples wants 128 bytes; when
    // all are there the result is 1024 and the gate stays open.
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
    // Room for a full block is required up front, because decodeBlock reads a whole block from the
    // input whatever the ring can take.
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
    meter->reset();
}

void CAudioFilePlayerDsdOutput::decodeBlock()
{
    // Channels the input does not fill stay idle.
    dsdBuffer->clear();
    CCriticalSectionLock lock (decoderLock);
    if (input == nullptr)
        return;
    // Half a second is 1411200 samples here. While winding, each half second decoded is followed
    // by a jump of three seconds, which gives audible snippets.
    const int half = static_cast<int> (getOutputSampleRate() * 0.5f);
    const int s = getState();
    if ((s == stateFastForward || s == stateRewind) && decodedFramesSinceJump.load() > half)
    {
        input->setPositionSeconds (input->getPositionSeconds() + (s == stateFastForward ? 3.0 : -3.0));
        // Subtracting rather than zeroing keeps the overshoot: 44 blocks of 32768 samples make
        // 1441792, so 30592 count towards the next snippet.
        decodedFramesSinceJump.fetch_sub (half);
    }
    const uint32_t samples = input->readDsd (inputChannels (dsdBuffer->getBuffers()), blockBytes * 8, 0);
    const uint32_t written = ring->write (dsdBuffer->getBuffers(), std::min<uint32_t> (samples / 8, blockBytes));
    decodedFramesSinceJump.fetch_add (static_cast<int> (written * 8));
    // The second condition opens the gate for a file, or the rest of one, too short to pass the
    // priming mark; without it such audio would stay silent.
    if (ring->getReadable() > primedBytes || input->getPositionSeconds() >= input->getLengthSeconds())
        noData.store (false, std::memory_order_release);
}
