#include "effects/delay/CNQFXDlyHoldDelayVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cstddef>
#include <cstring>

CNQFXDlyHoldDelayVst::CNQFXDlyHoldDelayVst (audioMasterCallback audioMaster, const TableModelSpec& spec, bool isReverse)
    : CNQFXStatefulModelVst (audioMaster, spec, &memory), reverse (isReverse)
{
    static constexpr struct
    {
        const char* name;
        Role role;
    } names[] = { { "TIME", kTime }, { "FEEDBACK", kFeedback }, { "TONE", kTone },   { "MIX", kMix },
                  { "HOLD", kHold }, { "FACTOR", kFactor },     { "INPUT", kInput }, { "HoldInt", kHoldInt } };
    for (VstInt32 i = 0; i < kMaxParameters; ++i)
    {
        roles[i] = kNone;
        if (i < spec.numParameters)
            for (const auto& n : names)
                if (std::strcmp (spec.records[i].name, n.name) == 0)
                    roles[i] = n.role;
    }
    params->reverseMode = reverse ? 1 : 0;
    params->dryGain = 1.0f;
    applyAllDefaults();
}

void CNQFXDlyHoldDelayVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    // TIME and HoldInt beyond their records (and a negative HoldInt) take the nearest end.
    DlyHoldDelayParams& p = *params;
    switch (roles[index])
    {
        case kTime: p.delaySamples = static_cast<float> (v) * 0.001f * kBlockRate; break;
        case kFeedback: p.feedbackTarget = n * n; break;
        case kTone:
        {
            FilterCoefficients c;
            designOnePoleLowPass (500.0f, c);
            p.toneTarget = (1.0f - n * n) * c.a1;
            break;
        }
        case kMix:
            if (reverse)
            {
                p.mixTarget = 1.0f - (1.0f - n) * (1.0f - n);
                p.dryGain = 1.0f - n * n;
            }
            else
                p.mixTarget = n * n;
            break;
        case kHold: p.holdSign = value != 0 ? -1 : 1; break;
        case kInput: p.inputTarget = 0.5f * (n * n); break;
        case kHoldInt: p.holdCoefficient = smoothingCoefficientForTime (static_cast<float> (v)); break;
        case kFactor:
        case kNone: break;
    }
}

void CNQFXDlyHoldDelayVst::loadDefaults() noexcept
{
    params->reverseMode = reverse ? 1 : 0;
    params->holdCoefficient = 0.0f;
    params->inputTarget = 0.0f;
    if (reverse)
        params->holdSign = 0;
    else
        params->dryGain = 1.0f;
    CNQFXStatefulModelVst::loadDefaults();
}

void CNQFXDlyHoldDelayVst::processAudio (const DlyHoldDelayParams& p, DlyHoldDelayRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const std::int32_t d = truncateToInt32 (p.delaySamples);
    const float hc = p.holdCoefficient;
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
        r.mixGain = p.reverseMode != 0 ? p.mixTarget : onePoleStep (r.mixGain, p.mixTarget, c);

        memory.write (static_cast<std::uint32_t> (r.writeIndex), r.recordSample);
        r.feedbackReadIndex = wrappingSub (r.writeIndex, d);
        if (p.reverseMode == 0)
            r.outputReadIndex = r.feedbackReadIndex;
        else
        {
            r.gate = wrappingSub (r.outputReadIndex, r.feedbackReadIndex) > 882 ? 1.0f : 0.0f;
            r.reverseEnvelope = hc * r.reverseEnvelope + (1.0f - hc) * r.gate;
            r.outputTap = r.outputTap * r.reverseEnvelope;
            r.outputReadIndex = wrappingSub (r.outputReadIndex, 1);
            if (r.outputReadIndex < r.feedbackReadIndex)
                r.outputReadIndex = r.writeIndex;
        }

        r.toneState = flushStep (clampUnit ((L + R) * r.inputGain) * (1.0f - r.toneCoefficient) + r.toneState * r.toneCoefficient);
        r.recordSample = clampUnit (r.toneState + r.feedbackTap * r.loopGain);

        const float wet = r.outputTap * r.mixGain;
        const float left = clampUnit (L * p.dryGain + wet);
        const float right = clampUnit (R * p.dryGain + wet);

        float target;
        if (p.holdSign > 0)
        {
            target = r.feedbackGain;
            r.holdCounter = 0;
        }
        else
            target = 1.0f;
        r.loopGainGlide = flushStep (r.loopGainGlide * hc + target * (1.0f - hc));
        float g = r.loopGainGlide;
        if (p.holdSign < 0 && r.holdCounter > 2205)
        {
            g = 1.0f;
            r.holdCounter = 2206;
        }
        r.loopGain = clampUnit (g);

        r.outputTap = memory.read (static_cast<std::uint32_t> (r.outputReadIndex));
        r.feedbackTap = memory.read (static_cast<std::uint32_t> (r.feedbackReadIndex));
        outL[i] = left;
        outR[i] = right;
        r.writeIndex = wrappingAdd (r.writeIndex, 1);
        ++r.holdCounter;
    }
}
