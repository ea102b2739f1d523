/*
 * Splits a mono input into two parallel paths and adds them: a high-pass followed by a low-pass
 * for the bass, and two cascaded sections with a level-controlled gain for the treble.
 * applyPosition turns each knob position into one coefficient or gain in the state, which
 * processBlock reads directly. writeConstants fills the values no knob touches, and resetState
 * clears the filter and level memories.
 */
#include "effects/pedal/CNQFXPdlAcousticVst.h"

#include <cmath>

const ParameterRecord CNQFXPdlAcousticVst::kParameters[kNumParameters] = {
    {0, "BODY", "", 91, 0.1f, 1.0f, 10.0f, 8.0f, 0, 0, 0},
    {0, "BASS", "", 101, 0.1f, 0.0f, 10.0f, 5.6f, 0, 0, 0},
    {0, "TREBLE", "", 101, 0.1f, 0.0f, 10.0f, 6.3f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlAcousticVst::kIdentity = {
    "ACOUSTIC", "ACOUSTIC", makeFourCC ('P', 'A', 'C', 'T'), 1, kParameters, kNumParameters, kNumParameters, 0,
};

CNQFXPdlAcousticVst::CNQFXPdlAcousticVst (audioMasterCallback audioMaster)
    : CNQFXPdlVariantVst (audioMaster, kIdentity)
{
    state = createUnitDspBlock<AcousticState>();
    writeConstants();
    sampleRateChanged (getSampleRateValue());
    applyVariantDefaults();
}

void CNQFXPdlAcousticVst::writeConstants() noexcept
{
    AcousticState& s = *state;
    // Multiplied by 4 in processBlock, this lets the input into the low path at a quarter. The
    // final factor of 16 then makes the path's gain 4 x bassGain.
    s.inputScale = 0.0625000075f;
    s.differenceScale = 0.25000003f;
    s.sectionA = {0.00702321623f, 0.0f, 0.0f, 0.242976576f, 0.0f};
    s.highInputScale = 0.176776543f;
    s.sectionB = {0.200599581f, -0.401199281f, 0.200599581f, 0.152736679f, -0.0315183438f};
    s.sectionC = {0.111676589f, -0.223353297f, 0.111676589f, 0.205282122f, -0.128368154f};
    s.peakDecay = 0.996185422f;
    s.levelSmoothing = 0.00212788605f;
    s.gainStep = 0.00781250093f;
    s.trebleScale = 0.50000006f;
}

// Working forms where the earlier model left the framework's empty ones, as the live model has them.
void CNQFXPdlAcousticVst::loadDefaults() noexcept
{
    resetDspBlock();
    writeConstants();
    resetState();
    copyRecords();
    sampleRateChanged (getSampleRateValue());
    setDefaultsLoaded (true);
}

void CNQFXPdlAcousticVst::resetState() noexcept
{
    // The knobs' coefficient and gains are left alone, so a reset keeps the settings. With
    // autoGain at 0 the treble fades in again.
    AcousticState& s = *state;
    s.bodyLowPass = s.levelPeak = 0.0f;
    s.aX1 = s.aX2 = s.aY1 = s.aY2 = 0.0f;
    s.bX1 = s.bX2 = s.bY1 = s.bY2 = s.cY1 = s.cY2 = 0.0f;
    s.levelSmoothed = s.autoGain = 0.0f;
}

void CNQFXPdlAcousticVst::applyPosition (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    if (index == kBody)
    {
        const float u = 1.0f - t;
        // The curve rises fastest at the start: t of 0, 0.5 and 1 gives about 0.8672, 0.9583 and
        // 0.9887. A larger coefficient slows the low-pass that processBlock subtracts, which
        // lowers the high-pass corner and lets more bass through.
        setValueIfNoRamp (rampLength, &state->bodyCoefficient, 0.867208481f + (0.988666654f - 0.867208481f) * (1.0f - u * u));
    }
    else if (index == kBass)
        setValueIfNoRamp (rampLength, &state->bassGain, 0.0312500037f + (1.0f - 0.0312500037f) * t);
    else if (index == kTreble)
        setValueIfNoRamp (rampLength, &state->trebleGain, t);
}

void CNQFXPdlAcousticVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    AcousticState& s = *liveState<AcousticState>();
    float* src = in[0];
    float* dst = out[0];
    for (VstInt32 i = 0; i < frames; ++i)
    {
        const float u = flushInputSample (src[i]);
        const float j = 4.0f * u * s.inputScale;
        s.bodyLowPass = antiDenormal ((1.0f - s.bodyCoefficient) * j + s.bodyCoefficient * s.bodyLowPass);
        // Subtracting the low-passed signal from its input leaves the high-pass; the two scale
        // factors cancel to about 1.
        const float a = (j - s.bodyLowPass) * 4.0f * s.differenceScale;
        const float d = s.sectionA.run (a, s.aX1, s.aX2, s.aY1, s.aY2);
        s.aX2 = s.aX1, s.aX1 = a, s.aY2 = s.aY1, s.aY1 = d;

        const float h = 4.0f * u * s.highInputScale;
        const float bo = s.sectionB.run (h, s.bX1, s.bX2, s.bY1, s.bY2);
        const float c = s.sectionC.run (bo, s.bY1, s.bY2, s.cY1, s.cY2);
        s.bX2 = s.bX1, s.bX1 = h, s.bY2 = s.bY1, s.bY1 = bo, s.cY2 = s.cY1, s.cY1 = c;

        s.levelPeak *= s.peakDecay;
        const float e = std::fmin (std::fabs (c), 1.0f);
        if (!(s.levelPeak > e))
            s.levelPeak = e;
        s.levelSmoothed = antiDenormal (s.levelPeak * s.levelSmoothing + (1.0f - s.levelSmoothing) * s.levelSmoothed);
        // A steady level of 0.5 settles the gain near 0.0078 / 0.5 = 0.0156. The output line below
        // already uses this sample's new gain.
        const float g = (1.0f - s.levelSmoothed) * s.autoGain + s.gainStep;
        s.autoGain = antiDenormal (g < 0.0f ? 0.0f : (g > 1.0f ? 1.0f : g));
        dst[i] = 16.0f * (d * s.bassGain + 2.0f * c * s.autoGain * s.trebleScale * s.trebleGain);
    }
}
