/*
 * Turns a file into float audio at the output rate ahead of time and serves it to the audio thread
 * from a ring. decodeBlock reads a small step, fades the edges of 1-bit sources, converts the rate
 * if needed and writes the ring, all under the decoder lock. readOutput takes blocks out under the
 * output lock and runs them through the dynamic control. The converter, the rate ratio and the
 * decoded-frame count belong to the decoder lock. Where both locks are needed, the decoder lock
 * comes first.
 */
#include "externals/Kelpie/library/transport/CAudioFilePlayerPcmOutput.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"
#include "externals/Kelpie/library/transport/CRingBufferPcm.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>

namespace
{
// Decoding works in steps of at most this many output frames, so the decoder lock is released often.
constexpr unsigned maxStepFrames = 1023;
// DSD sources decoded as PCM click at their edges; this many frames fade in after a locate and out
// at the end.
constexpr unsigned dsdEdgeFadeFrames = 512;
} // namespace

CAudioFilePlayerPcmOutput::CAudioFilePlayerPcmOutput (unsigned short channelsArg) : CAudioFilePlayerBase (channelsArg)
{
    ring = std::make_unique<CRingBufferPcm> (ringFrames, channels);
    decodeBuffer = std::make_unique<CSimpleBufferPcm> (decodeFrames, channels);
    // One frame of headroom: a step of 1023 output frames' worth of input may round up to 1024 outputs.
    conversionBuffer = std::make_unique<CSimpleBufferPcm> (conversionFrames + 16, channels);
    converter = std::make_unique<CRealTimeFsConverterPcmOutput> (channels);
    // Comes last because it uses the converter made just above. A virtual call in a constructor
    // reaches this class's own version, not that of a class derived from it.
    configureConverter();
}

CAudioFilePlayerPcmOutput::~CAudioFilePlayerPcmOutput()
{
    // Stops the thread before the ring, buffers and converter it works with are destroyed.
    stopForDestruction();
}

bool CAudioFilePlayerPcmOutput::start (int priority)
{
    if (! isInputOpen() || isThreadRunning())
        return false;
    {
        CCriticalSectionLock decoding (decoderLock);
        // With both locks held, neither a decoding step nor a render block can see the ring
        // emptied while the converter still holds old history.
        CCriticalSectionLock output (outputLock);
        ring->flush();
        converter->reset();
        framesDecoded = 0;
    }
    return CAudioFilePlayerBase::start (priority);
}

double CAudioFilePlayerPcmOutput::getBufferFillPercent()
{
    return ring->getFillPercent();
}

double CAudioFilePlayerPcmOutput::getLatencySeconds()
{
    // The converter is reconfigured and run under this lock, so the latency is read under it too.
    CCriticalSectionLock lock (decoderLock);
    return converter->getLatency();
}

void CAudioFilePlayerPcmOutput::configureConverter()
{
    CCriticalSectionLock decoding (decoderLock);
    const auto in = static_cast<unsigned> (inputSampleRate.load());
    const auto out = static_cast<unsigned> (static_cast<int64_t> (getOutputSampleRate()));
    if (converter->setSampleRates (in, out))
    {
        // Input frames per output frame: 96000 Hz to 48000 Hz gives 2.0. It is updated only when
        // the converter accepts the rates, so the two stay in step.
        rateRatio = static_cast<double> (in) / out;
        // readOutput uses the dynamic control under the output lock, so the change is made under
        // that lock as well.
        CCriticalSectionLock output (outputLock);
        dynamicControl->setStartSeconds (converter->getLatency());
    }
}

void CAudioFilePlayerPcmOutput::fillSilence (float** out, unsigned frames, unsigned offset) noexcept
{
    kelpie::clearChannelSamples2 (out, frames, channels, offset);
}

bool CAudioFilePlayerPcmOutput::isEndReached()
{
    return endReachedWith (ring->getReadable());
}

// Takes no lock itself, yet touches state of both the decoding and the output side, so the caller
// has to hold both locks. Zeroing the frame count also makes a 1-bit source fade in again after
// the locate.
void CAudioFilePlayerPcmOutput::dropDecoded (double seconds)
{
    converter->reset();
    ring->flush();
    dynamicControl->setPositionSeconds (seconds);
    framesDecoded = 0;
}

