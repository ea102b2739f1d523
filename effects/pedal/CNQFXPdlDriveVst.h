#pragma once

#include "effects/pedal/CNQFXPdlBaseVst.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <xmmintrin.h>

// The oversampled gain, clip and decimation stage, shared with METAL DIST, whose state carries
// the same four fields: u through the interpolator at four times the rate, each sub-sample
// scaled by g x 16 x 2^(shift + 1) and soft-clipped, then decimated.
//
// The four sub-samples of one input sample have no recursion between them, so they are one
// vector: lane q holds sub-sample 3 - q, the order in which clipHistory keeps them (newest
// first), so the decimator's four partial sums are the four lanes, each summed in the order
// the element-by-element loop used. Both histories run along straight buffers, the three
// samples before at their front: a step reads what earlier steps stored and moves nothing;
// only every 64 samples do three entries move back to the front. Construct from the state,
// step per sample, store back.
class CNQFXPdlClipStage
{
public:
    template <typename State>
    CNQFXPdlClipStage (const State& s, std::int32_t shift) noexcept;

    template <typename State>
    void store (State& s) const noexcept;

    // The decimated sample for input u at drive gain g.
    float step (float u, float g) noexcept;

private:
    static constexpr int kSpan = 64, kBefore = 3;

    void rewind() noexcept
    {
        for (int j = 0; j < kBefore; ++j)
        {
            inputs[j] = inputs[at - kBefore + j];
            clipped[j] = clipped[at - kBefore + j];
        }
        at = kBefore;
    }

    __m128 interpolation[4]; // taps for u, u1, u2, u3, lane q being sub-sample 3 - q
    __m128 decimation[4];    // taps for this sample's sub-samples, then the three before
    __m128 boost;
    int at = kBefore;
    __m128 inputs[kBefore + kSpan];  // each input in every lane, oldest first
    __m128 clipped[kBefore + kSpan]; // each input's clipped sub-samples, oldest first
};

template <typename State>
[[gnu::always_inline]] inline CNQFXPdlClipStage::CNQFXPdlClipStage (const State& s, std::int32_t shift) noexcept
{
    // Both filters are symmetric (tap 15 - k equals tap k), so the columns in reverse phase
    // order are plain loads: tap 3 - q is tap 12 + q, and so on.
    const float* f = s.interpolationFir;
    interpolation[0] = _mm_loadu_ps (f + 12);
    interpolation[1] = _mm_loadu_ps (f + 8);
    interpolation[2] = _mm_loadu_ps (f + 4);
    interpolation[3] = _mm_loadu_ps (f);
    for (int j = 0; j < 4; ++j)
        decimation[j] = _mm_loadu_ps (s.decimationFir + 4 * j);
    // Doubling shift + 1 times (none for a negative shift) and then times 16 is one multiplication
    // by a power of two: exact, and no chain of additions per sub-sample.
    const std::int32_t doublings = shift < 0 ? 0 : (shift > 100 ? 101 : shift + 1);
    boost = _mm_set1_ps (std::bit_cast<float> (static_cast<std::uint32_t> (127 + 4 + doublings) << 23));
    for (int j = 0; j < kBefore; ++j)
    {
        inputs[kBefore - 1 - j] = _mm_set1_ps (s.interpolatorHistory[j]);
        clipped[kBefore - 1 - j] = _mm_loadu_ps (s.clipHistory + 4 * j);
    }
}

template <typename State>
[[gnu::always_inline]] inline void CNQFXPdlClipStage::store (State& s) const noexcept
{
    for (int j = 0; j < kBefore; ++j)
    {
        s.interpolatorHistory[j] = _mm_cvtss_f32 (inputs[at - 1 - j]);
        _mm_storeu_ps (s.clipHistory + 4 * j, clipped[at - 1 - j]);
    }
}

[[gnu::always_inline]] inline float CNQFXPdlClipStage::step (float u, float g) noexcept
{
    if (at == kBefore + kSpan)
        rewind();
    // One address per history, the taps at fixed offsets from it.
    __m128* const input = inputs + at;
    __m128* const clip = clipped + at;
    const __m128 u0 = _mm_set1_ps (u);
    input[0] = u0;
    __m128 sk = _mm_mul_ps (interpolation[0], u0);
    sk = _mm_add_ps (sk, _mm_mul_ps (interpolation[1], input[-1]));
    sk = _mm_add_ps (sk, _mm_mul_ps (interpolation[2], input[-2]));
    sk = _mm_add_ps (sk, _mm_mul_ps (interpolation[3], input[-3]));
    sk = _mm_mul_ps (_mm_set1_ps (g), sk);
    sk = antiDenormal4 (clampUnit4 (_mm_mul_ps (sk, boost)));
    const __m128 magnitude = _mm_andnot_ps (_mm_set1_ps (-0.0f), sk);
    const __m128 c = clampUnit4 (_mm_sub_ps (_mm_add_ps (sk, sk), _mm_mul_ps (sk, magnitude)));
    clip[0] = c;
    __m128 part = _mm_mul_ps (decimation[0], c);
    part = _mm_add_ps (part, _mm_mul_ps (decimation[1], clip[-1]));
    part = _mm_add_ps (part, _mm_mul_ps (decimation[2], clip[-2]));
    part = _mm_add_ps (part, _mm_mul_ps (decimation[3], clip[-3]));
    ++at;
    // (part0 + part1) + (part2 + part3), as the scalar sums were taken.
    const __m128 pairs = _mm_add_ps (part, _mm_shuffle_ps (part, part, _MM_SHUFFLE (2, 3, 0, 1)));
    const float sum = _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_movehl_ps (pairs, pairs)));
    return clampUnit (antiDenormal (sum));
}

