/*
 * Shifts pitch by reading a mono delay line through two taps whose delays ramp with a wrapping
 * phase, crossfading between them to hide the wrap. valueChanged writes targets, and processAudio
 * turns the smoothed product of pitch and fine ratio into the phase step. PITCH and PEDAL PITCH
 * share one target, so the last one moved sets the pitch; setAuxPair chooses the range the pedal
 * covers.
 */
#include "effects/modulation/CNQFXModPitchShifterVst.h"

#include "effects/framework/OnePole.h"
#include "effects/framework/ModelRecords.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/X86Conversions.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace
{
// One row a parameter: its record and its value-text rule.
constexpr ModelTable<6> kTable = []
{
    ModelTable<6> t;
    t.add (makeRecord ("PITCH", "", 0, 49, 0.0f, 48.0f, 31.0f, 1, 0, 0), textRule (ValueFormat::signedOffset, 24));
    t.add (makeRecord ("FINE", "cent", 0, 101, 0.0f, 100.0f, 50.0f, 1, 0, 0), textRule (ValueFormat::signedOffset, 50));
    t.add (makeRecord ("TRACKING", "ms", 4, 71, 5.0f, 75.0f, 40.0f, 0, 0, 0), textRule (ValueFormat::scaled, 2));
    t.add (makeRecord ("DIRECT", "", 0, 101, 0.0f, 100.0f, 100.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("EFFECT", "", 0, 101, 0.0f, 100.0f, 80.0f, 1, 0, 0), textRule (ValueFormat::tenth));
    t.add (makeRecord ("PEDAL PITCH", "", 0, 128, 0.0f, 127.0f, 63.0f, 1, 0, 0), textRule (ValueFormat::integer));
    return t;
}();
const TableModelSpec kSpec {
    .displayName = "PITCH SHIFTER",
    .uniqueId = makeFourCC ('M', 'P', 'S', 'T'),
    .records = kTable.records.data(),
    .texts = kTable.texts.data(),
    .numParameters = 6,
    .numProgramParameters = 5,
    // A reset restores no parameter: PEDAL PITCH writes the same target as PITCH, so restoring it
    // would retune the program to the pedal's middle.
    .firstRestoredParameter = 6,
};
} // namespace

// Ratios are stored at a quarter of their real size: step 24 is 0.25, step 36 is 0.5 and step 48
// is 1. FINE is centred on 0.25 too, so no shift is a product of 0.0625.
const std::array<float, 49> kRatios = []
{
    std::array<float, 49> t {};
    for (int k = 0; k < 49; ++k)
        t[static_cast<std::size_t> (k)] = static_cast<float> (std::exp2 ((k - 48) / 12.0));
    return t;
}();

CNQFXModPitchShifterVst::CNQFXModPitchShifterVst (audioMasterCallback audioMaster)
    : CNQFXStatefulModelVst (audioMaster, kSpec, &memory)
{
    // In index order, PEDAL PITCH only recording its value: PITCH's default sets the ratio.
    applyAllDefaults();
    // Must follow the defaults: from here on PEDAL PITCH retunes.
    constructing = false;
}

const TableModelSpec& CNQFXModPitchShifterVst::description() noexcept
{
    return kSpec;
}

float CNQFXModPitchShifterVst::ratioOf (std::int32_t step) noexcept
{
    return kRatios[static_cast<std::size_t> (step < 0 ? 0 : (step > 48 ? 48 : step))];
}

void CNQFXModPitchShifterVst::setAuxPair (VstInt32 first, VstInt32 second) noexcept
{
    // One bad step rejects the pair and keeps the old range. An accepted pair is heard when PEDAL
    // PITCH next changes, since the target is not recomputed here.
    if (first < 0 || first > 48 || second < 0 || second > 48)
        return;
    fromStep = first;
    toStep = second;
}

void CNQFXModPitchShifterVst::valueChanged (VstInt32 index, std::int32_t value) noexcept
{
    if (index < 0 || index >= kSpec.numParameters)
        return;
    const ParameterRecord& record = kTable.records[index];
    const std::int32_t lo = static_cast<std::int32_t> (record.min), hi = static_cast<std::int32_t> (record.max);
    const std::int32_t v = value < lo ? lo : (value > hi ? hi : value);
    ModPitchShifterParams& p = *params;
    switch (index)
    {
        case 0: p.pitchTarget = ratioOf (v); break;
        case 1:
            // Two straight lines approximate 50 cents down and up, meeting at 0.25 for FINE 50.
            // FINE 25 gives 0.24288288 + 25 * 0.00014234245 = 0.24644.
            if (v < 50)
                p.fineTarget = 0.24288288f + static_cast<float> (v) * 0.00014234245f;
            else if (v < 100)
                p.fineTarget = 0.25f + static_cast<float> (v - 50) * 0.00014650881f;
            else
                p.fineTarget = 0.25732544f;
            break;
        // The record's minimum of 5 keeps this at 0.01 s or more; processAudio divides by it.
        case 2: p.trackingSeconds = static_cast<float> (2 * v) * 0.001f; break;
        case 3:
        {
            const float n = stepToNormalized (v, record.steps, 0);
            p.directTarget = n * n;
            break;
        }
        case 4:
        {
            const float n = stepToNormalized (v, record.steps, 0);
            p.effectTarget = n * n;
            break;
        }
        case 5:
            if (! constructing)
            {
                const float r0 = ratioOf (fromStep), r1 = ratioOf (toStep);
                // Linear in ratio, not in semitones: steps 24 to 36 at pedal 63 give 0.25 + 0.25 /
                // 127 * 63 = 0.374.
                p.pitchTarget = r0 + (r1 - r0) / 127.0f * static_cast<float> (v);
            }
            break;
        default: break;
    }
}

void CNQFXModPitchShifterVst::processAudio (const ModPitchShifterParams& p, ModPitchShifterRunning& r, float** in, float** out, VstInt32 frames) noexcept
{
    const float c = liveBlock()->smoothingCoefficient();
    const float R = kBlockRate;
    // w scales the delay ramps, in seconds. An octave up makes the product 0.125, so the phase
    // falls by 1 / (R * w) of a half cycle a sample, the delay shrinks by one sample a sample, and
    // the tap reads at double speed.
    const float w = p.trackingSeconds * 0.3333f;
    // The ratio and the levels hold for the whole block (they are smoothed after it).
    const std::int32_t step = truncateToInt32 ((0.0625f - r.pitchSmoothed * r.fineSmoothed) * 16.0f / (R * w) * 2147483648.0f);
    const float direct = r.directSmoothed;
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        r.effectSmoothed = onePoleStep (r.effectSmoothed, p.effectTarget, c);
        const float L = inL[i];
        const float R2 = inR[i];
        r.lfoPhase = wrappingAdd (r.lfoPhase, step);
        const float s1 = static_cast<float> (r.lfoPhase) * 4.656612873077393e-10f;
        const float s2 = static_cast<float> (wrappingAdd (r.lfoPhase, 0x7FFFFFFF)) * 4.656612873077393e-10f;
        // While the phase is positive both taps sit at practically the same delay, from w to 2w.
        // While it is negative tap 1 runs from 0 to w and tap 2 from 2w to 3w, so the wrap joins
        // at 2w.
        const float d1 = (s1 * w + w) * R;
        const float d2 = (w + w + s2 * w) * R;
        float taps[2];
        const float ds[2] = { d1, d2 };
        for (int t = 0; t < 2; ++t)
        {
            const float d = ds[t] > 0.0f ? ds[t] : 0.0f;
            const std::int32_t k = truncateToInt32 (d);
            const float s0 = memory.read (r.writeIndex - static_cast<std::uint32_t> (k));
            const float sb = memory.read (r.writeIndex - static_cast<std::uint32_t> (k) - 1u);
            // Linear interpolation: a delay of 10.25 takes k = 10 and moves a quarter of the way
            // to the next older sample.
            taps[t] = s0 + (sb - s0) * (d - static_cast<float> (k));
        }
        float g2 = std::fabs (s1);
        g2 = g2 > 1.0f ? 1.0f : g2;
        float g1 = 1.0f - g2;
        if (r.lfoPhase < 0)
        {
            // The taps differ in this half, so both gains are raised in mid-fade: 0.5 becomes
            // 0.75. The ends 0 and 1 stay put, which keeps the fade continuous.
            g1 = 2.0f * g1 - g1 * g1;
            g2 = 2.0f * g2 - g2 * g2;
        }
        memory.write (r.writeIndex, (L + R2) * 0.5f);
        const float wet = (g2 * taps[1] + g1 * taps[0]) * r.effectSmoothed;
        outL[i] = L * direct + wet;
        outR[i] = R2 * direct + wet;
        ++r.writeIndex;
    }
    // One step a frame keeps the glide time independent of the block size.
    for (VstInt32 i = 0; i < frames; ++i)
        r.directSmoothed = onePoleStep (r.directSmoothed, p.directTarget, c);
    for (VstInt32 i = 0; i < frames; ++i)
        r.fineSmoothed = onePoleStep (r.fineSmoothed, p.fineTarget, c);
    for (VstInt32 i = 0; i < frames; ++i)
        r.pitchSmoothed = onePoleStep (r.pitchSmoothed, p.pitchTarget, c);
}
