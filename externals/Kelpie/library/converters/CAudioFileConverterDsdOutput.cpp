/*
 * Turns blocks of input samples into DSD bits and hands them to the output. When the rates differ,
 * primeConverter fills the filters, processBody streams, and flushConverter pushes out what they
 * still hold; processSameRate instead moves packed bits and uses the modulator around the fades.
 * All paths share dsdBuffer as the staging area for writeDsd, so its contents last only until the
 * next block. The modulator keeps its state between calls, so the order of the settle, switch and
 * finish steps matters. Most loops poll stopping() once per block and leave early when it is set.
 */
#include "externals/Kelpie/library/converters/CAudioFileConverterDsdOutput.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/converters/CConverterFamily.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

namespace
{
using M = ConverterMember;
// Marks the table cells whose two rates are equal; createConverter tests for it and builds
// CConverterDsdOutputSameRate instead of a table member.
constexpr M same = M::count;

// The member built for each pair (input 44.1k .. 11.2M down, output 2.8M, 5.6M, 11.2M across).
// clang-format off
constexpr M pairs[9][3] = {
    {M::CConverter44_1kHz_To_2_8MHz, M::CConverter44_1kHz_To_5_6MHz, M::CConverter44_1kHz_To_11_2MHz},
    {M::CConverter48kHz_To_2_8MHz, M::CConverter48kHz_To_5_6MHz, M::CConverter48kHz_To_11_2MHz},
    {M::CConverter88_2kHz_To_2_8MHz, M::CConverter44_1kHz_To_2_8MHz, M::CConverter44_1kHz_To_5_6MHz},
    {M::CConverter96kHz_To_2_8MHz, M::CConverter48kHz_To_2_8MHz, M::CConverter48kHz_To_5_6MHz},
    {M::CConverter176_4kHz_To_2_8MHz, M::CConverter88_2kHz_To_2_8MHz, M::CConverter44_1kHz_To_2_8MHz},
    {M::CConverter192kHz_To_2_8MHz, M::CConverter96kHz_To_2_8MHz, M::CConverter48kHz_To_2_8MHz},
    {same, M::CConverter2_8MHz_To_5_6MHz, M::CConverter2_8MHz_To_11_2MHz},
    {M::CConverter5_6MHz_To_2_8MHz, same, M::CConverter2_8MHz_To_5_6MHz},
    {M::CConverter11_2MHz_To_2_8MHz, M::CConverter5_6MHz_To_2_8MHz, same},
};
// clang-format on

constexpr uint32_t outputRates[3] = {2822400, 5644800, 11289600};

// fillChannels is given 32-bit words, so finishStream passes its float offsets as raw bit
// patterns. Copying with memcpy keeps this within the aliasing rules, which a pointer cast would
// break.
uint32_t floatBits (float f)
{
    uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}
} // namespace

CAudioFileConverterDsdOutput::CAudioFileConverterDsdOutput (uint16_t channels) : CAudioFileConverterBase (channels)
{
    dsdBuffer = std::make_unique<CSimpleBufferDsd> (dsdBytes, getChannelCount());
}

CAudioFileConverterDsdOutput::~CAudioFileConverterDsdOutput() = default;

int CAudioFileConverterDsdOutput::pairIndex (uint32_t inputRate, uint32_t outputRate) noexcept
{
    return pairIndexOf (inputRate, outputRate, outputRates, 3);
}

CConverterDsdOutputDspBase& CAudioFileConverterDsdOutput::dsd() const
{
    // The cast is unchecked and dereferences converter, so this may be called only once
    // createConverter has succeeded, and only DSD-output members may be put in converter.
    return static_cast<CConverterDsdOutputDspBase&> (*converter);
}

bool CAudioFileConverterDsdOutput::createConverter()
{
    if (input == nullptr || output == nullptr)
        return false;
    const int index = pairIndex (input->getSampleRate(), output->getSampleRate());
    return chooseConverter (index, [index] (int channels) -> std::unique_ptr<CConverterDspBase> {
        // Undoes the index arithmetic: index 20 gives row 6 and column 2, which is 2822400 Hz in
        // and 11289600 Hz out.
        const M member = pairs[index / 3][index % 3];
        if (member != same)
            return createDsdOutputMember (member, channels);
        auto s = std::make_unique<CConverterDsdOutputSameRate> (channels);
        if (! s->isUsable())
            return nullptr;
        return s;
    });
}

