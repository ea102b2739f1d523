/*
 * Runs two swept delay lines, A and B, one after the other or side by side, each with a high-pass
 * on its way in. Parameter changes reach stepChanged, which turns them into targets and
 * coefficients in params; processAudio works from such a set, p, and keeps its progress in r.
 * Within a sample the order is fixed: use the taps fetched a sample ago, store the pending writes,
 * fetch the next taps, then compute new writes and sweeps. Table rows, the cases of stepChanged
 * and kStart/kEnd share one index order and must change together.
 */
#include "effects/modulation/CNQFXModBiChorusVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <cstddef>

namespace
{
// The position is the MODE value; 0, SERIAL, is the one for which stepChanged clears parallelMode.
const char* const kModeNames[] = {"SERIAL", "PARA1", "PARA2", "PARA3"};
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<11> kTable = []
{
    ModelTable<11> t;
    t.add (makeRecord ("SPEED1", "Hz", 8, 101, 0.0f, 100.0f, 33.0f, 1, 1, 1), textRule (ValueFormat::speed));
    t.add (makeRecord ("DEPTH", "", 0, 101, 0.0f, 100.0f, 43.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("RESONANCE", "", 0, 101, 0.0f, 100.0f, 0.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("SPEED2", "Hz", 8, 101, 0.0f, 100.0f, 38.0f, 1, 0, 0), textRule (ValueFormat::speed));
    t.add (makeRecord ("MODE", "", 1, 4, 0.0f, 3.0f, 1.0f, 0, 0, 0), textNames (ValueFormat::nameList, kModeNames));
    t.add (makeRecord ("MIX", "", 0, 101, 0.0f, 100.0f, 56.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("FACTOR", "", 1, 12, 0.0f, 11.0f, 6.0f, 0, 0, 0), textRule (ValueFormat::factor));
    t.add (makeRecord ("START", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("END", "", 2, 2, 0.0f, 1.0f, 0.0f, 0, 0, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("HpfFc", "", 0, 991, 10.0f, 1000.0f, 80.0f, 0, 0, 0), textRule (ValueFormat::integer));
    t.add (makeRecord ("LfoLpfFc", "", 0, 2001, 0.0f, 2000.0f, 93.0f, 0, 0, 0), textRule (ValueFormat::hundredth));
    return t;
}();
const TableModelSpec kSpec = speedTapSpec ("BI CHORUS", makeFourCC ('M', 'C', 'B', 'C'), kTable, 7, 6, 10.0f, modulationSpeedTable(), kModulationSpeedSteps);
} // namespace

CNQFXModBiChorusVst::CNQFXModBiChorusVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec, &memory)
{
    // No case of stepChanged writes dryGain, so it is set by hand here and in loadDefaults.
    params->dryGain = 1.0f;
    applyAllDefaults();
}

void CNQFXModBiChorusVst::loadDefaults() noexcept
{
    params->lfoSmoothing = 0.0f;
    params->dryGain = 1.0f;
    params->highPassB0 = params->highPassB1 = params->highPassA1 = 0.0f;
    CNQFXStatefulModelVst::loadDefaults();
}

const TableModelSpec& CNQFXModBiChorusVst::description() noexcept
{
    return kSpec;
}

void CNQFXModBiChorusVst::stepChanged (VstInt32 index, std::int32_t value, std::int32_t v, float n) noexcept
{
    ModBiChorusParams& p = *params;
    // START and END run a tap measurement from the parameter side; the answer of the end is dropped.
    VstInt32 answer = 0;
    switch (index)
    {
        case 0: p.lfo1RateTarget = modulationSpeedTable()[v] * 512.0f / kBlockRate; break;
        case 1: p.depthComplementTarget = 1.0f - n; break;
        // Rises fast and flattens towards 1: n = 0.5 gives 0.75.
        case 2: p.feedbackTarget = 1.0f - (1.0f - n) * (1.0f - n); break;
        case 3: p.lfo2RateTarget = modulationSpeedTable()[v] * 512.0f / kBlockRate; break;
        case 4:
            if (value >= 0 && value <= 3)
            {
                // Serial lines span 0.25 to 12 ms and parallel ones 0.5 to 24 ms, so the two
                // serial lines together cover the range of one parallel line.
                p.minDelaySeconds = value == 0 ? 0.00025f : 0.0005f;
                p.sweepSeconds = value == 0 ? 0.01175f : 0.0235f;
                // -1 selects LFO 2's own phase; other entries are added to LFO 1's phase. 0 moves
                // both sweeps together, and 2147483647 is half a turn, so B's sweep peaks when A's
                // is at its bottom.
                static constexpr std::int32_t offsets[4] = { -1, -1, 0, 2147483647 };
                p.lfo2PhaseOffset = offsets[value];
                p.parallelMode = value == 0 ? 0 : 1;
            }
            break;
        case 5: p.mixTarget = n; break;
        case kStart:
            if (value != 0)
                setAuxValue (0, &answer);
            break;
        case kEnd:
            if (value != 0)
                setAuxValue (1, &answer);
            break;
        case 9:
        {
            FilterCoefficients c;
            designOnePoleHighPass (static_cast<float> (v), c);
            p.highPassB0 = c.b0;
            p.highPassB1 = c.b1;
            p.highPassA1 = c.a1;
            break;
        }
        case 10: p.lfoSmoothing = lfoLowPassPole (v); break;
        default: break;
    }
}

void CNQFXModBiChorusVst::processAudio (const ModBiChorusParams& p, ModBiChorusRunning& r, float** in, float** out, VstInt32 frames) noexcept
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
        r.lfo1Rate = onePoleStep (r.lfo1Rate, p.lfo1RateTarget, c);
        r.depthComplement = onePoleStep (r.depthComplement, p.depthComplementTarget, c);
        r.feedbackGain = onePoleStep (r.feedbackGain, p.feedbackTarget, c);
        r.lfo2Rate = onePoleStep (r.lfo2Rate, p.lfo2RateTarget, c);
        r.mixGain = onePoleStep (r.mixGain, p.mixTarget, c);
        const float xL = inL[i];
        const float xR = inR[i];

        // These taps were fetched on the previous pass, so the delayed samples are known before
        // this pass computes what it feeds back. The input of pass i is stored on pass i + 1 and
        // heard on pass i + 2 at the earliest: the path lasts the computed delay plus two samples.
        const float dA = r.readNewerA + (r.readOlderA - r.readNewerA) * r.readFractionA;
        const float dB = r.readNewerB + (r.readOlderB - r.readNewerB) * r.readFractionB;
        memory.write2 (r.writeIndex, r.pendingWriteA, r.pendingWriteB);

        const float DA = (r.sweepPositionA * p.sweepSeconds + p.minDelaySeconds) * R;
        // A delay of 22.75 samples gives bA = 22 and a fraction of 0.75, three quarters of the way
        // from the sample 22 back to the one 23 back. Negative results and INT32_MIN become 0
        // before the cast to unsigned.
        const std::int32_t iA = truncateToInt32 (DA);
        const auto bA = static_cast<std::uint32_t> (iA > 0 ? iA : 0);
        r.readNewerA = memory.read (r.writeIndex - bA, 0);
        r.readOlderA = memory.read (r.writeIndex - bA - 1u, 0);
        r.readFractionA = DA - static_cast<float> (bA);
        const float DB = (r.sweepPositionB * p.sweepSeconds + p.minDelaySeconds) * R;
        const std::int32_t iB = truncateToInt32 (DB);
        const auto bB = static_cast<std::uint32_t> (iB > 0 ? iB : 0);
        r.readNewerB = memory.read (r.writeIndex - bB, 1);
        r.readOlderB = memory.read (r.writeIndex - bB - 1u, 1);
        r.readFractionB = DB - static_cast<float> (bB);

        const float g = r.feedbackGain;
        float a, b;
        if (p.parallelMode != 0)
        {
            a = clampUnit (xL + g * dA);
            b = clampUnit (xR + g * dB);
        }
        else
        {
            // In series A takes the mono mix plus the feedback from the end of the chain, and B
            // takes what A gives.
            a = clampUnit ((xL + xR) * 0.5f + g * dB);
            b = clampUnit (dA);
        }
        r.highPassYA = flushStep (p.highPassB0 * a + p.highPassB1 * r.highPassXA + p.highPassA1 * r.highPassYA);
        r.highPassXA = a;
        r.pendingWriteA = r.highPassYA;
        r.highPassYB = flushStep (p.highPassB0 * b + p.highPassB1 * r.highPassXB + p.highPassA1 * r.highPassYB);
        r.highPassXB = b;
        r.pendingWriteB = r.highPassYB;

        r.lfo1Phase = LfoPhase::advance (r.lfo1Phase, r.lfo1Rate);
        const float t1 = phaseMagnitude (r.lfo1Phase);
        // The target is t1 x (1 - depthComplement): 0.8 with a complement of 0.57 gives 0.344.
        // With ls = 0 the sweep follows it at once.
        r.sweepPositionA = (1.0f - ls) * (t1 - t1 * r.depthComplement) + ls * r.sweepPositionA;
        r.lfo2Phase = LfoPhase::advance (r.lfo2Phase, r.lfo2Rate);
        // LFO 1 has already advanced, so offset 0 gives B exactly A's phase. LFO 2 keeps running
        // even while its phase is not used.
        const std::int32_t phase2 = p.lfo2PhaseOffset < 0 ? r.lfo2Phase : wrappingAdd (p.lfo2PhaseOffset, r.lfo1Phase);
        const float t2 = phaseMagnitude (phase2);
        r.sweepPositionB = (1.0f - ls) * (t2 - t2 * r.depthComplement) + ls * r.sweepPositionB;

        outL[i] = clampUnit (p.dryGain * xL + r.mixGain * (p.parallelMode != 0 ? dA : dB));
        outR[i] = clampUnit (p.dryGain * xR + r.mixGain * dB);
        ++r.writeIndex;
    }
}
