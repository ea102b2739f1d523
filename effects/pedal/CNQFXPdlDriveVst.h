#pragma once

#include "effects/framework/PostEqualiserIndex.h"
#include "effects/pedal/CNQFXPdlBaseVst.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>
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

    // The state's interpolator and decimator taps, and its histories cleared.
    template <typename State>
    static void writeTaps (State& s) noexcept;
    template <typename State>
    static void clearHistories (State& s) noexcept;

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

template <typename State>
inline void CNQFXPdlClipStage::clearHistories (State& s) noexcept
{
    for (float& h : s.interpolatorHistory)
        h = 0.0f;
    for (float& h : s.clipHistory)
        h = 0.0f;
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

// Three peaking sections in series, each one's output memory the next one's input memory: the
// post EQs of the drives and of METAL DIST. Coefficients b0, b1, b2, a1, a2 per section.
struct CNQFXPdlEqCascade
{
    float c[3][5];
    float x1, x2;  // the cascade's input before
    float y[3][2]; // each section's outputs before, newest first

    void clearMemories() noexcept
    {
        x1 = x2 = 0.0f;
        for (auto& m : y)
            m[0] = m[1] = 0.0f;
    }
};

// The three sections of a CNQFXPdlEqCascade in the lanes of one vector, lane 3 idle, lane k
// being section k + 1 two samples behind lane k - 1: step t takes section 1 through sample t,
// section 2 through t - 1 and section 3 through t - 2, so each lane's input is the lane below's
// output of the step before. Each lane sums in the single section's order,
// (((b0 x + b1 x1) + b2 x2) + a1 y1) + a2 y2, then its guard and clamp.
struct CNQFXPdlEqWave
{
    explicit CNQFXPdlEqWave (const CNQFXPdlEqCascade& q) noexcept
    {
        for (int j = 0; j < 5; ++j)
            c[j] = _mm_setr_ps (q.c[0][j], q.c[1][j], q.c[2][j], 0.0f);
        x1 = _mm_setr_ps (q.x1, q.y[0][0], q.y[1][0], 0.0f);
        x2 = _mm_setr_ps (q.x2, q.y[0][1], q.y[1][1], 0.0f);
        y1 = _mm_setr_ps (q.y[0][0], q.y[1][0], q.y[2][0], 0.0f);
        y2 = _mm_setr_ps (q.y[0][1], q.y[1][1], q.y[2][1], 0.0f);
    }

    void store (CNQFXPdlEqCascade& q) const noexcept
    {
        alignas (16) float a[4], b[4], p[4], r[4];
        _mm_store_ps (a, x1);
        _mm_store_ps (b, x2);
        _mm_store_ps (p, y1);
        _mm_store_ps (r, y2);
        q.x1 = a[0];
        q.x2 = b[0];
        for (int k = 0; k < 3; ++k)
        {
            q.y[k][0] = p[k];
            q.y[k][1] = r[k];
        }
    }

    // v in lane 0, the outputs of sections 1 and 2 above it.
    __m128 input (float v) const noexcept
    {
        return _mm_move_ss (_mm_shuffle_ps (y1, y1, _MM_SHUFFLE (2, 1, 0, 0)), _mm_set_ss (v));
    }

    __m128 output (__m128 in) const noexcept
    {
        return clampUnit4 (antiDenormal4 (biquadSum4 (c, in, x1, x2, y1, y2)));
    }

    void take (__m128 in, __m128 out) noexcept
    {
        x2 = x1;
        x1 = in;
        y2 = y1;
        y1 = out;
    }

    // Step t of a run of n samples: lane k holds sample t - k, taken only inside the run.
    void take (__m128 in, __m128 out, int t, int n) noexcept
    {
        const __m128 m = _mm_castsi128_ps (_mm_setr_epi32 (-static_cast<int> (t < n), -static_cast<int> (t >= 1 && t <= n),
                                                            -static_cast<int> (t >= 2 && t <= n + 1), 0));
        x2 = selectLanes4 (m, x1, x2);
        x1 = selectLanes4 (m, in, x1);
        y2 = selectLanes4 (m, y1, y2);
        y1 = selectLanes4 (m, out, y1);
    }

    // Step t (0 <= t < n + 2) of the run of n samples v; from t = 2 on, the output of sample t - 2.
    [[gnu::always_inline]] float step (const float* v, int t, int n) noexcept
    {
        const __m128 in = input (v[t < n ? t : n - 1]);
        const __m128 e = output (in);
        if (t >= 2 && t < n)
            take (in, e);
        else
            take (in, e, t, n);
        return _mm_cvtss_f32 (_mm_movehl_ps (e, e));
    }

    // Runs the n samples of v through the cascade: at (i, e) gets each sample i with its output.
    template <typename At>
    [[gnu::always_inline]] void run (const float* v, int n, At&& at) noexcept
    {
        for (int t = 0; t < n + 2; ++t)
        {
            const float e = step (v, t, n);
            if (t >= 2)
                at (t - 2, e);
        }
    }

    __m128 c[5];
    __m128 x1, x2, y1, y2;
};

// The drive engine of the eight drive and fuzz models: input high-pass, a peaking pre-EQ that the
// drive amount blends in, a gain stage and soft clipper at four times the rate, the output level,
// three peaking post-EQs, an optional clean blend and a tone crossfade toward a high-shelved copy.
// A model contributes its table (the voicing is the defaults of parameters 3 to 17), its state
// constants and its drive curve.
class CNQFXPdlDriveVst : public CNQFXPdlBaseVst, public PostEqualiserIndex<7>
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
        kPreEqQ
    };
    static_assert (kPreEqQ + 1 == kPstEq1Fc, "the post equalisers follow");
    enum : VstInt32
    {
        kToneFc = kAfterPostEqualisers,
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
        CNQFXPdlEqCascade post; // post EQs 1..3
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

    const Voicing& voicing;
    DriveState* state = nullptr;
    float driveNormalized = 0.0f, levelNormalized = 0.0f, toneNormalized = 0.0f;
    VstInt32 hpfHz = 0, preEqHz = 0, toneHz = 0;
    float preEqGainDb = 0.0f, preEqQ = 1.0f, toneGainDb = 0.0f;
    VstInt32 postEqHz[3] = {};
    float postEqGainDb[3] = {}, postEqQ[3] = {1.0f, 1.0f, 1.0f};
};

template <typename State>
inline void CNQFXPdlClipStage::writeTaps (State& s) noexcept
{
    for (int k = 0; k < 8; ++k)
    {
        s.interpolationFir[k] = s.interpolationFir[15 - k] = CNQFXPdlDriveVst::kInterpolationTaps[k];
        s.decimationFir[k] = s.decimationFir[15 - k] = CNQFXPdlDriveVst::kDecimationTaps[k];
    }
}
