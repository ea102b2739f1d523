#include "effects/modulation/CNQFXModChorusVst.h"

#include "effects/framework/FractionalTap.h"
#include "effects/framework/OnePole.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
constexpr float kMinusThreeDb = 0.70794564f;
constexpr float kModDelayDepthFloor = 0.98285711f;

std::int32_t inRecordRange (const ParameterRecord& r, std::int32_t v) noexcept
{
    const auto lo = static_cast<std::int32_t> (r.min);
    const auto hi = static_cast<std::int32_t> (r.max);
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

CNQFXModChorusVst::CNQFXModChorusVst (audioMasterCallback audioMaster, const TableModelSpec& spec, const ChorusVoicing& v)
    : CNQFXStatefulModelVst (audioMaster, spec, &memory), voicing (v)
{
    static constexpr struct
    {
        const char* name;
        Role role;
    } names[] = { { "SPEED", kSpeed },     { "DEPTH", kDepth },       { "MANUAL", kManual }, { "TIME", kTime },
                  { "RESONANCE", kResonance }, { "FEEDBACK", kFeedback }, { "OFFSET", kOffset }, { "MIX", kMix },
                  { "MODE", kMode },       { "TRIGGER", kTrigger },   { "FACTOR", kFactor }, { "LfoLpfFc", kLfoLpfFc } };
    for (VstInt32 i = 0; i < kMaxParameters; ++i)
    {
        roles[i] = kNone;
        if (i < spec.numParameters)
            for (const auto& n : names)
                if (std::strcmp (spec.records[i].name, n.name) == 0)
                    roles[i] = n.role;
    }
    applyVoicing (false);
    if (voicing.mode == ModeMapping::classicGains)
        params->dryGain = 0.0f; // the template's; MODE sets it
    applyAllDefaults();
}

void CNQFXModChorusVst::applyVoicing (bool keepRetrigger) noexcept
{
    ModChorusParams& p = *params;
    p.feedB0 = voicing.feedB0;
    p.feedB1 = voicing.feedB1;
    p.feedB2 = voicing.feedB2;
    p.feedA1 = voicing.feedA1;
    p.feedA2 = voicing.feedA2;
    p.wetHighPassB0 = voicing.wetHighPassB0;
    p.wetHighPassB1 = voicing.wetHighPassB1;
    p.wetHighPassA1 = voicing.wetHighPassA1;
    p.minDelaySeconds = voicing.minDelaySeconds;
    p.sweepSeconds = voicing.sweepSeconds;
    p.cubicSweep = voicing.cubicSweep;
    if (voicing.mode != ModeMapping::outputRouting)
        p.outputMode = voicing.outputMode;
    if (voicing.mode != ModeMapping::classicGains)
    {
        p.dryGain = voicing.dryGain;
        p.dryGainRight = p.wetGainRight = 0.0f;
    }
    if (! keepRetrigger)
        p.startPhase = 0.0f;
}

void CNQFXModChorusVst::valueChanged (VstInt32 index, std::int32_t value) noexcept
{
    if (index < 0 || index >= spec().numParameters)
        return;
    const ParameterRecord& record = spec().records[index];
    const std::int32_t v = inRecordRange (record, value);
    const float n = stepToNormalized (v, record.steps, 0);
    ModChorusParams& p = *params;
    switch (roles[index])
    {
        case kSpeed:
        {
            const float hz = modulationSpeedTable()[v];
            p.lfoRateTarget = hz * 512.0f / kBlockRate;
            break;
        }
        case kDepth:
            p.depthComplementTarget = voicing.squaredDepth
                ? static_cast<float> (denormalizeInRange (1.0f - n * n, kModDelayDepthFloor, 1.0f))
                : 1.0f - n;
            break;
        case kManual: p.manualTarget = taperComplementSquared (n); break;
        case kTime: p.manualTarget = n * n; break;
        case kResonance: p.feedbackTarget = 1.0f - (1.0f - n) * (1.0f - n); break;
        case kFeedback: p.feedbackTarget = n * n; break;
        case kOffset: p.startPhase = n; break;
        case kMix: p.mixTarget = n; break;
        case kMode:
            // The stored MODE is checked against the choices before it selects anything.
            if (value < 0 || value > 2)
                break;
            if (voicing.mode == ModeMapping::classicGains)
            {
                static constexpr float gains[3][4] = { { kMinusThreeDb, kMinusThreeDb, kMinusThreeDb, kMinusThreeDb },
                                                       { 1.0f, 0.0f, 0.0f, 1.0f },
                                                       { 0.0f, 1.0f, 0.0f, 1.0f } };
                p.dryGain = gains[value][0];
                p.mixTarget = gains[value][1];
                p.dryGainRight = gains[value][2];
                p.wetGainRight = gains[value][3];
            }
            else if (voicing.mode == ModeMapping::outputRouting)
            {
                static constexpr std::int32_t routes[3] = { 0, 2, 1 };
                p.outputMode = routes[value];
            }
            break;
        case kTrigger:
            if (value != 0)
                ++p.retriggerSerial;
            break;
        case kFactor: break;
        case kLfoLpfFc:
        {
            FilterCoefficients c;
            designOnePoleLowPass (static_cast<float> (v) * 0.01f, c);
            p.lfoSmoothing = c.a1;
            break;
        }
        case kNone: break;
    }
}

void CNQFXModChorusVst::loadDefaults() noexcept
{
    ModChorusParams& p = *params;
    applyVoicing (voicing.keepsRetrigger);
    p.lfoSmoothing = 0.0f;
    ++p.defaultsSerial;
    CNQFXTableModelVst::loadDefaults();
}

void CNQFXModChorusVst::defaultsRestored (const ModChorusRunning& before, const ModChorusParams& p, ModChorusRunning& r) const noexcept
{
    r.seenRetrigger = voicing.keepsRetrigger ? before.seenRetrigger : p.retriggerSerial;
}

void CNQFXModChorusVst::processAudio (const ModChorusParams& p, ModChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept
{

    const float c = liveBlock()->smoothingCoefficient();
    const float R = kBlockRate;
    const float ls = p.lfoSmoothing;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.lfoRate = onePoleStep (r.lfoRate, p.lfoRateTarget, c);
        r.depthComplement = onePoleStep (r.depthComplement, p.depthComplementTarget, c);
        r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
        r.manualPosition = onePoleStep (r.manualPosition, p.manualTarget, c);
        r.mixGain = onePoleStep (r.mixGain, p.mixTarget, c);

        const float xL = inL[i];
        const float xR = inR[i];

        const float d = FractionalTap {r.readSampleNewer, r.readSampleOlder, r.readFraction}.value();
        const float h = flushStep (p.wetHighPassB0 * d + p.wetHighPassB1 * r.highPassX1 + p.wetHighPassA1 * r.highPassY1);
        r.highPassX1 = d;
        r.highPassY1 = h;

        memory.write (r.writeIndex, r.pendingWrite);

        const float s = 2.0f * h;
        const float w = 0.5f * clampUnit (2.0f * s - s * std::fabs (s));

        const float D = (r.sweepPosition * p.sweepSeconds + p.minDelaySeconds) * R;
        const FractionalTap tap = FractionalTap::read (memory, r.writeIndex, D);
        r.readSampleNewer = tap.newer;
        r.readSampleOlder = tap.older;
        r.readFraction = tap.fraction;

        float oL, oR;
        switch (p.outputMode)
        {
            case -1:
                oL = p.dryGain * xL + r.mixGain * w;
                oR = p.dryGainRight * xR + p.wetGainRight * w;
                break;
            case 1:
                oL = p.dryGain * xL + r.mixGain * w;
                oR = p.dryGain * xR - r.mixGain * w;
                break;
            case 2:
                oL = p.dryGain * xL;
                oR = r.mixGain * w;
                break;
            default:
                oL = p.dryGain * xL + r.mixGain * w;
                oR = p.dryGain * xR + r.mixGain * w;
                break;
        }

        const float x = clampUnit ((xL + xR) * 0.5f + w * r.feedbackGain);
        const float y = flushStep (p.feedB0 * x + p.feedB1 * r.feedX1 + p.feedB2 * r.feedX2 + p.feedA1 * r.feedU1
                                      + p.feedA2 * r.feedU2);
        r.feedX2 = r.feedX1;
        r.feedX1 = x;
        r.feedU2 = r.feedU1;
        r.feedU1 = 4.0f * y;
        r.pendingWrite = 4.0f * y;

        r.lfoPhase = LfoPhase::advance (r.lfoPhase, r.lfoRate);
        float t = phaseMagnitude (r.lfoPhase);
        if (p.cubicSweep != 0)
            t = t * t * t;
        const float target = t + (r.manualPosition - t) * r.depthComplement;
        r.sweepPosition = (1.0f - ls) * target + ls * r.sweepPosition;

        if (r.seenRetrigger != p.retriggerSerial)
        {
            // OFFSET 100 asks for phase 2^31, which converts to INT32_MIN: the top of the triangle.
            r.lfoPhase = truncateToInt32 (p.startPhase * 2147483648.0f);
            r.seenRetrigger = p.retriggerSerial;
        }

        outL[i] = clampUnit (oL);
        outR[i] = clampUnit (oR);
        ++r.writeIndex;
    }
}
