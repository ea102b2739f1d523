/*
 * Feeds a mono sum into one delay line and adds three LFO-swept taps to the dry left and right
 * signals. stepChanged sets the targets, and processAudio glides speed, depth and mix toward them
 * sample by sample. Taps read during one sample are kept in the running state and heard in the
 * next, so the state must carry over between blocks.
 */
#include "effects/modulation/CNQFXModMultiTapChorusVst.h"

#include "effects/framework/FractionalTap.h"
#include "effects/framework/OnePole.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cstddef>

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<6> kTable = []
{
    ModelTable<6> t;
    t.add (makeRecord ("SPEED", "Hz", 8, 101, 0.0f, 100.0f, 52.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 92.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("TIME", "", 0, 101, 0.0f, 100.0f, 25.0f, 0, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 67.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 300.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("MULTI TAP CHORUS", makeFourCC ('M', 'M', 'T', 'C'), kTable, 5, 4, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
} // namespace

// memory is constructed after the base class, so the base constructor may keep this pointer but
// must not use the ring yet.
CNQFXModMultiTapChorusVst::CNQFXModMultiTapChorusVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec, &memory)
{
    applyAllDefaults();
}

void CNQFXModMultiTapChorusVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    ModMultiTapChorusParams& p = *params;
    switch (index)
    {
        case 0: p.speedTarget = modulationSpeedTable()[v] * 512.0f / kBlockRate; break;
        // In seconds; processAudio multiplies by kBlockRate to get samples.
        case 1: p.depthTarget = static_cast<float> (denormalizeInRange (n * n, 0.0f, 0.0058593755f)); break;
        // Whole samples, and not smoothed: a TIME change moves the taps at once. TIME 25 gives
        // 0.0625 * 6615, cut to 413.
        case 2: p.baseDelay = truncateToInt32 (static_cast<float> (denormalizeInRange (n * n, 0.0f, 6615.0f))); break;
        case 3: p.mixTarget = n * n; break;
        case 5: p.lfoFilterPole = lfoLowPassPole (v); break;
        default: break;
    }
}

void CNQFXModMultiTapChorusVst::processAudio (const ModMultiTapChorusParams& p, ModMultiTapChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const float pole = p.lfoFilterPole;
    const float base = static_cast<float> (p.baseDelay);
    // Phase offsets of the taps, with 2^32 counts to the cycle: none, a half and three quarters,
    // the last two one count short.
    static constexpr std::int32_t kOffsets[3] = { 0, 0x7FFFFFFF, static_cast<std::int32_t> (0xBFFFFFFFu) };
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.speedSmoothed = onePoleStep (r.speedSmoothed, p.speedTarget, c);
        r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthTarget, c);
        r.mixSmoothed = onePoleStep (r.mixSmoothed, p.mixTarget, c);
        const float L = inL[i];
        const float R = inR[i];
        // Written before the taps are read below, so their delays count back from the current
        // input sample.
        memory.write (r.writeIndex, (L + R) * 0.5f);
        r.lfoPhase = LfoPhase::advance (r.lfoPhase, r.speedSmoothed);
        for (int k = 0; k < 3; ++k)
        {
            const float t = phaseMagnitude (wrappingAdd (r.lfoPhase, kOffsets[k]));
            // The taps need separate filter states because their offsets give them different LFO
            // values.
            r.tapLfo[k] = onePoleStep (r.tapLfo[k], t, pole);
        }
        float tap[3];
        for (int k = 0; k < 3; ++k)
            tap[k] = FractionalTap {r.tapSamples[2 * k], r.tapSamples[2 * k + 1], r.tapFraction[k]}.value();
        // Tap 0 is heard on the left, tap 1 on the right and tap 2 on both at half level; the dry
        // signal stays at full gain.
        outL[i] = L + r.mixSmoothed * (tap[0] + 0.5f * tap[2]);
        outR[i] = R + r.mixSmoothed * (tap[1] + 0.5f * tap[2]);
        for (int k = 0; k < 3; ++k)
        {
            // An LFO value of 1 gives the base delay alone and 0 adds the full depth, so the sweep
            // lengthens the delay and never cuts into the base.
            const float d = base + (r.depthSmoothed - r.tapLfo[k] * r.depthSmoothed) * kBlockRate;
            const FractionalTap t = FractionalTap::read (memory, r.writeIndex, d);
            r.tapSamples[2 * k] = t.newer;
            r.tapSamples[2 * k + 1] = t.older;
            r.tapFraction[k] = t.fraction;
        }
        ++r.writeIndex;
    }
}

const TableModelSpec& CNQFXModMultiTapChorusVst::description() noexcept
{
    return kSpec;
}
