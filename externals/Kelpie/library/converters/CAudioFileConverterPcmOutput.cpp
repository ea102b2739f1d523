/*
 * Converts input blocks to PCM, applies the gain to the result and writes it. For differing rates
 * the converter runs first and the dynamic control second, with inputBuffer and outputBuffer as
 * the two ends; flushConverter then drains the filters under a closing ramp. For equal rates
 * processSameRate goes around the converter: it applies gain near the fades and copies the samples
 * in between. The roll-off setting takes part only when a converter is chosen, so it has to be set
 * before a conversion starts.
 */
#include "externals/Kelpie/library/converters/CAudioFileConverterPcmOutput.h"

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/converters/CConverterFamily.h"
#include "externals/Kelpie/library/transport/CDynamicControl.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"

#include <algorithm>

namespace
{
using M = ConverterMember;
// Has the same value as byRollOff, so a table cell alone cannot tell the two cases apart; the pair
// index decides.
constexpr M same = M::count;
// Placeholder of the two pairs that choose by roll-off.
constexpr M byRollOff = M::count;

// The member built for each pair (input 44.1k .. 11.2M down, output 44.1k .. 192k across); a member
// serves every pair of its own ratio.
// clang-format off
constexpr M pairs[9][6] = {
    {same, M::CConverter44_1kHz_To_48kHz, M::CConverter44_1kHz_To_88_2kHz, M::CConverter44_1kHz_To_96kHz, M::CConverter44_1kHz_To_176_4kHz, M::CConverter44_1kHz_To_192kHz},
    {M::CConverter48kHz_To_44_1kHz, same, M::CConverter48kHz_To_88_2kHz, M::CConverter44_1kHz_To_88_2kHz, M::CConverter48kHz_To_176_4kHz, M::CConverter44_1kHz_To_176_4kHz},
    {M::CConverter88_2kHz_To_44_1kHz, M::CConverter88_2kHz_To_48kHz, same, M::CConverter44_1kHz_To_48kHz, M::CConverter44_1kHz_To_88_2kHz, M::CConverter44_1kHz_To_96kHz},
    {M::CConverter96kHz_To_44_1kHz, M::CConverter88_2kHz_To_44_1kHz, M::CConverter48kHz_To_44_1kHz, same, M::CConverter48kHz_To_88_2kHz, M::CConverter44_1kHz_To_88_2kHz},
    {M::CConverter176_4kHz_To_44_1kHz, M::CConverter176_4kHz_To_48kHz, M::CConverter88_2kHz_To_44_1kHz, M::CConverter88_2kHz_To_48kHz, same, M::CConverter44_1kHz_To_48kHz},
    {M::CConverter192kHz_To_44_1kHz, M::CConverter176_4kHz_To_44_1kHz, M::CConverter96kHz_To_44_1kHz, M::CConverter88_2kHz_To_44_1kHz, M::CConverter48kHz_To_44_1kHz, same},
    {M::CConverter2_8MHz_To_44_1kHz, M::CConverter2_8MHz_To_48kHz, M::CConverter2_8MHz_To_88_2kHz, M::CConverter2_8MHz_To_96kHz, byRollOff, byRollOff},
    {M::CConverter5_6MHz_To_44_1kHz, M::CConverter5_6MHz_To_48kHz, M::CConverter2_8MHz_To_44_1kHz, M::CConverter2_8MHz_To_48kHz, M::CConverter2_8MHz_To_88_2kHz, M::CConverter2_8MHz_To_96kHz},
    {M::CConverter11_2MHz_To_44_1kHz, M::CConverter11_2MHz_To_48kHz, M::CConverter5_6MHz_To_44_1kHz, M::CConverter5_6MHz_To_48kHz, M::CConverter2_8MHz_To_44_1kHz, M::CConverter2_8MHz_To_48kHz},
};
// clang-format on

constexpr int rollOffPair176 = 40;
// Follows from 6 x 6 + 5, the row of 2822400 Hz and the column of 192000 Hz; the 176400 Hz pair
// beside it is 6 x 6 + 4. Both must change if rows or columns are added to the table before them.
constexpr int rollOffPair192 = 41;

// An index other than rollOffPair176 counts as the 192000 Hz pair, so callers check the index
// first. An unknown roll-off gives M::count, which createConverter turns into a failure.
M rollOffMember (int index, int rollOff)
{
    const bool to176 = index == rollOffPair176;
    switch (rollOff)
    {
        case CAudioFileConverterPcmOutput::rollOffFast:
            return to176 ? M::CConverter2_8MHz_To_176_4kHz_FastRolloff : M::CConverter2_8MHz_To_192kHz_FastRolloff;
        case CAudioFileConverterPcmOutput::rollOffSlow:
            return to176 ? M::CConverter2_8MHz_To_176_4kHz_SlowRolloff : M::CConverter2_8MHz_To_192kHz_SlowRolloff;
        case CAudioFileConverterPcmOutput::rollOffPlain:
            return to176 ? M::CConverter2_8MHz_To_176_4kHz : M::CConverter2_8MHz_To_192kHz;
        default:
            return M::count;
    }
}

constexpr uint32_t outputRates[6] = {44100, 48000, 88200, 96000, 176400, 192000};

CConverterPcmOutputDspBase& pcm (const std::unique_ptr<CConverterDspBase>& c)
{
    // Requires a converter to be present and to be a PCM-output one; neither is checked.
    return static_cast<CConverterPcmOutputDspBase&> (*c);
}
} // namespace

