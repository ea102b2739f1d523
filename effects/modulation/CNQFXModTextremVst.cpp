#include "effects/modulation/CNQFXModTextremVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cmath>
#include <cstddef>

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<6> kTable = []
{
    ModelTable<6> t;
    t.add (makeRecord ("SPEED", "Hz", 8, 51, 0.0f, 50.0f, 46.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 42.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("SPREAD", "", 0, 101, 0.0f, 100.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("LEVEL", "", 0, 91, 0.0f, 90.0f, 40.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 480.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("TEXTREM", makeFourCC ('M', 'T', 'X', 'T'), kTable, 5, 4, 1.0f, textremSpeedTable(), kTextremSpeedSteps);
} // namespace

CNQFXModTextremVst::CNQFXModTextremVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec)
{
    applyAllDefaults();
}

void CNQFXModTextremVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    switch (index)
    {
        case 0: params->speedIncrement = textremSpeedTable()[v] * 512.0f / kBlockRate; break;
        case 1: params->depthComplement = 1.0f - n; break;
        case 2:
            params->spreadPhase = n;
            params->pulseThreshold = static_cast<float> (denormalizeInRange (n, 0.15625001f, 0.5f));
            break;
        case 3: params->levelGain = static_cast<float> (denormalizeInRange (n, 0.5f, 0.7079163f)); break;
        case 5: params->lfoFilterPole = lfoLowPassPole (v); break;
        default: break;
    }
}

void CNQFXModTextremVst::loadDefaults() noexcept
{
    params->lfoFilterPole = 0.0f;
    CNQFXStatefulModelVst::loadDefaults();
}

void CNQFXModTextremVst::processAudio (const ModTextremParams& p, ModTextremRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const float pole = p.lfoFilterPole;
    // The speed and the depth of a block are where their smoothers stood at the end of the last one.
    const std::int32_t increment = truncateToInt32 (r.speedSmoothed * 0.00390625f * 2147483648.0f);
    const std::int32_t spread = truncateToInt32 (p.spreadPhase * 2147483648.0f);
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.levelSmoothed = onePoleStep (r.levelSmoothed, p.levelGain, c);
        const float xL = inL[i] * 2.0f;
        const float xR = inR[i] * 2.0f;
        r.lfoPhase = wrappingAdd (r.lfoPhase, increment);
        float triL = phaseMagnitude (r.lfoPhase);
        float triR = phaseMagnitude (wrappingAdd (r.lfoPhase, spread));
        triL = triL > 1.0f ? 1.0f : triL;
        triR = triR > 1.0f ? 1.0f : triR;
        const float pulseL = triL >= p.pulseThreshold ? 1.0f : 0.0f;
        const float pulseR = triR >= p.pulseThreshold ? 1.0f : 0.0f;
        r.pulseFilteredLeft = onePoleStep (r.pulseFilteredLeft, pulseL, pole);
        r.pulseFilteredRight = onePoleStep (r.pulseFilteredRight, pulseR, pole);
        const float fl = r.pulseFilteredLeft, fr = r.pulseFilteredRight;
        const float gL = r.depthFloor + (1.0f - r.depthFloor) * (fl * fl * fl);
        const float gR = r.depthFloor + (1.0f - r.depthFloor) * (fr * fr * fr);
        outL[i] = clampUnit (xL * gL * r.levelSmoothed);
        outR[i] = clampUnit (xR * gR * r.levelSmoothed);
        r.depthFloor = r.depthSmoothed * r.depthSmoothed;
    }
    for (VstInt32 i = 0; i < frames; ++i)
        r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthComplement, c);
    for (VstInt32 i = 0; i < frames; ++i)
        r.speedSmoothed = onePoleStep (r.speedSmoothed, p.speedIncrement, c);
}

const TableModelSpec& CNQFXModTextremVst::description() noexcept
{
    return kSpec;
}
