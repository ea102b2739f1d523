#pragma once

#include "effects/framework/PostEqualiserIndex.h"
#include "effects/pedal/CNQFXPdlBaseVst.h"
#include "effects/pedal/CNQFXPdlClipLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>
#include <xmmintrin.h>

// The oversampled gain, clip and decimation stage, shared with METAL DIST, whose state carries
// the same four fields: u through the interpolator at four times the rate, each sub-sample
// scaled by g x 16 x 2^(shift + 1) and soft-clipped, then decimated.
//
// The stage has no recursion from one input sample to the next, so a run of samples goes through
// it one sample to a lane (CNQFXPdlClipLanes): each lane does one sample's arithmetic in the
// order of the stage's definition, the decimator's sum as four partial sums, one per phase,
// taken as (part0 + part1) + (part2 + part3). Construct from the state, run, store back.
class CNQFXPdlClipStage
{
public:
    static constexpr int kRun = CNQFXPdlClipLanes::kRun;
    // Room the run's arrays need: a last, partial vector reads and writes past n.
    static constexpr int kRunRoom = CNQFXPdlClipLanes::kRun + CNQFXPdlClipLanes::kSpare;

    template <typename State>
    CNQFXPdlClipStage (const State& s, std::int32_t shift, bool wide) noexcept;

    template <typename State>
    void store (State& s) const noexcept;

    // The state's interpolator and decimator taps, and its histories cleared.
    template <typename State>
    static void writeTaps (State& s) noexcept;
    template <typename State>
    static void clearHistories (State& s) noexcept;

    // y[i] = the decimated sample for u[i] at drive gain g[i], times scale, times level[i], for the
    // n <= kRun samples of a run. g, level and y hold kRunRoom floats; g and level past n are
    // overwritten with zeros, y past n with what those give.
    void run (const float* u, float* g, float scale, float* level, float* y, int n) noexcept
    {
        constexpr int before = CNQFXPdlClipLanes::kBefore;
        std::copy_n (u, n, lanes.inputs + before);
        std::fill (lanes.inputs + before + n, lanes.inputs + CNQFXPdlClipLanes::kLength, 0.0f);
        std::fill (g + n, g + kRunRoom, 0.0f);
        std::fill (level + n, level + kRunRoom, 0.0f);
        if (wide)
            clipLanesWide (lanes, g, scale, level, y, n);
        else
            clipLanesNarrow (lanes, g, scale, level, y, n);
        // The run's last three samples are the next run's history.
        for (int j = 0; j < before; ++j)
        {
            lanes.inputs[j] = lanes.inputs[n + j];
            for (auto& c : lanes.clipped)
                c[j] = c[n + j];
        }
    }

private:
    CNQFXPdlClipLanes lanes;
    bool wide;
};

template <typename State>
[[gnu::always_inline]] inline CNQFXPdlClipStage::CNQFXPdlClipStage (const State& s, std::int32_t shift, bool w) noexcept
    : wide (w)
{
    // Sub-sample k's taps are f[15 - k], f[11 - k], f[7 - k], f[3 - k] (the filter is symmetric, so these
    // are f[k], f[k + 4], f[k + 8], f[k + 12]), the decimator's for phase q d[q], d[q + 4], and so on.
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 4; ++j)
        {
            lanes.interpolation[k][j] = s.interpolationFir[15 - k - 4 * j];
            lanes.decimation[k][j] = s.decimationFir[k + 4 * j];
        }
    // Doubling shift + 1 times (none for a negative shift) and then times 16 is one multiplication
    // by a power of two: exact, and no chain of additions per sub-sample.
    const std::int32_t doublings = shift < 0 ? 0 : (shift > 100 ? 101 : shift + 1);
    lanes.boost = std::bit_cast<float> (static_cast<std::uint32_t> (127 + 4 + doublings) << 23);
    // interpolatorHistory and clipHistory keep the newest first (clipHistory's sub-samples 3 to 0 of
    // each sample); the lanes' histories run oldest first.
    constexpr int before = CNQFXPdlClipLanes::kBefore;
    for (int j = 0; j < before; ++j)
    {
        lanes.inputs[before - 1 - j] = s.interpolatorHistory[j];
        for (int k = 0; k < 4; ++k)
            lanes.clipped[k][before - 1 - j] = s.clipHistory[4 * j + 3 - k];
    }
}

template <typename State>
[[gnu::always_inline]] inline void CNQFXPdlClipStage::store (State& s) const noexcept
{
    constexpr int before = CNQFXPdlClipLanes::kBefore;
    for (int j = 0; j < before; ++j)
    {
        s.interpolatorHistory[j] = lanes.inputs[before - 1 - j];
        for (int k = 0; k < 4; ++k)
            s.clipHistory[4 * j + 3 - k] = lanes.clipped[k][before - 1 - j];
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

// Subnormal results and operands as zero for the scope of one block, the state of the thread's
// floating-point control restored at its end: recursions that run under it need no per-sample guard
// against subnormal memories (whose arithmetic is slow), only a flush of what they store at the end.
class CNQFXPdlDenormalScope
{
public:
    CNQFXPdlDenormalScope() noexcept : saved (_mm_getcsr()) { _mm_setcsr (saved | kFlushToZero | kDenormalsAreZero); }
    ~CNQFXPdlDenormalScope() { _mm_setcsr (saved); }
    CNQFXPdlDenormalScope (const CNQFXPdlDenormalScope&) = delete;
    CNQFXPdlDenormalScope& operator= (const CNQFXPdlDenormalScope&) = delete;

private:
    static constexpr unsigned kFlushToZero = 0x8000u, kDenormalsAreZero = 0x0040u;
    unsigned saved;
};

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

    void flushMemories() noexcept
    {
        x1 = antiDenormal (x1);
        x2 = antiDenormal (x2);
        for (auto& m : y)
            m[0] = antiDenormal (m[0]), m[1] = antiDenormal (m[1]);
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

    // Unguarded, the sections' outputs are clamped but not flushed: for a block run under
    // CNQFXPdlDenormalScope, whose memories are flushed at its end.
    template <bool guarded>
    __m128 output (__m128 in) const noexcept
    {
        const __m128 sum = biquadSum4 (c, in, x1, x2, y1, y2);
        return clampUnit4 (guarded ? antiDenormal4 (sum) : sum);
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
    template <bool guarded = true>
    [[gnu::always_inline]] float step (const float* v, int t, int n) noexcept
    {
        const __m128 in = input (v[t < n ? t : n - 1]);
        const __m128 e = output<guarded> (in);
        if (t >= 2 && t < n)
            take (in, e);
        else
            take (in, e, t, n);
        return _mm_cvtss_f32 (_mm_movehl_ps (e, e));
    }

    // Runs the n samples of v through the cascade: at (i, e) gets each sample i with its output.
    template <bool guarded = true, typename At>
    [[gnu::always_inline]] void run (const float* v, int n, At&& at) noexcept
    {
        for (int t = 0; t < n + 2; ++t)
        {
            const float e = step<guarded> (v, t, n);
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
class CNQFXPdlDriveVst : public CNQFXPdlBaseVst, public PostEqualiserIndex<7>, public CNQFXPdlClipLanesChoice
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
        std::int32_t sinceFlush; // samples since the recursions' memories were last flushed (below 64)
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