CAudioFileConverterPcmOutput::CAudioFileConverterPcmOutput (uint16_t channels) : CAudioFileConverterBase (channels)
{
    outputBuffer = std::make_unique<CSimpleBufferPcm> (outputFrames, getChannelCount());
}

CAudioFileConverterPcmOutput::~CAudioFileConverterPcmOutput() = default;

int CAudioFileConverterPcmOutput::pairIndex (uint32_t inputRate, uint32_t outputRate) noexcept
{
    return pairIndexOf (inputRate, outputRate, outputRates, 6);
}

void CAudioFileConverterPcmOutput::setRollOff (int value)
{
    // A change during a conversion is ignored, not postponed, so the running converter is never
    // dropped under the loop that uses it.
    if (value == rollOff || isConverting())
        return;
    rollOff = value;
    // Other pairs do not depend on the roll-off and keep their converter. The index is reset along
    // with the pointer so that it does not name a converter that is gone.
    if (converterIndex == rollOffPair176 || converterIndex == rollOffPair192)
    {
        converter.reset();
        converterIndex = -1;
    }
}

bool CAudioFileConverterPcmOutput::createConverter()
{
    if (input == nullptr || output == nullptr)
        return false;
    const int index = pairIndex (input->getSampleRate(), output->getSampleRate());
    return chooseConverter (index, [this, index] (int channels) -> std::unique_ptr<CConverterDspBase> {
        M member = pairs[index / 6][index % 6];
        // This test has to come before the one for same: cells 40 and 41 hold the same value and
        // would otherwise get the plain copying converter.
        if (index == rollOffPair176 || index == rollOffPair192)
        {
            member = rollOffMember (index, rollOff);
            if (member == M::count)
                return nullptr;
        }
        else if (member == same)
        {
            return std::make_unique<CConverterPcmOutputSameRate> (channels);
        }
        return createPcmOutputMember (member, channels);
    });
}

void CAudioFileConverterPcmOutput::setupDynamicControl()
{
    // The gain works on converted blocks, so its frame counts are in output frames, while the
    // duration in seconds holds at either rate.
    dynamicControl->setSampleRate (output->getSampleRate());
    dynamicControl->setDurationSeconds (input->getLengthSeconds());
}

uint32_t CAudioFileConverterPcmOutput::computeBlockFrames()
{
    // Limits the input so that its converted frames fit outputBuffer. At 160 up to 147 down, 4096
    // x 147 / 160 gives 3763 frames, which become at most 4096 again.
    const uint32_t byOutput = outputBuffer->getSize() * converter->getDownFactor() / converter->getUpFactor();
    return std::min (byOutput, inputBuffer->getSize());
}

void CAudioFileConverterPcmOutput::primeConverter()
{
    // The converted frames are dropped; the call serves only to fill the filter history before
    // processBody starts.
    feedFadedLatency ([this] (float** in, uint32_t frames) { pcm (converter).process (in, outputBuffer->getBuffers(), frames); });
}

