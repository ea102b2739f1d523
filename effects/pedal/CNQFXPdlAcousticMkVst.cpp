/*
 * Makes an acoustic-style tone from a mono input in two stages: a bass path and a levelled treble
 * path are summed to the dry signal, then a feedback delay and four EQ sections form the body that
 * BODY blends in. Parameter stores pass through applyValue, which writes targets and voicing into
 * state. processBlock works on the live state and glides the three knob values towards their
 * targets, while TYPE's values are used as stored. A reset travels as a raised counter, which the
 * block routine answers by clearing its own memories.
 */
#include "effects/pedal/CNQFXPdlAcousticMkVst.h"

#include <algorithm>
#include <cstddef>
#include <cmath>

const ParameterRecord CNQFXPdlAcousticMkVst::kParameters[kNumParameters] = {
    {0, "BODY", "", 101, 1.0f, 0.0f, 100.0f, 67.0f, 1, 0, 0},
    {0, "BASS", "", 91, 1.0f, 0.0f, 90.0f, 50.0f, 1, 0, 0},
    {0, "TREBLE", "", 91, 1.0f, 0.0f, 90.0f, 50.0f, 1, 0, 0},
    {0, "TYPE", "", 4, 1.0f, 0.0f, 3.0f, 2.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlAcousticMkVst::kIdentity = {
    "ACOUSTIC MK",
    "ACOUSTIC MK",
    makeFourCC ('P', 'A', 'C', 'M'),
    1,
    kParameters,
    kNumParameters,
    kNumUserParameters,
    0,
};

namespace
{
struct EqBand
{
    float hz, db, q;
};

struct BodyVoicing
{
    // In samples, whatever the sample rate. The order of writes and reads in processBlock adds two
    // more, so a delay of 138 brings a sample back after 140.
    std::int32_t delay1, delay2;
    float pole1, pole2, gain1, gain2;
    EqBand eq[4]; // a band of 0 Hz marks the fixed section below
};

constexpr BodyVoicing kBodyVoicings[4] = {
    {138,
     128,
     0.629486144f,
     -0.280029327f,
     0.379974365f,
     -0.420013428f,
     {{90.0f, -4.0f, 1.0f}, {767.0f, -8.3f, 3.9f}, {337.0f, 8.1f, 2.5f}, {10690.0f, 0.3f, 1.3f}}},
    {146,
     101,
     0.910980344f,
     -0.305023223f,
     0.319976807f,
     -0.360015869f,
     {{190.0f, -2.2f, 2.3f}, {937.0f, -9.9f, 2.0f}, {250.0f, 5.0f, 3.0f}, {13299.0f, 5.0f, 1.3f}}},
    {193,
     203,
     0.629486144f,
     -0.20501712f,
     0.41998291f,
     -0.410003662f,
     {{140.0f, 5.0f, 1.3f}, {674.0f, -5.3f, 3.9f}, {502.0f, 0.0f, 1.4f}, {484.0f, -6.4f, 5.2f}}},
    {591,
     246,
     0.638092101f,
     -0.195007354f,
     -0.410003662f,
     0.409973145f,
     {{80.0f, -15.9f, 3.3f}, {597.0f, 13.0f, 5.5f}, {400.0f, 4.0f, 1.0f}, {0.0f, 0.0f, 0.0f}}},
};

// TYPE 4's fourth section is written as it stands and does not follow the sample rate.
constexpr float kFixedSection[5] = {0.982822061f, -0.0489955023f, 0.573473513f, 0.0489950255f, -0.556296408f};

inline float clamp01 (float v) noexcept
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
} // namespace

CNQFXPdlAcousticMkVst::CNQFXPdlAcousticMkVst (audioMasterCallback audioMaster)
    : CNQFXPdlBaseVst (audioMaster, kIdentity)
{
    // The offset divides the state: everything up to resets lies before it, resetsServed and the
    // ring lie behind it. New constants, targets or filter memories belong before resetsServed.
    // The block must exist before applyDefaults runs, since its stores write through state.
    state = createUnitDspBlock<AcousticState> (offsetof (AcousticState, resetsServed));
    writeConstants();
    sampleRateChanged (getSampleRateValue());
    applyDefaults (kBody, kType);
}

void CNQFXPdlAcousticMkVst::writeConstants() noexcept
{
    AcousticState& s = *state;
    s.ringMask = kRingSize - 1;
    s.lowInputScale = 0.25f;
    // run multiplies by 4 and adds the feedback term, so this is a one-pole low-pass with 0.0281
    // of the input, 0.9719 of the last output and a DC gain of about 1.
    s.sectionA = {0.00702321623f, 0.0f, 0.0f, 0.242976576f, 0.0f};
    s.highInputScale = 0.176776543f;
    s.sectionB = {0.126307145f, -0.252614409f, 0.126307145f, 0.205916673f, -0.0493120030f};
    s.sectionC = {0.165133372f, -0.330266863f, 0.165133372f, 0.269214541f, -0.141319171f};
    s.peakDecay = 0.996185422f;
    s.levelSmoothing = 0.00212788605f;
    s.gainStep = 0.00781250093f;
    s.trebleScale = 0.5f;
    s.eqInputScale = 0.25f;
}

// Unlike the constructor, this does not call applyDefaults, so no knob value is stored here. The
// constants are written again after resetDspBlock, and the smoothed knobs restart at 0 and climb
// to their targets as blocks run.
void CNQFXPdlAcousticMkVst::loadDefaults() noexcept
{
    resetDspBlock();
    writeConstants();
    resetState();
    state->bodySmoothed = state->bassSmoothed = state->trebleSmoothed = 0.0f;
    copyRecords();
    sampleRateChanged (getSampleRateValue());
    setDefaultsLoaded (true);
}

void CNQFXPdlAcousticMkVst::resetState() noexcept
{
    clearMemories (*state);
    ++state->resets;
}

void CNQFXPdlAcousticMkVst::clearMemories (AcousticState& s) noexcept
{
    s.levelPeak = 0.0f;
    s.aX1 = s.aX2 = s.aY1 = s.aY2 = 0.0f;
    s.bX1 = s.bX2 = s.bY1 = s.bY2 = s.cY1 = s.cY2 = 0.0f;
    // With autoGain at 0 the treble path starts closed after a reset. In silence it opens by 1/128
    // a sample and is full after 128 samples.
    s.levelSmoothed = s.autoGain = 0.0f;
    s.eqX1 = s.eqX2 = 0.0f;
    for (auto& y : s.eqY)
        y[0] = y[1] = 0.0f;
    s.tap1 = s.tap2 = s.previousMix = s.tapState1 = s.tapState2 = 0.0f;
    s.counter = 0;
}

void CNQFXPdlAcousticMkVst::applyBodyType (VstInt32 ramp) noexcept
{
    const VstInt32 type = valueOf (kType);
    AcousticState& s = *state;
    if (type == 4)
    {
        setValueIfNoRamp (0, &s.bodyTarget, bodyNormalized * bodyNormalized);
        setValueIfNoRamp (0, &s.bassTarget, static_cast<float> (denormalizeInRange (bassNormalized, 0.03125f, 1.0f)));
        setValueIfNoRamp (0, &s.trebleTarget, trebleNormalized);
        return;
    }
    if (type < 0 || type > 3)
        return;
    const BodyVoicing& b = kBodyVoicings[type];
    setIntIfNoRamp (ramp, &s.delay1, b.delay1);
    setIntIfNoRamp (ramp, &s.delay2, b.delay2);
    setValueIfNoRamp (ramp, &s.tapPole1, b.pole1);
    setValueIfNoRamp (ramp, &s.tapPole2, b.pole2);
    setValueIfNoRamp (ramp, &s.tapGain1, b.gain1);
    setValueIfNoRamp (ramp, &s.tapGain2, b.gain2);
    for (int n = 0; n < 4; ++n)
    {
        float c[5];
        if (b.eq[n].hz > 0.0f)
        {
            FilterCoefficients d;
            designPeakingEq (b.eq[n].hz, b.eq[n].db, b.eq[n].q, d);
            c[0] = d.b0, c[1] = d.b1, c[2] = d.b2, c[3] = d.a1, c[4] = d.a2;
        }
        else
            std::copy (std::begin (kFixedSection), std::end (kFixedSection), c);
        for (int j = 0; j < 5; ++j)
            setValueIfNoRamp (ramp, &s.eq[n][j], c[j]);
    }
}

void CNQFXPdlAcousticMkVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    switch (index)
    {
    case kBody:
        bodyNormalized = stepToNormalized (v, 101, 0);
        // Squaring makes the lower part of the knob finer: a normalized 0.67 becomes a target of
        // 0.4489.
        setValueIfNoRamp (0, &state->bodyTarget, bodyNormalized * bodyNormalized);
        break;
    case kBass:
        bassNormalized = stepToNormalized (v, 91, 0);
        // The floor of 0.03125 keeps the low path audible at the lowest setting, where its total
        // gain is 4 x 0.03125 = 0.125.
        setValueIfNoRamp (0, &state->bassTarget,
                          static_cast<float> (denormalizeInRange (bassNormalized, 0.03125f, 1.0f)));
        break;
    case kTreble:
        trebleNormalized = stepToNormalized (v, 91, 0);
        setValueIfNoRamp (0, &state->trebleTarget, trebleNormalized);
        break;
    case kType:
        applyBodyType (0);
        break;
    default:
        break;
    }
}

void CNQFXPdlAcousticMkVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    // TYPE steps 0 to 3 read as 1 to 4. BODY step 67 reads 6.7, while BASS and TREBLE are offset
    // by 1, so step 50 reads 6.0.
    if (index == kType)
        printInteger (out, v + 1);
    else
        printOneDecimal (out, static_cast<float> (v) * 0.1f + (index == kBody ? 0.0f : 1.0f));
}

void CNQFXPdlAcousticMkVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    AcousticState& s = *liveState<AcousticState>();
    // Comparing counts means that several resets between two blocks cost one clearing. The ring is
    // filled here because clearMemories leaves it alone, and old samples would otherwise return
    // through the taps.
    if (s.resets != s.resetsServed)
    {
        clearMemories (s);
        std::fill (std::begin (s.ring), std::end (s.ring), 0.0f);
        s.resetsServed = s.resets;
    }
    const float k = liveBlock()->smoothingCoefficient();
    float* src = in[0];
    float* dst = out[0];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float u = flushInputSample (src[i]);
        s.bodySmoothed = antiDenormal ((1.0f - k) * s.bodyTarget + k * s.bodySmoothed);
        s.bassSmoothed = antiDenormal ((1.0f - k) * s.bassTarget + k * s.bassSmoothed);
        s.trebleSmoothed = antiDenormal ((1.0f - k) * s.trebleTarget + k * s.trebleSmoothed);

        const float a = clampUnit (4.0f * u * s.lowInputScale);
        const float d = s.sectionA.run (a, s.aX1, s.aX2, s.aY1, s.aY2);
        s.aX2 = s.aX1, s.aX1 = a, s.aY2 = s.aY1, s.aY1 = d;
        const float bass = 4.0f * d * s.bassSmoothed;

        const float h = clampUnit (4.0f * u * s.highInputScale);
        const float bo = s.sectionB.run (h, s.bX1, s.bX2, s.bY1, s.bY2);
        // C's input history is B's output history, so C has to run before bY1 and bY2 are shifted
        // below.
        const float c = s.sectionC.run (bo, s.bY1, s.bY2, s.cY1, s.cY2);
        const float previousC = s.cY1;
        s.bX2 = s.bX1, s.bX1 = h, s.bY2 = s.bY1, s.bY1 = bo, s.cY2 = s.cY1, s.cY1 = c;

        s.levelPeak *= s.peakDecay;
        const float e = clamp01 (std::fabs (previousC));
        if (!(s.levelPeak > e))
            s.levelPeak = e;
        s.levelSmoothed = antiDenormal (s.levelPeak * s.levelSmoothing + (1.0f - s.levelSmoothing) * s.levelSmoothed);
        const float treble = clampUnit (c * 32.0f * s.trebleScale * s.autoGain * s.trebleSmoothed);
        // For a steady level the gain settles near gainStep / levelSmoothed: about 0.078 at a
        // level of 0.1 and 0.156 at 0.05. Half the level gets twice the gain, which holds the
        // treble even until the gain reaches its limit of 1. The treble line above has used the
        // gain of the previous sample.
        s.autoGain = antiDenormal (clamp01 ((1.0f - s.levelSmoothed) * s.autoGain + s.gainStep));
        const float dry = clampUnit (bass + treble);

        s.ring[static_cast<std::uint32_t> (s.counter) & static_cast<std::uint32_t> (s.ringMask)] = s.previousMix;
        s.tapState1 = antiDenormal ((1.0f - s.tapPole1) * s.tap1 + s.tapPole1 * s.tapState1);
        s.tapState2 = antiDenormal ((1.0f - s.tapPole2) * s.tap2 + s.tapPole2 * s.tapState2);
        const float mix = clampUnit (dry + s.tapGain1 * s.tapState1 + s.tapGain2 * s.tapState2);
        s.previousMix = mix;

        // Four sections in cascade; each one's output memory is the next one's input memory.
        float xin = mix * s.eqInputScale, x1 = s.eqX1, x2 = s.eqX2;
        s.eqX2 = s.eqX1;
        s.eqX1 = xin;
        for (int n = 0; n < 4; ++n)
        {
            const float* q = s.eq[n];
            float* y = s.eqY[n];
            const float o = antiDenormal (q[0] * xin + q[1] * x1 + q[2] * x2 + q[3] * y[0] + q[4] * y[1]);
            // The old outputs are taken before y is shifted, because they are the next section's
            // input history for this sample.
            x1 = y[0];
            x2 = y[1];
            y[1] = y[0];
            y[0] = o;
            xin = o;
        }
        // Equals (1 - body) x dry + body x wet, so a smoothed value of 0.4489 leaves about 55
        // percent dry. The factor 4 undoes eqInputScale.
        dst[i] = clampUnit (dry + s.bodySmoothed * (4.0f * xin - dry));

        const auto n = static_cast<std::uint32_t> (s.counter);
        const auto mask = static_cast<std::uint32_t> (s.ringMask);
        // Unsigned subtraction and a power-of-two ring keep the index valid before the counter has
        // reached the delay: 0 - 138 masks to 65398, a slot that holds silence after a reset.
        s.tap1 = s.ring[(n - static_cast<std::uint32_t> (s.delay1)) & mask];
        s.tap2 = s.ring[(n - static_cast<std::uint32_t> (s.delay2)) & mask];
        s.counter = static_cast<std::int32_t> (static_cast<std::uint32_t> (s.counter) + 1u);
    }
}
