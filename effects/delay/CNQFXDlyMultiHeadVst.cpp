/*
 * Feeds a mono sum of the input into one delay line and mixes three taps of it back into both
 * channels. stepChanged and writeVoicing turn settings into gains, distances and filter terms
 * behind `params`; processAudio reads them from the block it is handed and glides four gains
 * towards their targets sample by sample. In the loop the taps pass a low cut and a soft limiter,
 * join the input through the feedback gain, and return to the line through the tone filter. The
 * constructor writes the voicing and the low cut itself, because the base has just zeroed Params.
 */
#include "effects/delay/CNQFXDlyMultiHeadVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cmath>
#include <cstddef>

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<7> kTable = []
{
    // Row order is the parameter index: the cases of stepChanged and the tapParameter and
    // factorParameter below count these rows, so inserting one means renumbering them.
    ModelTable<7> t;
    t.add (makeRecord ("TIME", "ms", 4, 2000, 1.0f, 2000.0f, 205.0f, 0, 1, 1), textRule (ValueFormat::integer));
    t.add (makeRecord ("FEEDBACK", "", 0, 101, 0.0f, 100.0f, 40.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TONE", "", 0, 91, 0.0f, 90.0f, 52.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("MODE", "", 1, 5, 0.0f, 4.0f, 2.0f, 0, 0, 0), textRule (ValueFormat::choicePlusOne));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 60.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("INPUT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    return t;
}();
const TableModelSpec kSpec {
    .displayName = "MULTI HEAD",
    .uniqueId = makeFourCC ('D', 'E', 'M', 'H'),
    .records = kTable.records.data(),
    .texts = kTable.texts.data(),
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::delayTime,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 2.0f,
};
} // namespace

CNQFXDlyMultiHeadVst::CNQFXDlyMultiHeadVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec, &memory)
{
    writeVoicing();
    // Runs here and not in a base constructor, since setValue ends in the virtual stepChanged,
    // which reaches this class's override only once the bases are built.
    applyAllDefaults();
    FilterCoefficients c;
    designOnePoleHighPass (80.0f, c);
    params->lowCutB0 = c.b0;
    params->lowCutB1 = c.b1;
    params->lowCutPole = c.a1;
}

void CNQFXDlyMultiHeadVst::writeVoicing() noexcept
{
    params->toneDamping = 0.875f;
    params->headRatio1 = 0.32958984375f; // 675/2048
    params->headRatio2 = 0.65966796875f; // 1351/2048
}

void CNQFXDlyMultiHeadVst::headDistances (std::int32_t out[3]) const noexcept
{
    // Same arithmetic as in processAudio, so the two must change together; d = 2048 gives 675,
    // 1351 and 2048.
    const std::int32_t d = params->delaySamples;
    out[0] = truncateToInt32 (static_cast<float> (d) * params->headRatio1);
    out[1] = truncateToInt32 (static_cast<float> (d) * params->headRatio2);
    out[2] = d;
}

void CNQFXDlyMultiHeadVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    DlyMultiHeadParams& p = *params;
    switch (index)
    {
        case 0: p.delaySamples = truncateToInt32 (static_cast<float> (v) * 0.001f * kBlockRate); break;
        case 1: p.feedbackTarget = n * n; break;
        // Runs from about 0.0703 at n = 0 to 1 at n = 1; n = 0.5 gives about 0.303.
        case 2: p.toneTarget = 0.0703125074505806f + (1.0f - 0.0703125074505806f) * (n * n); break;
        case 3:
        {
            // MODE: which heads sound; a value beyond the list silences them all.
            static constexpr float heads[5][3] = { { 0, 0, 1 }, { 1, 1, 0 }, { 0, 1, 1 }, { 1, 0, 1 }, { 1, 1, 1 } };
            for (int h = 0; h < 3; ++h)
                p.headEnable[h] = value >= 0 && value <= 4 ? heads[value][h] : 0.0f;
            break;
        }
        case 4:
            p.mixTarget = n * n;
            p.dryGain = 1.0f;
            break;
        // The half offsets the L + R sum in processAudio: at n = 1 the line receives the mean of
        // the two channels.
        case 6: p.inputTarget = 0.5f * (n * n); break;
        // FACTOR, index 5, lands here: it changes no sound by itself, and finishTap reads its
        // stored step.
        default: break;
    }
}

