/*
 * Makes lower octaves by multiplying the input with square waves divided down from its own peaks.
 * applyValue writes level targets and the smoothing pole into the state, and processBlock passes
 * stepSample to processMono to run it for the samples. Within a sample the order matters: the
 * filtered input updates the peak detectors, these set the flip-flop, and its rising edges turn
 * the squares that shape the same sample.
 */
#include "effects/pedal/CNQFXPdlOctaveVst.h"

#include <algorithm>

const ParameterRecord CNQFXPdlOctaveVst::kParameters[kNumParameters] = {
    {0, "DIRECT", "", 101, 1.0f, 0.0f, 100.0f, 50.0f, 1, 0, 0},
    {0, "1 OCTAVE", "", 101, 1.0f, 0.0f, 100.0f, 35.0f, 1, 0, 0},
    {0, "2 OCTAVE", "", 101, 1.0f, 0.0f, 100.0f, 17.0f, 1, 0, 0},
    {8, "LPF", "", 30001, 1.0f, 0.0f, 30000.0f, 10000.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlOctaveVst::kIdentity = {
    "OCTAVE", "OCTAVE", makeFourCC ('P', 'O', 'C', 'T'), 1, kParameters, kNumParameters, kNumUserParameters, 0,
};

namespace
{
// 2 sin(pi fc / fs) of the two fixed state-variable filters: about 1224 Hz and 502 Hz at 44.1 kHz.
constexpr float kOctaveFreq1 = 0.174224868f;
constexpr float kOctaveFreq2 = 0.0714721754f;
constexpr float kOctavePeakDecay = 0.994140744f;
constexpr float kOctaveLevelMax = 0.706268728f;
} // namespace

CNQFXPdlOctaveVst::CNQFXPdlOctaveVst (audioMasterCallback audioMaster) : CNQFXPdlBaseVst (audioMaster, kIdentity)
{
    state = createUnitDspBlock<OctaveState>();
    initialImage (false);
    applyDefaults (kDirect, kLpf);
}

// Assigning a fresh OctaveState clears the targets too, so they are copied out first and put back
// on request. The squares start at 1 because they change only by negation; from 0 they would stay
// 0 and give no octave.
void CNQFXPdlOctaveVst::initialImage (bool keepTargets) noexcept
{
    float targets[3];
    std::copy (std::begin (state->targets), std::end (state->targets), targets);
    *state = OctaveState{};
    state->inputGain = 1.0f;
    state->damping1 = 1.0f;
    state->freq1 = kOctaveFreq1;
    state->damping2 = 1.0f;
    state->freq2 = kOctaveFreq2;
    state->peakDecay = kOctavePeakDecay;
    state->flipFlop = 1.0f;
    state->square1 = 1.0f;
    state->square2 = 1.0f;
    if (keepTargets)
        std::copy (std::begin (targets), std::end (targets), state->targets);
}

void CNQFXPdlOctaveVst::loadDefaults() noexcept
{
    resetDspBlock();
    initialImage (true);
    copyRecords();
    sampleRateChanged (getSampleRateValue());
    // The pole was zeroed by initialImage, so the filter is set again here; the levels keep their
    // targets and glide up from 0.
    setValue (kLpf, records[kLpf].defaultValue);
    setDefaultsLoaded (true);
}

// The flip-flop and both squares keep their values, as do the pole, the targets and the smoothed
// levels.
void CNQFXPdlOctaveVst::resetState() noexcept
{
    OctaveState& s = *state;
    s.band1 = s.low1 = s.band2 = s.low2 = 0.0f;
    s.positivePeak = s.negativePeak = 0.0f;
    s.smoothedSquare1 = s.smoothedSquare2 = 0.0f;
    s.setFlag = s.resetFlag = 0.0f;
}

void CNQFXPdlOctaveVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    if (index == kLpf)
    {
        FilterCoefficients c;
        // The stored step is in tenths of a hertz: the default 10000 designs a 1000 Hz low-pass.
        designOnePoleLowPass (static_cast<float> (storeClamped (index, v)) * 0.1f, c);
        setValueIfNoRamp (0, &state->pole, c.a1);
        return;
    }
    const float t = stepToNormalized (v, 101, 0);
    setValueIfNoRamp (
        0, &state->targets[index],
        static_cast<float> (denormalizeInRange (taperInverseComplementSquared (t), 0.0f, kOctaveLevelMax)));
}

namespace
{
// One sample of the pedal: `input` is the input sample, k the block's smoothing coefficient.
float stepSample (CNQFXPdlOctaveVst::OctaveState& s, float k, float& input) noexcept
{
    for (int n = 0; n < 3; ++n)
        s.smoothed[n] = antiDenormal ((1.0f - k) * s.targets[n] + k * s.smoothed[n]);
    const float x = flushInputSample (input);

    // The band value is updated from the old low value, and the low value then from the new band
    // value; swapping the lines changes the filter.
    s.band1 = antiDenormal (s.band1 + s.freq1 * (x * s.inputGain - s.damping1 * s.band1 - s.low1));
    s.low1 = antiDenormal (s.low1 + s.freq1 * s.band1);
    const float h = s.low1;

    // The held peak fades by about half in 118 samples, so a quieter following cycle can still
    // reach it and count as a peak.
    s.positivePeak *= s.peakDecay;
    const float pos = std::max (0.0f, h);
    // Equality counts as a peak. With h and both held peaks at exactly 0, both flags are set, the
    // flip-flop goes to 0 and the squares stand still.
    s.setFlag = pos >= s.positivePeak ? 1.0f : 0.0f;
    if (s.setFlag != 0.0f)
        s.positivePeak = pos;
    s.negativePeak *= s.peakDecay;
    const float neg = std::max (0.0f, clampUnit (-h));
    s.resetFlag = neg >= s.negativePeak ? 1.0f : 0.0f;
    if (s.resetFlag != 0.0f)
        s.negativePeak = neg;

    // The reset edge wins when both peaks are new in the same sample.
    const float before = s.flipFlop;
    if (s.setFlag != 0.0f)
        s.flipFlop = 1.0f;
    if (s.resetFlag != 0.0f)
        s.flipFlop = 0.0f;
    // Only a 0 to 1 change counts. From 1 and 1, four rises give square1 -1, 1, -1, 1 and square2
    // 1, -1, -1, 1, so square1 repeats every two cycles and square2 every four.
    if (before == 0.0f && s.flipFlop == 1.0f)
    {
        const float old1 = s.square1;
        s.square1 = -s.square1;
        if (old1 < 0.0f && s.square1 > 0.0f)
            s.square2 = -s.square2;
    }

    s.smoothedSquare1 = antiDenormal ((1.0f - s.pole) * s.square1 + s.pole * s.smoothedSquare1);
    s.smoothedSquare2 = antiDenormal ((1.0f - s.pole) * s.square2 + s.pole * s.smoothedSquare2);
    // The squares multiply the unfiltered x, so the octave voices follow the input's own level and
    // fall silent with it.
    const float y = (s.smoothedSquare1 * s.smoothed[1] + s.smoothedSquare2 * s.smoothed[2]) * x;
    s.band2 = antiDenormal (s.band2 + s.freq2 * (y - s.damping2 * s.band2 - s.low2));
    s.low2 = antiDenormal (s.low2 + s.freq2 * s.band2);
    return 2.0f * (s.smoothed[0] * x + s.low2);
}
} // namespace

void CNQFXPdlOctaveVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    processMono<OctaveState> (in, out, frames, stepSample);
}
