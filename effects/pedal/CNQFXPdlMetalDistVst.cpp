/*
 * Turns parameter values into filter coefficients and gain targets, and runs the audio through
 * them. applyValue takes one parameter at a time: the five knobs become targets that processBlock
 * glides towards, while the others are stored first and then used to redesign the filter they
 * belong to. processBlock works on a local copy of the state in runs of up to 64 samples and
 * carries the filter memories from run to run and block to block. initialImage zeroes the
 * coefficients, so the filter defaults have to be applied after it.
 */
#include "effects/pedal/CNQFXPdlMetalDistVst.h"

#include <algorithm>
#include <cmath>

// Rows stand in the order of the index enums, because records[index] is read with those values; a
// new row needs its enumerator at the same place. Q and gain rows hold tenths: PstEq1Gain 120 is
// 12.0 dB and PstEq1Q 13 is a Q of 1.3.
const ParameterRecord CNQFXPdlMetalDistVst::kParameters[kNumParameters] = {
    {0, "DRIVE", "", 91, 1.0f, 0.0f, 90.0f, 90.0f, 1, 0, 0},
    {0, "LEVEL", "", 101, 1.0f, 0.0f, 100.0f, 57.0f, 1, 0, 0},
    {0, "TREBLE", "", 101, 1.0f, 0.0f, 100.0f, 46.0f, 1, 0, 0},
    {0, "MIDDLE", "", 101, 1.0f, 0.0f, 100.0f, 60.0f, 1, 0, 0},
    {0, "BASS", "", 101, 1.0f, 0.0f, 100.0f, 74.0f, 1, 0, 0},
    {8, "HpfFc", "Hz", 3991, 1.0f, 10.0f, 4000.0f, 132.0f, 0, 0, 0},
    {8, "LpfFc", "Hz", 20001, 1.0f, 0.0f, 20000.0f, 677.0f, 0, 0, 0},
    {8, "BpfFc", "Hz", 981, 1.0f, 20.0f, 1000.0f, 952.0f, 0, 0, 0},
    {0, "BpfQ", "", 98, 1.0f, 3.0f, 100.0f, 15.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 105.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 120.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 1.0f, 3.0f, 100.0f, 13.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 4894.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 100.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 1.0f, 3.0f, 100.0f, 19.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 9924.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 361, 1.0f, -180.0f, 180.0f, 25.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 1.0f, 3.0f, 100.0f, 8.0f, 0, 0, 0},
    {8, "BassBpfFc", "Hz", 981, 1.0f, 20.0f, 1000.0f, 100.0f, 0, 0, 0},
    {0, "BassBpfQ", "", 98, 1.0f, 3.0f, 100.0f, 13.0f, 0, 0, 0},
    {8, "MidBpfFc", "Hz", 3981, 1.0f, 20.0f, 4000.0f, 985.0f, 0, 0, 0},
    {0, "MidBpfQ", "", 98, 1.0f, 3.0f, 100.0f, 14.0f, 0, 0, 0},
    {8, "TrebHpfFc", "Hz", 19001, 1.0f, 1000.0f, 20000.0f, 2727.0f, 0, 0, 0},
};

const CNQFXPdlBaseVst::Identity CNQFXPdlMetalDistVst::kIdentity = {
    "METAL DIST", "METAL DIST", makeFourCC ('P', 'M', 'D', 'T'), 1, kParameters, kNumParameters, kNumUserParameters, 48,
};

namespace
{
constexpr std::int32_t kMetalGainShift = 8; // 16 x 2^9 = 8192 in all
constexpr float kMetalTrim = 0.166656509f;
// Lower end of the drive range, so DRIVE at its lowest step still feeds the clip stage instead of
// muting it.
constexpr float kMetalDriveFloor = 0.025999907f;

inline float metalBandPass (CNQFXPdlMetalDistVst::BandPass& bp, float x) noexcept
{
    // Only x - x2 enters, so a constant input cancels itself out. The clamped result is also what
    // goes into y1, which keeps the recursion working on limited values.
    const float y = clampUnit (antiDenormal (bp.b0 * (x - bp.x2) + bp.a1 * bp.y1 + bp.a2 * bp.y2));
    // The older slot is overwritten before the newer one; the other way round both would hold the
    // current sample.
    bp.x2 = bp.x1;
    bp.x1 = x;
    bp.y2 = bp.y1;
    bp.y1 = y;
    return y;
}
} // namespace

CNQFXPdlMetalDistVst::CNQFXPdlMetalDistVst (audioMasterCallback audioMaster) : CNQFXPdlBaseVst (audioMaster, kIdentity)
{
    state = createUnitDspBlock<MetalState>();
    // This wipes the whole state, so it has to come before the defaults, which write targets and
    // coefficients into it.
    initialImage();
    applyDefaults (kDrive, kTrebHpfFc);
}

