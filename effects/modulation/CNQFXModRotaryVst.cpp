#include "effects/modulation/CNQFXModRotaryVst.h"

#include "effects/framework/FractionalTap.h"
#include "effects/framework/OnePole.h"
#include "effects/framework/LfoPhase.h"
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
    ModelTable<7> t;
    t.add (makeRecord ("SPEED1", "Hz", 8, 56, 0.0f, 55.0f, 3.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("SPEED2", "Hz", 8, 56, 0.0f, 55.0f, 54.0f, 1, 0, 0), textRule (ValueFormat::speed));
    t.add (makeRecord ("ACCEL", "", 0, 91, 0.0f, 90.0f, 40.0f, 1, 0, 0), textRule (ValueFormat::tenthPlusOne));
    t.add (makeRecord ("SPEED SW", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 1, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 370.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("ROTARY", makeFourCC ('M', 'R', 'T', 'Y'), kTable, 6, 5, 1.25f, rotarySpeedTable(), kRotarySpeedSteps);
} // namespace

CNQFXModRotaryVst::CNQFXModRotaryVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec, &memory)
{
    params->rightPhaseOffset = 0.25f;
    params->mixScale = 0.5f;
    applyAllDefaults();
}

void CNQFXModRotaryVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    ModRotaryParams& p = *params;
    switch (index)
    {
        case 0: p.speed1Increment = rotarySpeedTable()[v] * 512.0f / kBlockRate; break;
        case 1: p.depthSeconds = static_cast<float> (denormalizeInRange (n, 0.0009765626f, 0.005859375f)); break;
        case 2: p.speed2Increment = rotarySpeedTable()[v] * 512.0f / kBlockRate; break;
        case 3:
        {
            const double fs = getSampleRateValue();
            const double c500 = std::pow (0.001, 1.0 / (fs * 500.0 * 0.001));
            const double c5000 = std::pow (0.001, 1.0 / (fs * 5000.0 * 0.001));
            const float x = 1.0f - (1.0f - n) * (1.0f - n);
            p.accelCoefficient = static_cast<float> (denormalizeInRange (x, static_cast<float> (c500), static_cast<float> (c5000)));
            break;
        }
        case 4: p.speedSelect = v; break;
        case 6: p.lfoFilterPole = lfoLowPassPole (v); break;
        default: break;
    }
}

void CNQFXModRotaryVst::loadDefaults() noexcept
{
    params->rightPhaseOffset = 0.25f;
    params->mixScale = 0.5f;
    params->lfoFilterPole = 0.0f;
    CNQFXStatefulModelVst::loadDefaults();
}

void CNQFXModRotaryVst::processAudio (const ModRotaryParams& p, ModRotaryRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const float pole = p.lfoFilterPole;
    const std::int32_t rightOffset = truncateToInt32 (p.rightPhaseOffset * 2147483648.0f);
    const float* in1 = in[0];
    const float* in2 = in[1];
    float* out1 = out[0];
    float* out2 = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.speed1Smoothed = onePoleStep (r.speed1Smoothed, p.speed1Increment, c);
        r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthSeconds, c);
        r.speed2Smoothed = onePoleStep (r.speed2Smoothed, p.speed2Increment, c);
        r.accelSmoothed = onePoleStep (r.accelSmoothed, p.accelCoefficient, c);
        const float x1 = in1[i];
        const float x2 = in2[i];
        memory.write (r.writeIndex, (x1 + x2) * 0.5f);

        const float x = p.speedSelect != 0 ? r.speed2Smoothed : r.speed1Smoothed;
        const float a = r.accelSmoothed;
        r.rotorSpeed[0] = onePoleStep (r.rotorSpeed[0], x, a);
        r.rotorSpeed[1] = onePoleStep (r.rotorSpeed[1], r.rotorSpeed[0], a);
        r.rotorSpeed[2] = onePoleStep (r.rotorSpeed[2], r.rotorSpeed[1], a);
        r.rotorPhase = LfoPhase::advance (r.rotorPhase, r.rotorSpeed[2]);

        const float left = phaseMagnitude (r.rotorPhase);
        float right = phaseMagnitude (wrappingAdd (r.rotorPhase, rightOffset));
        right = right > 1.0f ? 1.0f : right;
        r.lfoFilteredLeft = onePoleStep (r.lfoFilteredLeft, left, pole);
        r.lfoFilteredRight = onePoleStep (r.lfoFilteredRight, right, pole);
        const float left3 = left * left * left;
        const float right3 = right * right * right;

        const float yL = FractionalTap {r.tapsLeft[0], r.tapsLeft[1], r.fractionLeft}.value();
        const float yR = FractionalTap {r.tapsRight[0], r.tapsRight[1], r.fractionRight}.value();

        const float dL = r.depthSmoothed * (1.0f - r.lfoFilteredLeft) * kBlockRate;
        const FractionalTap tL = FractionalTap::read (memory, r.writeIndex, dL);
        r.tapsLeft[0] = tL.newer;
        r.tapsLeft[1] = tL.older;
        r.fractionLeft = tL.fraction;
        const float dR = r.depthSmoothed * (1.0f - r.lfoFilteredRight) * kBlockRate;
        const FractionalTap tR = FractionalTap::read (memory, r.writeIndex, dR);
        r.tapsRight[0] = tR.newer;
        r.tapsRight[1] = tR.older;
        r.fractionRight = tR.fraction;

        out1[i] = (x1 + yL) * p.mixScale + yL * left3;
        out2[i] = (x2 + yR) * p.mixScale + yR * right3;
        ++r.writeIndex;
    }
}

const TableModelSpec& CNQFXModRotaryVst::description() noexcept
{
    return kSpec;
}