void CAudioFileConverterPcmOutput::processBody()
{
    float** in = inputBuffer->getBuffers();
    float** out = outputBuffer->getBuffers();
    while (! stopping())
    {
        const uint32_t got = readFloat (in, blockFrames);
        if (got == 0)
            return;
        // Three counts are in play: got frames read, m frames converted and c frames left by the
        // dynamic control. Only c may be written.
        const uint32_t m = pcm (converter).process (in, out, got);
        const uint32_t c = dynamicControl->process (out, m);
        upMix (out, c);
        checkWrite (output->writeFloat (out, c), c);
        notifyProgress();
    }
}

void CAudioFileConverterPcmOutput::flushConverter()
{
    const uint32_t L = latencyFrames (true);
    // The latency in output frames, which is the length of the closing ramp. The 64-bit product
    // avoids overflow; 1000 input frames at 160 up to 147 down give 1088.
    const uint32_t T = static_cast<uint32_t> (uint64_t {L} * converter->getUpFactor() / converter->getDownFactor());
    float** in = inputBuffer->getBuffers();
    float** out = outputBuffer->getBuffers();
    int64_t written = 0;
    inputBuffer->clear();
    for (uint32_t fed = 0; fed < L;)
    {
        if (stopping())
            return;
        const uint32_t n = std::min (L - fed, blockFrames);
        fed += n;
        const uint32_t m = pcm (converter).process (in, out, n);
        const uint32_t c = dynamicControl->process (out, m);
        // The frames already written place this block on the ramp, so the fade carries on across
        // blocks instead of starting again in each.
        const uint32_t f = kelpie::applyFadeOut (out, out, c, inputChannels(), T, written, 0);
        upMix (out, f);
        written += checkWrite (output->writeFloat (out, f), f);
        notifyProgress();
    }
}

void CAudioFileConverterPcmOutput::processSameRate()
{
    float** in = inputBuffer->getBuffers();
    float** out = outputBuffer->getBuffers();
    // Fade-in, through the dynamic control.
    while (input->getPositionFrames() < dynamicControl->getFadeInFrames() && ! stopping())
    {
        const uint32_t got = readFloat (in, blockFrames);
        if (got == 0)
            break;
        const uint32_t c = dynamicControl->processCopy (in, out, got);
        upMix (out, c);
        checkWrite (output->writeFloat (out, c), c);
        notifyPlainProgress();
    }
    // The body as it stands in the file: integer words pass unchanged.
    const bool integers = input->getBitsPerSample() < 32 && output->getBitsPerSample() < 32;
    // The same storage serves as float samples or as 32-bit integer words; within one pass the
    // read, the up-mix and the write must agree on which.
    auto* words = reinterpret_cast<int32_t* const*> (out);
    // The copy applies no gain, so it must not reach into the fade-out. With blocks of 4096 frames
    // and a fade starting at 100000, the last copy begins below 95904 and so ends before the fade.
    while (dynamicControl->getFadeOutStartFrame() - (input->getPositionFrames() + int64_t {blockFrames}) > 0 && ! stopping())
    {
        const uint32_t got = integers ? readInt (words, blockFrames) : readFloat (out, blockFrames);
        if (got == 0)
            break;
        upMix (out, got);
        checkWrite (integers ? output->writeInt (words, got) : output->writeFloat (out, got), got);
        notifyPlainProgress();
    }
    // Fade-out, placed where the copy left off.
    dynamicControl->setPositionSeconds (input->getPositionSeconds());
    // Runs to the end of the input, and so also carries the unfaded frames between the last copied
    // block and the start of the fade.
    while (! stopping())
    {
        const uint32_t got = readFloat (in, blockFrames);
        if (got == 0)
            return;
        const uint32_t c = dynamicControl->processCopy (in, out, got);
        upMix (out, c);
        checkWrite (output->writeFloat (out, c), c);
        notifyPlainProgress();
    }
}

void CAudioFileConverterPcmOutput::notifyProgress()
{
    // Collects the highest peak over the channels while fillLevels asks for them one by one, so it
    // can be tested only after that call.
    float top = CDynamicControl::noPeak;
    fillLevels ([this, &top] (uint16_t c) {
        const float peak = dynamicControl->getPeakAndReset (c);
        top = std::max (top, peak);
        return peak;
    });
    // A peak above 0 is reported as 2 only for output words below 32 bits; 32-bit output reports 0
    // whatever the peak.
    notifyLevels (output->getBitsPerSample() < 32 && top > 0.0f ? 2 : 0);
}