// Builds the state from zero and then puts back what no parameter supplies: the clip stage's taps,
// its gain shift and the trim.
void CNQFXPdlMetalDistVst::initialImage() noexcept
{
    *state = MetalState{};
    CNQFXPdlClipStage::writeTaps (*state);
    state->gainShift = kMetalGainShift;
    state->trim = kMetalTrim;
}

void CNQFXPdlMetalDistVst::loadDefaults() noexcept
{
    resetDspBlock();
    initialImage(); // targets and smoothed values start at 0: silent until the knobs are stored again
    copyRecords();
    // Starts at kHpfFc, not kDrive: the filters need their coefficients again, while the five knob
    // targets are left at 0.
    applyDefaults (kHpfFc, kTrebHpfFc);
    setDefaultsLoaded (true);
}

// Clears signal memories only. Coefficients, targets and smoothed knob values stay, so the sound
// setting survives and no knob glides up again from 0.
void CNQFXPdlMetalDistVst::resetState() noexcept
{
    MetalState& s = *state;
    s.hpX1 = s.hpY1 = s.lpY1 = 0.0f;
    for (BandPass* bp : {&s.pre, &s.mid, &s.bass})
        bp->x1 = bp->x2 = bp->y1 = bp->y2 = 0.0f;
    CNQFXPdlClipStage::clearHistories (s);
    s.eq.clearMemories();
    s.trebX1 = s.trebY1 = 0.0f;
}

// Reads both stored values, so a change of either the frequency or the Q redesigns with the
// current value of the other. Only three coefficients are copied because metalBandPass derives its
// x2 term from b0.
void CNQFXPdlMetalDistVst::designBandPass (VstInt32 fcIndex, VstInt32 qIndex, BandPass& bp) noexcept
{
    FilterCoefficients c;
    designResonantBandPass (static_cast<float> (valueOf (fcIndex)), static_cast<float> (valueOf (qIndex)) * 0.1f, c);
    setValueIfNoRamp (0, &bp.b0, c.b0);
    setValueIfNoRamp (0, &bp.a1, c.a1);
    setValueIfNoRamp (0, &bp.a2, c.a2);
}

void CNQFXPdlMetalDistVst::designEq (int n) noexcept
{
    // Each equaliser takes three neighbouring indices: frequency, gain, Q. With n = 1 and
    // kPstEq1Fc = 9, first is 12 and the values read are 12, 13 and 14.
    const VstInt32 first = kPstEq1Fc + 3 * n;
    FilterCoefficients c;
    designPeakingEq (static_cast<float> (valueOf (first)), static_cast<float> (valueOf (first + 1)) * 0.1f,
                     static_cast<float> (valueOf (first + 2)) * 0.1f, c);
    float* k = state->eq.c[n];
    setValueIfNoRamp (0, &k[0], c.b0);
    setValueIfNoRamp (0, &k[1], c.b1);
    setValueIfNoRamp (0, &k[2], c.b2);
    setValueIfNoRamp (0, &k[3], c.a1);
    setValueIfNoRamp (0, &k[4], c.a2);
}

void CNQFXPdlMetalDistVst::applyValue (VstInt32 index, VstInt32 v) noexcept
{
    if (index <= kBass)
    {
        const float t = stepToNormalized (v, records[index].steps, 0);
        // Tone knobs use t squared, which pairs with the factor 4 in processBlock: t = 0.5 gives
        // 0.25, and 4 x 0.25 = 1 leaves the band as it was. LEVEL uses the cube, so t = 0.5 gives
        // 0.125.
        float target = t * t;
        if (index == kDrive)
            target = static_cast<float> (denormalizeInRange (t * t, kMetalDriveFloor, 1.0f));
        else if (index == kLevel)
            target = t * t * t;
        setValueIfNoRamp (0, &state->targets[index], target);
        return;
    }
    // Stored before the switch, since the design calls below read the value back through valueOf.
    storeClamped (index, v);
    FilterCoefficients c;
    switch (index)
    {
    case kHpfFc:
        designOnePoleHighPass (static_cast<float> (valueOf (index)), c);
        setValueIfNoRamp (0, &state->hpB0, c.b0);
        setValueIfNoRamp (0, &state->hpB1, c.b1);
        setValueIfNoRamp (0, &state->hpA1, c.a1);
        break;
    case kLpfFc:
        designOnePoleLowPass (static_cast<float> (valueOf (index)), c);
        setValueIfNoRamp (0, &state->lpB0, c.b0);
        setValueIfNoRamp (0, &state->lpA1, c.a1);
        break;
    case kBpfFc:
    case kBpfQ:
        designBandPass (kBpfFc, kBpfQ, state->pre);
        break;
    case kBassBpfFc:
    case kBassBpfQ:
        designBandPass (kBassBpfFc, kBassBpfQ, state->bass);
        break;
    case kMidBpfFc:
    case kMidBpfQ:
        designBandPass (kMidBpfFc, kMidBpfQ, state->mid);
        break;
    case kTrebHpfFc:
        designOnePoleHighPass (static_cast<float> (valueOf (index)), c);
        setValueIfNoRamp (0, &state->trebB0, c.b0);
        setValueIfNoRamp (0, &state->trebB1, c.b1);
        setValueIfNoRamp (0, &state->trebA1, c.a1);
        break;
    default:
        // The nine equaliser indices 9 to 17 are what remains here. PstEq2Gain is 13, and (13 - 9)
        // / 3 = 1 selects the second equaliser.
        designEq ((index - kPstEq1Fc) / 3);
        break;
    }
}

