#include "effects/modulation/CNQFXModDuoPhaseVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cstddef>

namespace
{
const char* const kModeNames[] = {"SERIAL1", "SERIAL2", "PARA1", "PARA2", "PARA3"};
constexpr ParameterRecord kRecords[] = {
    makeRecord ("SPEED1", "Hz", 8, 101, 0.0f, 100.0f, 40.0f, 1, 1, 1),
    makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 76.0f, 1, 0, 0),
    makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 15.0f, 1, 0, 0),
    makeRecord ("SPEED2", "Hz", 8, 101, 0.0f, 100.0f, 20.0f, 1, 0, 0),
    makeRecord ("MODE", "", 1, 5, 0.0f, 4.0f, 2.0f, 0, 0, 0),
    makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0),
    makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 320.0f, 0, 0, 0),
};
const ValueTextRule kTexts[] = {
    textRule (ValueFormat::speed),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::tenth),
    textRule (ValueFormat::speed),
    textNames (ValueFormat::nameList, kModeNames),
    textRule (ValueFormat::factor),
    textRule (ValueFormat::hundredth),
};
const TableModelSpec kSpec {
    .displayName = "DUO PHASE",
    .uniqueId = makeFourCC ('M', 'D', 'P', 'S'),
    .records = kRecords,
    .texts = kTexts,
    .numParameters = 7,
    .numProgramParameters = 6,
    .tapForm = TapForm::speedStep,
    .tapParameter = 0,
    .factorParameter = 5,
    .tapTimeoutSeconds = 10.0f,
    .speedTable = modulationSpeedTable(),
    .speedTableSize = kModulationSpeedSteps,
};
} // namespace

CNQFXModDuoPhaseVst::CNQFXModDuoPhaseVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec)
{
    writeConstants();
    applyAllDefaults();
}

void CNQFXModDuoPhaseVst::writeConstants() noexcept
{
    params->dryGain = kDryGain;
    params->wetGain = kDryGain;
    params->lfoTop = 1.0f;
    params->allPassBase = kAllPassBase;
    params->allPassSweep = 0.5f;
}

void CNQFXModDuoPhaseVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    ModDuoPhaseParams& p = *params;
    switch (index)
    {
        case 0: p.speed1Target = modulationSpeedTable()[v] * 512.0f / kBlockRate; break;
        case 1: p.depthTarget = (1.0f - n) * (1.0f - n); break;
        case 2: p.resonanceTarget = static_cast<float> (denormalizeInRange (1.0f - (1.0f - n) * (1.0f - n), 0.0f, 0.875f)); break;
        case 3: p.speed2Target = modulationSpeedTable()[v] * 512.0f / kBlockRate; break;
        case 4:
        {
            // A stored MODE outside the list selects nothing.
            static constexpr std::int32_t parallel[] = { 0, 0, 1, 1, 1 };
            static constexpr std::int32_t offset[] = { -1, 0, -1, 0, 0x7FFFFFFF };
            if (value >= 0 && value <= 4)
            {
                p.parallel = parallel[value];
                p.lfoBPhaseOffset = offset[value];
            }
            break;
        }
        case 6:
        {
            FilterCoefficients c;
            designOnePoleLowPass (static_cast<float> (v) * 0.01f, c);
            p.lfoFilterPole = c.a1;
            break;
        }
        default: break;
    }
}

void CNQFXModDuoPhaseVst::loadDefaults() noexcept
{
    writeConstants();
    CNQFXStatefulModelVst::loadDefaults();
}

namespace
{
float lfoShape (std::int32_t phase, float top2, float depth) noexcept
{
    const float t = phaseMagnitude (phase);
    float k = 2.0f * t * t;
    if (k > 1.0f)
        k = 1.0f;
    const float shape = t * k;
    return shape + (top2 - shape) * depth;
}

// Six first-order all-pass stages on x; chain holds the previous input and the six outputs.
float allPassChain (float x, float a, float* chain) noexcept
{
    float u = x;
    float uPrev = chain[0];
    chain[0] = x;
    for (int s = 1; s <= 6; ++s)
    {
        const float y = flushStep (-a * u + uPrev + a * chain[s]);
        uPrev = chain[s];
        chain[s] = y;
        u = y;
    }
    return u;
}
} // namespace

void CNQFXModDuoPhaseVst::processAudio (const ModDuoPhaseParams& p, ModDuoPhaseRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const float top2 = p.lfoTop * p.lfoTop;
    const float pole = p.lfoFilterPole;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.speed1Smoothed = onePoleStep (r.speed1Smoothed, p.speed1Target, c);
        r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthTarget, c);
        r.resonanceSmoothed = onePoleStep (r.resonanceSmoothed, p.resonanceTarget, c);
        r.speed2Smoothed = onePoleStep (r.speed2Smoothed, p.speed2Target, c);
        const float L = inL[i];
        const float R = inR[i];

        r.phaseA = LfoPhase::advance (r.phaseA, r.speed1Smoothed);
        r.lfoA = flushStep (pole * r.lfoA + (1.0f - pole) * lfoShape (r.phaseA, top2, r.depthSmoothed));
        const float aA = p.allPassBase - p.allPassSweep * r.lfoA;
        r.phaseB = LfoPhase::advance (r.phaseB, r.speed2Smoothed);
        const std::int32_t phaseForB = p.lfoBPhaseOffset < 0 ? r.phaseB : wrappingAdd (r.phaseA, p.lfoBPhaseOffset);
        r.lfoB = flushStep (pole * r.lfoB + (1.0f - pole) * lfoShape (phaseForB, top2, r.depthSmoothed));
        const float aB = p.allPassBase - p.allPassSweep * r.lfoB;

        const float xA = clampUnit (r.inputA + r.chainA[6] * r.resonanceSmoothed);
        const float yA = allPassChain (xA, aA, r.chainA);
        const float oA = clampUnit (r.inputA * p.dryGain + yA * p.wetGain);
        const float xB = clampUnit (r.inputB + r.chainB[6] * r.resonanceSmoothed);
        const float yB = allPassChain (xB, aB, r.chainB);
        const float oB = clampUnit (r.inputB * p.dryGain + yB * p.wetGain);

        if (p.parallel != 0)
        {
            r.inputA = L;
            r.inputB = R;
            outL[i] = oA;
            outR[i] = oB;
        }
        else
        {
            r.inputA = (L + R) * 0.5f;
            r.inputB = oA;
            outL[i] = oB;
            outR[i] = oB;
        }
    }
}

const TableModelSpec& CNQFXModDuoPhaseVst::description() noexcept
{
    return kSpec;
}