void CAudioFileConverterDsdOutput::setupDynamicControl()
{
    // The input rate is the right one here, because the gain is applied to samples before they are
    // converted.
    dynamicControl->setSampleRate (input->getSampleRate());
    dynamicControl->setDurationSeconds (input->getLengthSeconds());
}

uint32_t CAudioFileConverterDsdOutput::computeBlockFrames()
{
    // The largest input block whose bits still fit dsdBuffer. With 4096 bytes and a ratio of 64 up
    // to 1 down, 32768 / 64 gives 512 frames. Multiplying before dividing keeps the precision, and
    // the division rounds down, so the block errs on the small side.
    const uint32_t byOutput = dsdBuffer->getSize() * 8 * converter->getDownFactor() / converter->getUpFactor();
    return std::min (byOutput, inputBuffer->getSize());
}

bool CAudioFileConverterDsdOutput::prepare()
{
    // The splice buffers are made here, once per set-up, so the switches allocate nothing.
    const uint32_t bytes = blockFrames / 8;
    if (spliceInput == nullptr || spliceInput->getSize() != bytes)
    {
        // Both buffers are replaced together, so testing the size of spliceInput covers
        // spliceRemodulated too.
        spliceInput = std::make_unique<CSimpleBufferDsd> (bytes, getChannelCount());
        spliceRemodulated = std::make_unique<CSimpleBufferDsd> (bytes, getChannelCount());
    }
    return true;
}

uint32_t CAudioFileConverterDsdOutput::writeDsd (uint8_t* const* buffer, uint32_t bits)
{
    // The modulator can answer zero bits for a block; nothing is then up-mixed or sent to the
    // output.
    if (bits == 0)
        return 0;
    upMixBytes (buffer, bits / 8);
    return checkWrite (output->writeDsd (buffer, bits), bits);
}

float CAudioFileConverterDsdOutput::wrappedIntegrator (int channel) const
{
    // A single turn of 2 is added or taken away, so 1.25 becomes -0.75. Values within [-3, 3] end
    // up in range; one further out would not.
    float v = dsd().getSdmIntegratorValue (0, channel);
    if (v < -1.0f)
        v += 2.0f;
    else if (v > 1.0f)
        v -= 2.0f;
    return v;
}

void CAudioFileConverterDsdOutput::primeConverter()
{
    // The bits made here are never written. They land in dsdBuffer, and later blocks overwrite
    // them.
    feedFadedLatency ([this] (float** in, uint32_t frames) {
        const uint32_t c = dynamicControl->process (in, frames);
        dsd().process (in, dsdBuffer->getBuffers(), c);
    });
    // The real output starts from a modulator at rest; the filters keep the primed history.
    dsd().resetSdm();
}

void CAudioFileConverterDsdOutput::processBody()
{
    float** in = inputBuffer->getBuffers();
    while (! stopping())
    {
        const uint32_t got = readFloat (in, blockFrames);
        if (got == 0)
            return;
        // The dynamic control changes the block in place and answers how many frames to go on
        // with, so c and not got is passed to the modulator.
        const uint32_t c = dynamicControl->process (in, got);
        writeDsd (dsdBuffer->getBuffers(), dsd().process (in, dsdBuffer->getBuffers(), c));
        notifyProgress();
    }
}

void CAudioFileConverterDsdOutput::flushConverter()
{
    // Feeds the latency's worth of zeros so that the last real samples leave the filters. One
    // clear of the input buffer serves all the rounds.
    const uint32_t L = latencyFrames (true);
    inputBuffer->clear();
    for (uint32_t fed = 0; fed < L;)
    {
        if (stopping())
            return;
        const uint32_t n = std::min (L - fed, blockFrames);
        fed += n;
        writeDsd (dsdBuffer->getBuffers(), dsd().process (inputBuffer->getBuffers(), dsdBuffer->getBuffers(), n));
        notifyProgress();
    }
    if (! stopping())
        finishStream();
}

void CAudioFileConverterDsdOutput::notifyProgress()
{
    fillLevels ([this] (uint16_t c) { return dsd().getSdmInputLevelDb (c); });
    notifyLevels (dsd().isSdmOverloaded() ? 2 : 0);
}