void CNQFXDlyMultiHeadVst::loadDefaults() noexcept
{
    // The voicing and the low cut belong to no parameter, so the setValue calls of the base's
    // restore do not write them.
    writeVoicing();
    params->inputTarget = 0.0f;
    CNQFXStatefulModelVst::loadDefaults();
    FilterCoefficients c;
    designOnePoleHighPass (80.0f, c);
    params->lowCutB0 = c.b0;
    params->lowCutB1 = c.b1;
    params->lowCutPole = c.a1;
}

namespace
{
// writeIndex - distance as a position of the ring: the non-negative remainder.
std::uint32_t ringPosition (std::int32_t writeIndex, std::int32_t distance) noexcept
{
    // The remainder takes the sign of the index, hence the correction: writeIndex 100 and distance
    // 300 give -200, then 393016. The widening matters too, as a negative 32-bit value would turn
    // unsigned against the unsigned kMemorySamples.
    const std::int64_t p = (static_cast<std::int64_t> (wrappingSub (writeIndex, distance))) % CNQFXDlyMultiHeadVst::kMemorySamples;
    return static_cast<std::uint32_t> (p < 0 ? p + CNQFXDlyMultiHeadVst::kMemorySamples : p);
}
} // namespace

void CNQFXDlyMultiHeadVst::processAudio (const DlyMultiHeadParams& p, DlyMultiHeadRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const std::int32_t d = p.delaySamples;
    const std::int32_t d1 = truncateToInt32 (static_cast<float> (d) * p.headRatio1);
    const std::int32_t d2 = truncateToInt32 (static_cast<float> (d) * p.headRatio2);
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float L = inL[i];
        const float R = inR[i];
        r.inputGain = onePoleStep (r.inputGain, p.inputTarget, c);
        r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
        r.toneCoefficient = onePoleStep (r.toneCoefficient, p.toneTarget, c);
        r.mixGain = onePoleStep (r.mixGain, p.mixTarget, c);

        const float sum = r.headTap[0] * p.headEnable[0] + r.headTap[1] * p.headEnable[1] + r.headTap[2] * p.headEnable[2];
        const float h = flushStep (p.lowCutB0 * sum + p.lowCutB1 * r.lowCutX1 + p.lowCutPole * r.lowCutY1);
        r.lowCutX1 = sum;
        r.lowCutY1 = clampUnit (h);
        const float y = r.lowCutY1;
        // For small y this is nearly y itself, and it flattens towards 0.5: y = 0.5 gives 0.375
        // and y = 1 gives 0.5.
        const float wet = 0.5f * clampUnit (2.0f * y - y * std::fabs (y));

        memory.writeAt (ringPosition (r.writeIndex, 0), r.recordSample);
        const float rec = clampUnit (flushStep ((L + R) * r.inputGain + r.feedbackGain * wet));
        // Two-state tone filter: v is what remains after the damped band and the low part, and the
        // low part is recorded. Feedback passes it again on each trip, so repeats lose more
        // treble.
        const float v = rec - p.toneDamping * r.toneBand - r.toneLow;
        r.toneBand = clampUnit (flushStep (r.toneBand + r.toneCoefficient * v));
        r.toneLow = clampUnit (flushStep (r.toneLow + r.toneCoefficient * r.toneBand));
        r.recordSample = r.toneLow;

        const float left = clampUnit (flushStep (L * p.dryGain + wet * r.mixGain));
        const float right = clampUnit (flushStep (R * p.dryGain + wet * r.mixGain));

        // Read after this pass's write and used in the next pass. With the pass that recordSample
        // waits before it is written, a head at distance d sounds d + 2 samples after its input.
        r.headTap[0] = memory.readAt (ringPosition (r.writeIndex, d1));
        r.headTap[1] = memory.readAt (ringPosition (r.writeIndex, d2));
        r.headTap[2] = memory.readAt (ringPosition (r.writeIndex, d));
        outL[i] = left;
        outR[i] = right;
        r.writeIndex = wrappingAdd (r.writeIndex, 1);
    }
}

const TableModelSpec& CNQFXDlyMultiHeadVst::description() noexcept
{
    return kSpec;
}