void CNQFXPdlMetalDistVst::formatValue (VstInt32 index, VstInt32 v, char* out, bool) const noexcept
{
    // DRIVE steps 0 to 90 read as 1.0 to 10.0; the other non-frequency values are shown as tenths,
    // so 57 reads 5.7.
    if (index == kDrive)
        printOneDecimal (out, static_cast<float> (v) * 0.1f + 1.0f);
    else if (records[index].kind == kParameterFrequencyHz)
        printInteger (out, v);
    else
        printOneDecimal (out, static_cast<float> (v) * 0.1f);
}

void CNQFXPdlMetalDistVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    // Over runs of samples in passes, as the drive engine runs (each sample's arithmetic as it
    // stands): the input filters, the clip stage, then the three EQs as one staggered vector beside
    // the tone stack. The block runs on a copy of the state, written back at its end.
    MetalState& live = *liveState<MetalState>();
    MetalState s = live;
    CNQFXPdlClipStage clip (s, s.gainShift, wideLanes);
    const float k = liveBlock()->smoothingCoefficient();
    float* src = in[0];
    float* dst = out[0];
    constexpr int run = 64;
    float smoothed[5][CNQFXPdlClipStage::kRunRoom], uv[CNQFXPdlClipStage::kRunRoom];
    const auto glide = [k] (float target, float value) noexcept
    { return antiDenormal ((1.0f - k) * target + k * value); };
    for (VstInt32 start = 0; start < frames; start += run)
    {
        // The last run takes what is left: 150 frames are handled as 64, 64 and 22.
        const int n = static_cast<int> (std::min<VstInt32> (run, frames - start));
        // A glide that has reached its fixed point stays there: a settled run is its value throughout.
        bool settled = true;
        // One knob still moving is enough to send all five through the per-sample glide.
        for (int j = 0; j < 5; ++j)
            settled = settled && glide (s.targets[j], s.smoothed[j]) == s.smoothed[j];
        if (settled)
            for (int j = 0; j < 5; ++j)
                std::fill_n (smoothed[j], n, s.smoothed[j]);
        else
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < 5; ++j)
                    smoothed[j][i] = s.smoothed[j] = glide (s.targets[j], s.smoothed[j]);
        for (int i = 0; i < n; ++i)
        {
            // The whole run is read into uv before any of its output is written, so input and
            // output may be the same buffer.
            const float x = flushInputSample (src[start + i]);
            const float h = clampUnit (antiDenormal (s.hpB0 * x + s.hpB1 * s.hpX1 + s.hpA1 * s.hpY1));
            s.hpX1 = x;
            s.hpY1 = h;
            const float l = clampUnit (antiDenormal (s.lpB0 * h + s.lpA1 * s.lpY1));
            s.lpY1 = l;
            uv[i] = metalBandPass (s.pre, l);
        }
        // The clip stage works in place on uv, with the DRIVE curve as its input gain argument and
        // the LEVEL curve passed after the trim.
        clip.run (uv, smoothed[0], s.trim, smoothed[1], uv, n);
        CNQFXPdlEqWave wave (s.eq);
        wave.run (uv, n, [&] (int i, float q3) noexcept
        {
            const float m = metalBandPass (s.mid, q3);
            // The middle band is swapped for its weighted copy first; bass and treble are then
            // split from j, so they already contain the MIDDLE setting. A weight of 0 removes the
            // band and 1 makes it four times as large.
            const float j = clampUnit (q3 - m + 4.0f * m * smoothed[3][i]);
            const float b = metalBandPass (s.bass, j);
            const float t = clampUnit (antiDenormal (s.trebB0 * j + s.trebB1 * s.trebX1 + s.trebA1 * s.trebY1));
            s.trebX1 = j;
            s.trebY1 = t;
            dst[start + i] = clampUnit (j - b - t + 4.0f * (t * smoothed[2][i] + b * smoothed[4][i]));
        });
        // Hands the equaliser memories back to s, from which the next run builds its wave.
        wave.store (s.eq);
    }
    // Must precede the copy to live, or the clip stage's histories from this block would be lost.
    clip.store (s);
    live = s;
}