// ---- same rate: the input's own bits, with re-modulated fades

void CAudioFileConverterDsdOutput::processSameRate()
{
    // Runs in up to three parts: a re-modulated fade-in, copied bits, and a re-modulated fade-out.
    // A part whose fade length is zero is skipped together with its switch.
    input->setPositionSeconds (0.0);
    if (dynamicControl->getFadeInSeconds() > 0.0f)
    {
        remodulateFadeIn();
        if (stopping() || ! switchToCopy())
            return;
    }
    if (dynamicControl->getFadeOutSeconds() > 0.0f)
    {
        // Copying stops two blocks short of the fade, since switchToRemodulation reads a further
        // block to find its match. With blocks of 4096 frames and a fade starting at 100000, a
        // copy begins only while the position is below 91808.
        while (dynamicControl->getFadeOutStartFrame() - (input->getPositionFrames() + 2 * int64_t {blockFrames}) > 0)
        {
            if (stopping() || copyDsdBlock() == 0)
                return;
        }
        if (! switchToRemodulation())
            return;
        remodulateToEnd();
        if (stopping())
            return;
        // Needed only on this path: the last bits came from the modulator, while a stream that
        // ends in copied bits has nothing to settle.
        finishStream();
        return;
    }
    while (! stopping() && copyDsdBlock() != 0)
    {
    }
}

uint32_t CAudioFileConverterDsdOutput::copyDsdBlock()
{
    // Returns 0 both at the end of the input and when the write reports nothing, and the callers
    // end their loops on either.
    const uint32_t bits = readDsd (dsdBuffer->getBuffers(), dsdBuffer->getSize() * 8);
    if (bits == 0)
        return 0;
    const uint32_t written = writeDsd (dsdBuffer->getBuffers(), bits);
    notifyPlainProgress();
    return written;
}

void CAudioFileConverterDsdOutput::remodulateWhile (bool untilFadeInEnds)
{
    // Ties the gain curve to the input's present position; after a stretch of copied bits the
    // dynamic control has not followed the reads.
    dynamicControl->setPositionSeconds (input->getPositionSeconds());
    dsd().setSdmDither (true);
    float** in = inputBuffer->getBuffers();
    // With false, only the end of the input or a stop request ends the loop.
    while (! untilFadeInEnds || dynamicControl->getFadeInSeconds() > input->getPositionSeconds())
    {
        if (stopping())
            return;
        const uint32_t got = readFloat (in, blockFrames);
        if (got == 0)
            return;
        const uint32_t c = dynamicControl->processCopy (in, in, got);
        writeDsd (dsdBuffer->getBuffers(), dsd().modulate (in, dsdBuffer->getBuffers(), c));
        notifyPlainProgress();
    }
}

void CAudioFileConverterDsdOutput::remodulateFadeIn()
{
    remodulateWhile (true);
}

void CAudioFileConverterDsdOutput::remodulateToEnd()
{
    remodulateWhile (false);
}