unsigned CAudioFilePlayerPcmOutput::readOutput (float** out, unsigned frames) noexcept
{
    if (frames == 0)
        return 0;
    if (! outputLock.tryEnter())
    {
        // A locate holds the ring; this block is silence rather than a wait.
        fillSilence (out, frames, 0);
        return 0;
    }
    // Testing and clearing the flag in one step applies a pending position once, and before this
    // block is processed.
    if (fadePositionPending.exchange (false, std::memory_order_acq_rel))
        dynamicControl->setPositionSeconds (fadePosition.load (std::memory_order_relaxed));
    // A short read is passed on as it is: only n frames are processed and counted, and the rest of
    // the block is left for the caller to handle.
    const unsigned n = ring->read (out, frames);
    dynamicControl->process (out, n);
    framesOutput.fetch_add (n);
    outputFramesSinceJump.fetch_add (static_cast<int> (n));
    if (n < frames)
        noData.store (true, std::memory_order_release);
    outputLock.leave();
    return n;
}

// Empties the ring only. Unlike dropDecoded it keeps the converter history and the fade position,
// so decoding carries on without a break.
void CAudioFilePlayerPcmOutput::flushOutput()
{
    CCriticalSectionLock decoding (decoderLock);
    CCriticalSectionLock output (outputLock);
    ring->flush();
}

bool CAudioFilePlayerPcmOutput::hasRoomForBlock()
{
    // A small amount is enough, since decodeBlock sizes its step by the free space.
    return ring->canWrite (128);
}

void CAudioFilePlayerPcmOutput::run()
{
    runDecodingLoop();
}

void CAudioFilePlayerPcmOutput::decodeBlock()
{
    CCriticalSectionLock lock (decoderLock);
    if (input == nullptr)
        return;
    // The buffer has the player's channel count, and all of its channels go on to the converter
    // and ring, so those the input lacks are silenced first.
    for (uint16_t c = input->getNumChannels(); c < decodeBuffer->getChannelCount(); ++c)
        decodeBuffer->clearChannel (c);

    const float rate = getOutputSampleRate();
    // Winding plays half a second, then jumps three. At 48000 Hz the jump comes once more than
    // 24000 output frames are decoded, and the excess counts towards the next one.
    const int half = static_cast<int> (rate * 0.5f);
    const int s = getState();
    if ((s == stateFastForward || s == stateRewind) && decodedFramesSinceJump.load() > half)
    {
        input->setPositionSeconds (input->getPositionSeconds() + (s == stateFastForward ? 3.0 : -3.0));
        decodedFramesSinceJump.fetch_sub (half);
    }

    // The step is planned in output frames and scaled to input frames: 1023 at 44100 to 48000 Hz
    // (ratio 0.91875) asks for 939. Rounding down can give 0 when little is free, which is why the
    // failure test below also looks at the request.
    const auto want = static_cast<unsigned> (std::min (ring->getFree(), maxStepFrames) * rateRatio);
    // The cap keeps the read within the decode buffer; it takes effect above a ratio of about 16.
    const unsigned request = std::min (want, decodeFrames);
    unsigned n = input->readFloat (inputChannels (decodeBuffer->getBuffers()), request, 0);
    // Kept apart because n becomes the converter's output count, which does not tell whether the
    // input delivered anything.
    const unsigned read = n;

    if (input->getBitsPerSample() == 1 && n > 0)
    {
        float** buf = decodeBuffer->getBuffers();
        if (framesDecoded < dsdEdgeFadeFrames)
        {
            // The fade can span several steps: with 500 frames decoded and 939 read, just the
            // first 12 are still inside it.
            const auto count = static_cast<uint32_t> (std::min<int64_t> (n, dsdEdgeFadeFrames - framesDecoded));
            kelpie::applyFadeIn (buf, buf, count, channels, dsdEdgeFadeFrames, framesDecoded, 0);
        }
        // Taken after the read, so it counts what follows this block. With 200 left and 939 read,
        // the fade position at the block's start is 512 - 200 - 939 = -627: the fade begins at
        // frame 627 and has covered 312 frames by the block's end.
        const int64_t remaining = input->getRemainingFrames();
        if (remaining < dsdEdgeFadeFrames)
            kelpie::applyFadeOut (buf, buf, n, channels, dsdEdgeFadeFrames, dsdEdgeFadeFrames - remaining - n, 0);
    }
    // Counts input frames, before conversion, while decodedFramesSinceJump below counts output
    // frames.
    framesDecoded += n;

    float** source = decodeBuffer->getBuffers();
    if (converter->isConverting())
    {
        n = converter->process (source, conversionBuffer->getBuffers(), n);
        source = conversionBuffer->getBuffers();
    }
    ring->write (source, n);
    decodedFramesSinceJump.fetch_add (static_cast<int> (n));
    // A read that gives nothing where frames were asked for has failed: nothing more will come.
    if (request > 0 && read == 0)
        inputAtEnd.store (true, std::memory_order_release);

    // Reaching the input's end also opens the gate, or a remainder shorter than the priming mark
    // would never be heard.
    if (ring->getReadable() >= primedFrames || input->getPositionSeconds() >= input->getLengthSeconds())
        noData.store (false, std::memory_order_release);
}