// The drive engine of the eight drive and fuzz models: input high-pass, a peaking pre-EQ that the
// drive amount blends in, a gain stage and soft clipper at four times the rate, the output level,
// three peaking post-EQs, an optional clean blend and a tone crossfade toward a high-shelved copy.
// A model contributes its table (the voicing is the defaults of parameters 3 to 17), its state
// constants and its drive curve.
class CNQFXPdlDriveVst : public CNQFXPdlBaseVst
{
public:
    enum Parameter : VstInt32
    {
        kDrive = 0,
        kLevel,
        kTone,
        kHpfFc,
        kPreEqFc,
        kPreEqGain,
        kPreEqQ,
        kPstEq1Fc,
        kPstEq1Gain,
        kPstEq1Q,
        kPstEq2Fc,
        kPstEq2Gain,
        kPstEq2Q,
        kPstEq3Fc,
        kPstEq3Gain,
        kPstEq3Q,
        kToneFc,
        kToneGain,
        kNumParameters
    };
    static constexpr VstInt32 kNumUserParameters = 3;
    static constexpr VstInt32 kModuleCode = makeFourCC ('e', 'h', 'p', 'l');

    // The model's constants beside its table.
    struct Voicing
    {
        float driveFloor;    // drive gain at DRIVE 0
        bool linearCurve;    // gain rises with DRIVE rather than with its square
        VstInt32 driveShift; // the oversampled stage multiplies by 16 x 2^(shift + 1)
        float postGain;
        float cleanBlend;
        const float* preFilter; // five fixed pre-filter coefficients, or null
    };

    // Interpolator and decimator taps 0..7 (tap 15 - k equals tap k).
    static const float kInterpolationTaps[8];
    static const float kDecimationTaps[8];

    struct DriveState
    {
        float hpB0, hpB1, hpA1, hpX1, hpY1;
        float preX1, preX2, preY1, preY2;
        float preB0, preB1, preB2, preA1, preA2;
        std::int32_t driveShift;
        float interpolationFir[16];
        float interpolatorHistory[3];
        float decimationFir[16];
        float clipHistory[12]; // the clipped sub-samples of the last three samples, newest first
        float postGain;
        float post[3][5]; // b0, b1, b2, a1, a2 of post EQs 1..3
        float post1X1, post1X2, post1Y1, post1Y2, post2Y1, post2Y2, post3Y1, post3Y2;
        float cleanBlend;
        float shelfB0, shelfB1, shelfA1, shelfX1, shelfY1;
        float toneWeightTarget, levelTarget, driveTarget;
        float toneWeightSmoothed, levelSmoothed, driveSmoothed;
    };

    CNQFXPdlDriveVst (audioMasterCallback audioMaster, const Identity& identity, const Voicing& voicing);

    void processBlock (float** in, float** out, VstInt32 frames) noexcept override; // [audio]
    void loadDefaults() noexcept override;
    void resetState() noexcept override;
    void formatValue (VstInt32 index, VstInt32 v, char* out, bool forValueText) const noexcept override;

    // [audio, between blocks] The live state, every change made so far taken.
    const DriveState& driveState() const noexcept { return takenLiveState<DriveState>(); }
    float driveNormalizedValue() const noexcept { return driveNormalized; }

protected:
    void applyValue (VstInt32 index, VstInt32 v) noexcept override;
    void applyDriveCurve (VstInt32 v) noexcept;
    void fillTemplate (bool keepTargets) noexcept;

    void updateHighPass() noexcept;
    void updatePreEq() noexcept;
    void updatePostEq (int n) noexcept;
    void updateToneShelf() noexcept;

    static float postEqs (DriveState& s, float v) noexcept;

    const Voicing& voicing;
    DriveState* state = nullptr;
    float driveNormalized = 0.0f, levelNormalized = 0.0f, toneNormalized = 0.0f;
    VstInt32 hpfHz = 0, preEqHz = 0, toneHz = 0;
    float preEqGainDb = 0.0f, preEqQ = 1.0f, toneGainDb = 0.0f;
    VstInt32 postEqHz[3] = {};
    float postEqGainDb[3] = {}, postEqQ[3] = {1.0f, 1.0f, 1.0f};
};

[[gnu::always_inline]] inline float CNQFXPdlDriveVst::postEqs (DriveState& s, float v) noexcept
{
    const float* p1 = s.post[0];
    const float* p2 = s.post[1];
    const float* p3 = s.post[2];
    const float e1 = clampUnit (
        antiDenormal (p1[0] * v + p1[1] * s.post1X1 + p1[2] * s.post1X2 + p1[3] * s.post1Y1 + p1[4] * s.post1Y2));
    const float e2 = clampUnit (
        antiDenormal (p2[0] * e1 + p2[1] * s.post1Y1 + p2[2] * s.post1Y2 + p2[3] * s.post2Y1 + p2[4] * s.post2Y2));
    const float e3 = clampUnit (
        antiDenormal (p3[0] * e2 + p3[1] * s.post2Y1 + p3[2] * s.post2Y2 + p3[3] * s.post3Y1 + p3[4] * s.post3Y2));
    s.post1X2 = s.post1X1;
    s.post1X1 = v;
    s.post1Y2 = s.post1Y1;
    s.post1Y1 = e1;
    s.post2Y2 = s.post2Y1;
    s.post2Y1 = e2;
    s.post3Y2 = s.post3Y1;
    s.post3Y1 = e3;
    return e3;
}
