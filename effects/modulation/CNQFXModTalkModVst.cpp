#include "effects/modulation/CNQFXModTalkModVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cmath>
#include <cstddef>

namespace
{
constexpr float kEnvelopeDecay = 0.99951184f; // 0x3F7FE002
constexpr float kFirstStage = 0.02877808f;
// The vowel pairs of TYPE: first vowel at sweep position 0, second at 1 (A E I O U = 0..4).
constexpr int kPairs[10][2] = { { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 1, 2 },
                                { 1, 3 }, { 1, 4 }, { 2, 3 }, { 2, 4 }, { 3, 4 } };
} // namespace

const float CNQFXModTalkModVst::kVowelCoefficients[5][4] = {
    { kFirstStage, 0.09951784f, 0.19931033f, 0.37597662f }, // A
    { kFirstStage, 0.07144166f, 0.24243167f, 0.37597662f }, // E
    { kFirstStage, 0.04244995f, 0.35006717f, 0.43994147f }, // I
    { kFirstStage, 0.07144166f, 0.17056276f, 0.36239627f }, // O
    { kFirstStage, 0.04244995f, 0.14086916f, 0.34848025f }, // U
};

CNQFXModTalkModVst::CNQFXModTalkModVst (audioMasterCallback audioMaster, const TableModelSpec& spec, bool talk)
    : CNQFXStatefulModelVst (audioMaster, spec), isTalk (talk)
{
    writeVoicing (true);
    if (! isTalk)
        params->dampingTarget = 0.125f;
    applyAllDefaults();
}

void CNQFXModTalkModVst::writeVoicing (bool withSweep) noexcept
{
    ModTalkModParams& p = *params;
    p.envelopeDecay = kEnvelopeDecay;
    for (float& g : p.stageInputGain)
        g = isTalk ? 0.375f : 0.0f;
    p.stageCoefficient1 = isTalk ? kFirstStage : 1.0f;
    p.leftDirectGain = p.rightDirectGain = isTalk ? 0.0f : 1.0f;
    p.bandPassGain = isTalk ? 0.5f : 0.0f;
    p.lowPassGain = isTalk ? 0.0f : 1.0f;
    if (isTalk)
        p.dampingTarget = 0.125f;
    else if (withSweep)
    {
        const float end[4] = { 0.0f, 1.0f, 0.69934088f, 0.69934088f };
        const float start[4] = { 0.0f, 1.0f, 0.01199341f, 0.01199341f };
        for (int k = 0; k < 4; ++k)
        {
            p.sweepEnd[k] = end[k];
            p.sweepStart[k] = start[k];
        }
    }
}

void CNQFXModTalkModVst::applyVowelPair (std::int32_t type) noexcept
{
    params->sweepStart[0] = params->sweepEnd[0] = kFirstStage;
    // A TYPE beyond the list looks nothing up.
    if (type < 0 || type > 9)
        return;
    for (int k = 0; k < 4; ++k)
    {
        params->sweepStart[k] = kVowelCoefficients[kPairs[type][0]][k];
        params->sweepEnd[k] = kVowelCoefficients[kPairs[type][1]][k];
    }
}

void CNQFXModTalkModVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    ModTalkModParams& p = *params;
    switch (index)
    {
        case 0:
            p.attackCoefficient = static_cast<float> (denormalizeInRange ((1.0f - n) * (1.0f - n), 0.0000391588f, 0.001565158f));
            break;
        case 1: p.depthComplement = 1.0f - n; break;
        case 2:
            if (isTalk)
                applyVowelPair (value);
            else
                p.dampingTarget = static_cast<float> (denormalizeInRange ((1.0f - n) * (1.0f - n), 0.03125f, 1.0f));
            break;
        case 3: p.manualTarget = isTalk ? n : n * n; break;
        case 4: p.polarityMask = value != 0 ? 0x7FFFFFFF : 0; break;
        case 5: p.sensitivityTarget = n; break;
        case 6:
        {
            FilterCoefficients c;
            designOnePoleHighPass (static_cast<float> (v), c);
            p.keyB0 = c.b0;
            p.keyB1 = c.b1;
            p.keyA1 = c.a1;
            break;
        }
        default: break;
    }
}

void CNQFXModTalkModVst::loadDefaults() noexcept
{
    params->keyB0 = params->keyB1 = params->keyA1 = 0.0f;
    writeVoicing (true);
    CNQFXStatefulModelVst::loadDefaults();
}

void CNQFXModTalkModVst::processAudio (const ModTalkModParams& p, ModTalkModRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    r.stageCoefficient[0] = p.stageCoefficient1;
    const float* in1 = in[0];
    const float* in2 = in[1];
    const float* in3 = in[2];
    float* out1 = out[0];
    float* out2 = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.attackSmoothed = onePoleStep (r.attackSmoothed, p.attackCoefficient, c);
        r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthComplement, c);
        r.dampingSmoothed = onePoleStep (r.dampingSmoothed, p.dampingTarget, c);
        r.manualSmoothed = onePoleStep (r.manualSmoothed, p.manualTarget, c);
        r.sensitivitySmoothed = onePoleStep (r.sensitivitySmoothed, p.sensitivityTarget, c);
        const float A = r.attackSmoothed, D = r.depthSmoothed, M = r.dampingSmoothed, R = r.manualSmoothed,
                    S = r.sensitivitySmoothed;
        const float x1 = in1[i];
        const float x2 = in2[i];
        const float key = in3 != nullptr ? in3[i] : 0.0f;

        const float h = flushStep (p.keyB0 * key + p.keyB1 * r.keyX1 + p.keyA1 * r.keyY1);
        r.keyX1 = key;
        r.keyY1 = h;
        r.keyPeak = flushStep (r.keyPeak * p.envelopeDecay);
        float e = std::fabs (clampUnit (h * 32.0f * S));
        e = e > 1.0f ? 1.0f : e;
        if (r.keyPeak <= e)
            r.keyPeak = e;
        r.keyEnvelope = flushStep (A * r.keyPeak + (1.0f - A) * r.keyEnvelope);

        // An envelope of 1.0 converts to INT32_MIN: UP reads 1, DOWN (plus 0x7FFFFFFF) reads 0.
        float v = phaseMagnitude (wrappingAdd (truncateToInt32 (r.keyEnvelope * 2147483648.0f), p.polarityMask));
        v = v > 1.0f ? 1.0f : v;
        const float t = v + (R * R - v) * D;
        for (int k = 1; k < 4; ++k)
            r.stageCoefficient[k] = p.sweepEnd[k] * t + p.sweepStart[k] * (1.0f - t);

        const float w = (x1 + x2) * 0.5f;
        const float xs[4] = { p.stageInputGain[0] * w, p.stageInputGain[1] * w, p.stageInputGain[2] * w + p.leftDirectGain * x1,
                              p.stageInputGain[3] * w + p.rightDirectGain * x2 };
        float bandSum = 0.0f;
        for (int k = 0; k < 4; ++k)
        {
            const float F = r.stageCoefficient[k];
            const float high = xs[k] - M * r.band[k] - r.low[k];
            r.band[k] = flushStep (r.band[k] + F * high);
            r.low[k] = flushStep (r.low[k] + F * r.band[k]);
            bandSum += r.band[k];
        }
        const float sum = clampUnit (2.0f * p.bandPassGain * bandSum);
        out1[i] = clampUnit (sum + p.lowPassGain * r.low[2]);
        out2[i] = clampUnit (sum + p.lowPassGain * r.low[3]);
    }
}