bool CAudioFileConverterDsdOutput::switchToCopy()
{
    auto& conv = dsd();
    conv.setSdmDither (false);
    const uint16_t n = inputChannels();
    float offset[2] = {};
    // The factor is 1 / 131072, the inverse of settleSamples. An integrator at 0.5 gets about
    // -0.0000038 per sample, which adds up to -0.5 over the whole settling run.
    for (uint16_t c = 0; c < n && c < 2; ++c)
        offset[c] = wrappedIntegrator (c) * -7.6293945e-06f;

    // Settling: a constant that removes the first integrator's value, so the modulator approaches a
    // state from which the input's own bits can follow.
    float** in = inputBuffer->getBuffers();
    for (uint32_t done = 0; done < settleSamples;)
    {
        if (stopping())
            return false;
        const uint32_t got = readFloat (in, std::min (settleSamples - done, blockFrames));
        if (got == 0)
            return false;
        done += got;
        inputBuffer->addToChannels (offset);
        writeDsd (dsdBuffer->getBuffers(), conv.modulate (in, dsdBuffer->getBuffers(), got));
    }
    inputBuffer->clear();

    uint8_t** A = spliceInput->getBuffers();
    uint8_t** B = spliceRemodulated->getBuffers();
    // A receives the next stretch of input bits, and B the same stretch after a pass through the
    // modulator, so the two can be compared.
    const uint32_t r = readDsd (A, blockFrames);
    const uint32_t k = kelpie::expandDsdToSamples (A, in, r / 8, n, 0);
    const uint32_t bits = conv.modulate (in, B, 8 * k);
    // The modulator's delay: B shifted by two bytes lines up with A.
    writeDsd (B, std::min<uint32_t> (bits, 16));
    // Comparing B from byte 2 with A from byte 0 cancels the delay. For a block of 512 bytes, 510
    // are compared; if all 510 come back, the tail adds the last 2 and the whole of A's span is
    // covered.
    const uint32_t len = bits > 16 ? kelpie::findDsdBitRunMatch (B, A, dsdBuffer->getBuffers(), (bits - 16) / 8, n, 2, 0, 0) : 0;
    // The last two bytes of A, which the shifted comparison could not reach, follow as they are.
    const uint32_t tail = std::min<uint32_t> (2, r / 8 > len ? r / 8 - len : 0);
    for (uint16_t c = 0; c < n; ++c)
        std::memcpy (dsdBuffer->getChannel (c) + len, A[c] + len, tail);
    writeDsd (dsdBuffer->getBuffers(), 8 * (len + tail));
    return ! stopping();
}

bool CAudioFileConverterDsdOutput::switchToRemodulation()
{
    auto& conv = dsd();
    // Starts the modulator from rest, because the copied bits never passed through it and its
    // state is stale.
    conv.resetSdm();
    conv.setSdmDither (false);
    const uint16_t n = inputChannels();
    uint8_t** A = spliceInput->getBuffers();
    uint8_t** B = spliceRemodulated->getBuffers();
    const uint32_t r = readDsd (A, blockFrames);
    const uint32_t k = kelpie::expandDsdToSamples (A, inputBuffer->getBuffers(), r / 8, n, 0);
    const uint32_t bits = conv.modulate (inputBuffer->getBuffers(), B, 8 * k);
    // The mirror image of switchToCopy: A leads and B is read from byte 2. No tail is added, since
    // the modulator still holds its delayed bits and gives them out with the next block.
    const uint32_t len = bits > 16 ? kelpie::findDsdBitRunMatch (A, B, dsdBuffer->getBuffers(), (bits - 16) / 8, n, 0, 2, 0) : 0;
    writeDsd (dsdBuffer->getBuffers(), 8 * len);
    return ! stopping();
}

bool CAudioFileConverterDsdOutput::finishStream()
{
    auto& conv = dsd();
    conv.setSdmDither (false);
    // One input sample makes one bit, so the chunk is limited by the sample buffer and by eight
    // times the byte buffer.
    const uint32_t chunk = std::min (inputBuffer->getSize(), 8 * dsdBuffer->getSize());
    const uint16_t n = inputChannels();
    float** in = inputBuffer->getBuffers();
    uint32_t done = 0;
    do
    {
        if (stopping())
            return false;
        // A constant recomputed from the remaining count walks the first integrator to zero.
        uint32_t offset[2] = {};
        // The divisor cannot be zero, as each pass starts with done below settleSamples.
        // Recomputing it per chunk corrects any drift left by the chunks before.
        for (uint16_t c = 0; c < n && c < 2; ++c)
            offset[c] = floatBits (-wrappedIntegrator (c) / static_cast<float> (settleSamples - done));
        inputBuffer->fillChannels (offset);
        const uint32_t count = std::min (chunk, settleSamples - done);
        done += count;
        writeDsd (dsdBuffer->getBuffers(), conv.modulate (in, dsdBuffer->getBuffers(), count));
    } while (done < settleSamples);

    inputBuffer->clear();
    // Modulates one chunk of silence after settling, then scans it in place; only the k bytes that
    // the scan answers are written.
    const uint32_t bits = conv.modulate (in, dsdBuffer->getBuffers(), chunk);
    const uint32_t k = kelpie::scanDsdIdleRuns (dsdBuffer->getBuffers(), dsdBuffer->getBuffers(), bits / 8, n, 0, 0, false);
    writeDsd (dsdBuffer->getBuffers(), 8 * k);
    return true;
}
