/*
 * Runs two six-stage all-pass phasers at once in SSE lanes, A in lane 0 and B in lane 1, in series
 * or in parallel. stepChanged turns parameter steps into targets and mode switches in params;
 * processAudio glides the running values toward those targets and computes the audio from them.
 * Five gains and sweep limits belong to no parameter, so writeConstants sets them at construction
 * and again when defaults are loaded.
 */
#include "effects/modulation/CNQFXModDuoPhaseVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/ParameterMapping.h"
#include "effects/framework/X86Conversions.h"

#include <cstddef>
#include <emmintrin.h>

namespace
{
const char* const kModeNames[] = {"SERIAL1", "SERIAL2", "PARA1", "PARA2", "PARA3"};
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<7> kTable = []
{
    ModelTable<7> t;
    t.add (makeRecord ("SPEED1", "Hz", 8, 101, 0.0f, 100.0f, 40.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 76.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 15.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("SPEED2", "Hz", 8, 101, 0.0f, 100.0f, 20.0f, 1, 0, 0), textRule (ValueFormat::speed));
    t.add (makeRecord ("MODE", "", 1, 5, 0.0f, 4.0f, 2.0f, 0, 0, 0), textNames (ValueFormat::nameList, kModeNames));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("LfoLpfFc", "Hz", 8, 2001, 0.0f, 2000.0f, 320.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("DUO PHASE", makeFourCC ('M', 'D', 'P', 'S'), kTable, 6, 5, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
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
        // Inverted and squared: full DEPTH gives 0, the whole LFO swing, and zero DEPTH gives 1,
        // which pins lfoShape at top2. With n = 0.76 the target is 0.24 * 0.24 = 0.0576.
        case 1: p.depthTarget = (1.0f - n) * (1.0f - n); break;
        // The 0.875 ceiling keeps the feedback gain in processAudio below one.
        case 2: p.resonanceTarget = static_cast<float> (denormalizeInRange (1.0f - (1.0f - n) * (1.0f - n), 0.0f, 0.875f)); break;
        case 3: p.speed2Target = modulationSpeedTable()[v] * 512.0f / kBlockRate; break;
        case 4:
        {
            // A stored MODE outside the list selects nothing.
            static constexpr std::int32_t parallel[] = { 0, 0, 1, 1, 1 };
            // -1 lets B run on its own phase from SPEED2; other values are added to A's phase. A
            // full cycle is 2^32 counts, so 0x7FFFFFFF puts B half a cycle away, one count short.
            static constexpr std::int32_t offset[] = { -1, 0, -1, 0, 0x7FFFFFFF };
            if (value >= 0 && value <= 4)
            {
                p.parallel = parallel[value];
                p.lfoBPhaseOffset = offset[value];
            }
            break;
        }
        case 6: p.lfoFilterPole = lfoLowPassPole (v); break;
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
// Follows 2t^3 until 2t^2 reaches 1, near t = 0.707, then t itself, so the curve joins without a
// jump. depth pulls the result toward top2: t = 0.5 gives shape 0.25, and with top2 = 1 and depth
// 0.0576 the result is 0.25 + 0.75 * 0.0576 = 0.293.
float lfoShape (std::int32_t phase, float top2, float depth) noexcept
{
    const float t = phaseMagnitude (phase);
    float k = 2.0f * t * t;
    if (k > 1.0f)
        k = 1.0f;
    const float shape = t * k;
    return shape + (top2 - shape) * depth;
}

// Six first-order all-pass stages on both phasers at once, phaser A in lane 0 and B in lane 1;
// chain holds the previous input and the six outputs. Each stage sums its three terms in the order
// -a*u + u' + a*y' and hands the next stage its flushed output: float sums depend on their order,
// and this is the order the voicing was made with, so the output stays sample for sample the same.
inline __m128 allPassChain (__m128 x, __m128 a, __m128* chain) noexcept
{
    const __m128 sign = _mm_set1_ps (-0.0f);
    __m128 u = x;
    __m128 uPrev = chain[0];
    chain[0] = x;
    for (int s = 1; s <= 6; ++s)
    {
        const __m128 minusAu = _mm_xor_ps (_mm_mul_ps (a, u), sign);
        const __m128 y = antiDenormal4 (_mm_add_ps (_mm_add_ps (minusAu, uPrev), _mm_mul_ps (a, chain[s])));
        // chain[s] is both this stage's last output and the next stage's last input, so it must be
        // saved before y replaces it.
        uPrev = chain[s];
        chain[s] = y;
        u = y;
    }
    return chain[6];
}

float lane (__m128 v, int i) noexcept
{
    alignas (16) float f[4];
    _mm_store_ps (f, v);
    return f[i];
}
} // namespace

void CNQFXModDuoPhaseVst::processAudio (const ModDuoPhaseParams& p, ModDuoPhaseRunning& state, float** in, float** out, VstInt32 frames) noexcept
{
    ModDuoPhaseRunning r = state; // the outputs may alias the state
    const float c = liveBlock()->smoothingCoefficient();
    const float top2 = p.lfoTop * p.lfoTop;
    const float pole = p.lfoFilterPole;
    const float base = p.allPassBase, sweep = p.allPassSweep;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    // Decided once for the block: when the four values have settled, the per-sample steps are
    // skipped. Another smoothed value would have to join this test, or it would stay frozen while
    // these four rest.
    const bool gliding = ! onePoleSettled (r.speed1Smoothed, p.speed1Target, c) || ! onePoleSettled (r.depthSmoothed, p.depthTarget, c)
                         || ! onePoleSettled (r.resonanceSmoothed, p.resonanceTarget, c)
                         || ! onePoleSettled (r.speed2Smoothed, p.speed2Target, c);
    __m128 chain[7];
    for (int s = 0; s < 7; ++s)
        chain[s] = _mm_setr_ps (r.chainA[s], r.chainB[s], 0.0f, 0.0f);
    __m128 inputs = _mm_setr_ps (r.inputA, r.inputB, 0.0f, 0.0f);
    const __m128 dry = _mm_set1_ps (p.dryGain), wet = _mm_set1_ps (p.wetGain);
    for (VstInt32 i = 0; i < frames; ++i)
    {
        if (gliding)
        {
            r.speed1Smoothed = onePoleStep (r.speed1Smoothed, p.speed1Target, c);
            r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthTarget, c);
            r.resonanceSmoothed = onePoleStep (r.resonanceSmoothed, p.resonanceTarget, c);
            r.speed2Smoothed = onePoleStep (r.speed2Smoothed, p.speed2Target, c);
        }
        const float L = inL[i];
        const float R = inR[i];

        r.phaseA = LfoPhase::advance (r.phaseA, r.speed1Smoothed);
        r.lfoA = flushStep (pole * r.lfoA + (1.0f - pole) * lfoShape (r.phaseA, top2, r.depthSmoothed));
        // An LFO value of 0 gives 0.992 and 1 gives 0.492. A coefficient of 1 would put the pole
        // of the all-pass stages on the unit circle.
        const float aA = base - sweep * r.lfoA;
        // Advances even when B follows A's phase, so a switch back to free running picks up a
        // moving phase.
        r.phaseB = LfoPhase::advance (r.phaseB, r.speed2Smoothed);
        const std::int32_t phaseForB = p.lfoBPhaseOffset < 0 ? r.phaseB : wrappingAdd (r.phaseA, p.lfoBPhaseOffset);
        r.lfoB = flushStep (pole * r.lfoB + (1.0f - pole) * lfoShape (phaseForB, top2, r.depthSmoothed));
        const float aB = base - sweep * r.lfoB;

        // chain[6] still holds the previous sample's outputs, which gives the resonance loop its
        // one-sample delay; allPassChain overwrites it next.
        const __m128 x = clampUnit4 (_mm_add_ps (inputs, _mm_mul_ps (chain[6], _mm_set1_ps (r.resonanceSmoothed))));
        const __m128 y = allPassChain (x, _mm_setr_ps (aA, aB, 0.0f, 0.0f), chain);
        const __m128 o = clampUnit4 (_mm_add_ps (_mm_mul_ps (inputs, dry), _mm_mul_ps (y, wet)));

        if (p.parallel != 0)
        {
            // Left feeds A and right feeds B on the next pass, so parallel output lags its input
            // by one sample.
            inputs = _mm_setr_ps (L, R, 0.0f, 0.0f);
            outL[i] = _mm_cvtss_f32 (o);
            outR[i] = lane (o, 1);
        }
        else
        {
            const float oB = lane (o, 1);
            // Sample n passes A at n + 1 and, as A's dry and wet mix, B at n + 2. That delay is
            // what lets one call compute both lanes in series.
            inputs = _mm_setr_ps ((L + R) * 0.5f, _mm_cvtss_f32 (o), 0.0f, 0.0f);
            outL[i] = oB;
            outR[i] = oB;
        }
    }
    for (int s = 0; s < 7; ++s)
    {
        r.chainA[s] = _mm_cvtss_f32 (chain[s]);
        r.chainB[s] = lane (chain[s], 1);
    }
    // The pending inputs are saved with the chains; without them the first sample of the next
    // block would be computed from stale input.
    r.inputA = _mm_cvtss_f32 (inputs);
    r.inputB = lane (inputs, 1);
    state = r;
}

const TableModelSpec& CNQFXModDuoPhaseVst::description() noexcept
{
    return kSpec;
}
