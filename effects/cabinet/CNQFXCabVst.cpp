#include "effects/cabinet/CNQFXCabVst.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <emmintrin.h>
#include <immintrin.h>
#include <utility>

// The gains report 370 steps; the cabinet's own conversions of gains and Q do not step.
const ParameterRecord CNQFXCabVst::kParameterTemplate[kNumParameters] = {
    {8, "HPF", "Hz", 1991, 1.0f, 10.0f, 2000.0f, 0.0f, 0, 0, 0},
    {8, "PstLowEqFc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 0.0f, 0, 0, 0},
    {13, "PstLowEqGain", "dB", 370, 0.1f, -18.0f, 18.0f, 0.0f, 0, 0, 0},
    {0, "PstLowEqQ", "", 98, 0.1f, 0.3f, 10.0f, 0.0f, 0, 0, 0},
    {8, "PstEq1Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 0.0f, 0, 0, 0},
    {13, "PstEq1Gain", "dB", 370, 0.1f, -18.0f, 18.0f, 0.0f, 0, 0, 0},
    {0, "PstEq1Q", "", 98, 0.1f, 0.3f, 10.0f, 0.0f, 0, 0, 0},
    {8, "PstEq2Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 0.0f, 0, 0, 0},
    {13, "PstEq2Gain", "dB", 370, 0.1f, -18.0f, 18.0f, 0.0f, 0, 0, 0},
    {0, "PstEq2Q", "", 98, 0.1f, 0.3f, 10.0f, 0.0f, 0, 0, 0},
    {8, "PstEq3Fc", "Hz", 14901, 1.0f, 100.0f, 15000.0f, 0.0f, 0, 0, 0},
    {13, "PstEq3Gain", "dB", 370, 0.1f, -18.0f, 18.0f, 0.0f, 0, 0, 0},
    {0, "PstEq3Q", "", 98, 0.1f, 0.3f, 10.0f, 0.0f, 0, 0, 0},
};

namespace
{
struct CabinetMemory
{
    CNQFXCabVst::CabinetDspState state;
    float firTaps[CNQFXCabVst::kNumFirTaps];
    float firHistory[CNQFXCabVst::kNumFirTaps - 1]; // newest first
    // Set by every reset and new voicing; the block routine clears the reflection line before its
    // first sample when it finds it set. The line is the audio thread's own, behind the words handed
    // over, so that a hand-over compares and copies a few hundred bytes rather than the whole line.
    std::uint32_t clearReflections;
    float reflectionBuffer[CNQFXCabVst::kReflectionSize];
};

// Below this a peaking design divides by (nearly) zero; only normalised values far below 0 reach it.
constexpr float kSmallestQ = 0.01f;
} // namespace

CNQFXCabVst::CNQFXCabVst (audioMasterCallback audioMaster, const char* displayName, VstInt32 uniqueId,
                          const CabinetVoicing& v)
    : CNQFXRecordUnitVst (audioMaster, records, kNumParameters, 0, displayName, kFieldDefault), modelVoicing (v)
{
    setNumInputs (1);
    setNumOutputs (1);
    createUnitDspBlock<CabinetMemory> (offsetof (CabinetMemory, reflectionBuffer));
    attachDspBlock();
    setUniqueID (uniqueId);
    applyVoicing();
    __builtin_cpu_init();
    wideLanes = hasWideLanes = __builtin_cpu_supports ("avx2");
}

void CNQFXCabVst::attachDspBlock() noexcept
{
    auto* memory = dspBlock->unitState<CabinetMemory>();
    state = &memory->state;
    firTaps = memory->firTaps;
    firHistory = memory->firHistory;
    clearReflections = &memory->clearReflections;
    *clearReflections = 1;
}

void CNQFXCabVst::applyVoicing() noexcept
{
    *state = CabinetDspState{};
    state->inputGain = modelVoicing.inputGain;
    state->reflectionDelay1 = modelVoicing.reflectionDelay1;
    state->reflectionGain1 = modelVoicing.reflectionGain1;
    state->reflectionDelay2 = modelVoicing.reflectionDelay2;
    state->reflectionGain2 = modelVoicing.reflectionGain2;
    state->indexMask = kReflectionSize - 1;
    for (VstInt32 i = 0; i < kNumParameters; ++i)
    {
        records[i] = kParameterTemplate[i];
        records[i].defaultValue = modelVoicing.defaults[i];
    }
    for (int k = 0; k < kNumFirTaps; ++k)
        firTaps[k] = modelVoicing.firTaps[k];
    for (int k = 0; k < kNumFirTaps - 1; ++k)
        firHistory[k] = 0.0f;
    sampleRateChanged (getSampleRateValue());
    for (VstInt32 i = 0; i < kNumParameters; ++i)
    {
        const ParameterRecord& r = records[i];
        setParameterImpl (i, static_cast<float> (normalizeInRange (r.defaultValue, r.min, r.max)), 0);
    }
}

void CNQFXCabVst::loadDefaults() noexcept
{
    resetDspBlock();
    attachDspBlock();
    applyVoicing();
    setDefaultsLoaded (true);
}

void CNQFXCabVst::resetState() noexcept
{
    state->hpY1 = state->hpY2 = state->hpX1 = 0.0f;
    for (auto& y : state->bandY)
        y[0] = y[1] = 0.0f;
    state->lastFirOutput = 0.0f;
    state->writeIndex = 0;
    *clearReflections = 1;
}

void CNQFXCabVst::setParameterImpl (VstInt32 index, float t, VstInt32 rampLength) noexcept
{
    if (!isValidIndex (index) || !std::isfinite (t))
        return;
    const ParameterRecord& r = records[index];
    if (isFrequency (index))
        frequency[index] = normalizedToStep (t, r.steps, static_cast<VstInt32> (r.min));
    else
    {
        float v = static_cast<float> (denormalizeInRange (t, r.min, r.max));
        if ((index - 1) % 3 == 2 && v < kSmallestQ)
            v = kSmallestQ;
        value[index] = v;
    }
    if (index == kHpf)
    {
        FilterCoefficients c;
        designOnePoleHighPass (static_cast<float> (frequency[kHpf]), c);
        setValueIfNoRamp (rampLength, &state->hpB0, c.b0);
        setValueIfNoRamp (rampLength, &state->hpB1, c.b1);
        setValueIfNoRamp (rampLength, &state->hpA1, c.a1);
        return;
    }
    if (rampLength < 1)
        redesignBand ((index - 1) / 3);
}

void CNQFXCabVst::redesignBand (int band) noexcept
{
    const VstInt32 first = 1 + 3 * band;
    FilterCoefficients c;
    designPeakingEq (static_cast<float> (frequency[first]), value[first + 1], value[first + 2], c);
    float* k = state->band[band];
    setValueIfNoRamp (0, &k[0], c.b0);
    setValueIfNoRamp (0, &k[1], c.b1);
    setValueIfNoRamp (0, &k[2], c.b2);
    setValueIfNoRamp (0, &k[3], c.a1);
    setValueIfNoRamp (0, &k[4], c.a2);
}

float CNQFXCabVst::getParameterImpl (VstInt32 index) noexcept
{
    if (!isValidIndex (index))
        return 0.0f;
    const ParameterRecord& r = records[index];
    if (isFrequency (index))
        return stepToNormalized (frequency[index], r.steps, static_cast<VstInt32> (r.min));
    return static_cast<float> (normalizeInRange (value[index], r.min, r.max));
}

void CNQFXCabVst::setValue (VstInt32 index, float v) noexcept
{
    if (!isValidIndex (index))
        return;
    const ParameterRecord& r = records[index];
    setParameterImpl (index, static_cast<float> (normalizeInRange (v, r.min, r.max)), 0);
}

void CNQFXCabVst::getValue (VstInt32 index, float* out) noexcept
{
    if (out == nullptr || !isValidIndex (index))
        return;
    const ParameterRecord& r = records[index];
    *out = static_cast<float> (denormalizeInRange (getParameterImpl (index), r.min, r.max));
}

void CNQFXCabVst::formatValue (VstInt32 index, char* out) const noexcept
{
    if (isFrequency (index))
        std::snprintf (out, kValueTextBytes, "%d", static_cast<int> (frequency[index]));
    else
        std::snprintf (out, kValueTextBytes, "%f", static_cast<double> (value[index]));
}

void CNQFXCabVst::getParameterDisplayImpl (VstInt32 index, char* text) noexcept
{
    if (text == nullptr)
        return;
    text[0] = 0;
    if (isValidIndex (index))
        formatValue (index, text);
}

namespace
{
// The FIR and the reflections have no feedback, so they are worked out ahead of the serial part
// (high-pass and bands), several outputs to a vector over a straight history. Every output, here and
// in the lanes below, keeps the single-sample form's order of operations: the results are the same
// bits for any block split and either lane form.
constexpr int kFirRun = 256;
constexpr int kFirHistory = CNQFXCabVst::kNumFirTaps - 1;

// G outputs of four at once: G independent sums, so the adds of one wait on no other. taps4 holds
// each tap in four lanes, laid out once per block rather than once per output.
template <int G> inline void firGroups (const __m128* taps4, const float* x, float* out) noexcept
{
    __m128 f[G];
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
        f[g] = _mm_mul_ps (taps4[0], _mm_loadu_ps (x + 4 * g));
    for (int k = 1; k < CNQFXCabVst::kNumFirTaps; ++k)
    {
        const __m128 tap = taps4[k];
#pragma GCC unroll 8
        for (int g = 0; g < G; ++g)
            f[g] = _mm_add_ps (f[g], _mm_mul_ps (tap, _mm_loadu_ps (x + 4 * g - k)));
    }
#pragma GCC unroll 8
    for (int g = 0; g < G; ++g)
        _mm_storeu_ps (out + 4 * g, antiDenormal4 (clampUnit4 (f[g])));
}

inline void firRun (const float* taps, const __m128* taps4, const float* x, float* out, int n) noexcept
{
    int i = 0;
    for (; i + 32 <= n; i += 32)
        firGroups<8> (taps4, x + i, out + i);
    for (; i + 16 <= n; i += 16)
        firGroups<4> (taps4, x + i, out + i);
    for (; i + 4 <= n; i += 4)
        firGroups<1> (taps4, x + i, out + i);
    for (; i < n; ++i)
    {
        float f = taps[0] * x[i];
        for (int k = 1; k < CNQFXCabVst::kNumFirTaps; ++k)
            f += taps[k] * x[i - k];
        out[i] = antiDenormal (clampUnit (f));
    }
}

// Clamps are seldom needed in the serial part, so the clamp is taken on a branch that the predictor
// all but always skips, keeping it off the filters' feedback paths. A NaN passes as clampUnit passes it.
inline float clampRarely (float v) noexcept
{
    if (__builtin_expect (!(std::fabs (v) <= 1.0f), 0))
        return clampUnit (v);
    return v;
}

// The four bands as the lanes of one vector, band k working kSkew * k samples behind band 0, so
// that a band's input is what the band below gave kSkew steps before and no step waits on the step
// it follows for more than a band's own feedback. Each lane sums in the order of the single band.
constexpr int kSkew = 2;
constexpr int kLag = 3 * kSkew; // steps until the top band reaches a run's first sample
constexpr int kAhead = 32;      // how far ahead of the bands the work without feedback is done

struct BandWave
{
    explicit BandWave (const CNQFXCabVst::CabinetDspState& s) noexcept
    {
        for (int j = 0; j < 5; ++j)
            c[j] = _mm_setr_ps (s.band[0][j], s.band[1][j], s.band[2][j], s.band[3][j]);
        // A band's input memories are the outputs of the stage below (the high-pass for band 0).
        u1 = _mm_setr_ps (s.hpY1, s.bandY[0][0], s.bandY[1][0], s.bandY[2][0]);
        u2 = _mm_setr_ps (s.hpY2, s.bandY[0][1], s.bandY[1][1], s.bandY[2][1]);
        y1 = _mm_setr_ps (s.bandY[0][0], s.bandY[1][0], s.bandY[2][0], s.bandY[3][0]);
        y2 = _mm_setr_ps (s.bandY[0][1], s.bandY[1][1], s.bandY[2][1], s.bandY[3][1]);
    }

    // h in lane 0, the outputs of bands 0 to 2 kSkew steps back above it.
    __m128 input (float h) const noexcept
    {
        const __m128 below = kSkew == 1 ? y1 : y2;
        return _mm_move_ss (_mm_castsi128_ps (_mm_slli_si128 (_mm_castps_si128 (below), 4)), _mm_set_ss (h));
    }

    __m128 output (__m128 in) const noexcept
    {
        return clampRarely (antiDenormal4 (biquadSum4 (c, in, u1, u2, y1, y2)));
    }

    static __m128 clampRarely (__m128 v) noexcept
    {
        const __m128 out = _mm_or_ps (_mm_cmplt_ps (v, _mm_set1_ps (-1.0f)), _mm_cmpgt_ps (v, _mm_set1_ps (1.0f)));
        if (__builtin_expect (_mm_movemask_ps (out) != 0, 0))
            return clampUnit4 (v);
        return v;
    }

    void take (__m128 in, __m128 out) noexcept
    {
        u2 = u1;
        u1 = in;
        y2 = y1;
        y1 = out;
    }

    // Step t of a run's first steps: lane k starts at step kSkew * k and keeps its memories until then.
    // (Past the run's end the lanes run on: a lane reads the lane below only at samples of the run.)
    void takeFrom (__m128 in, __m128 out, int t) noexcept
    {
        const __m128i at = _mm_sub_epi32 (_mm_set1_epi32 (t), _mm_setr_epi32 (0, kSkew, 2 * kSkew, 3 * kSkew));
        const __m128 started = _mm_castsi128_ps (_mm_cmpgt_epi32 (at, _mm_set1_epi32 (-1)));
        u2 = selectLanes4 (started, u1, u2);
        u1 = selectLanes4 (started, in, u1);
        y2 = selectLanes4 (started, y1, y2);
        y1 = selectLanes4 (started, out, y1);
    }

    __m128 c[5];
    __m128 u1, u2, y1, y2;
};

// The high-pass and the four bands as lanes 0 to 4 of one eight-lane vector, lane j working
// kSkew * j samples behind lane 0, on processors with AVX2: one recursion per step instead of two.
// The high-pass lane sums (((0 + 0) + b0 e) + a1 y1) + b1 x1, which is the single form's
// (b0 e + a1 y1) + b1 x1 to the bit: its two leading terms are zeros, and b0 e is never -0.
constexpr int kWideLag = 4 * kSkew;

// The target goes on each function: clang ignores a target pragma and would refuse the intrinsics.
// Only the dispatch in processBlock calls these, and only where the processor reports AVX2.
#define CABINET_WIDE [[gnu::target ("avx2")]]

// The FIR eight outputs to a vector, G vectors side by side; the same sums as firRun.
template <int G> CABINET_WIDE inline void firGroupsWide (const float* taps, const float* x, float* out) noexcept
{
    __m256 f[G];
    const __m256 first = _mm256_set1_ps (taps[0]);
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g)
        f[g] = _mm256_mul_ps (first, _mm256_loadu_ps (x + 8 * g));
    for (int k = 1; k < CNQFXCabVst::kNumFirTaps; ++k)
    {
        const __m256 tap = _mm256_set1_ps (taps[k]);
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g)
            f[g] = _mm256_add_ps (f[g], _mm256_mul_ps (tap, _mm256_loadu_ps (x + 8 * g - k)));
    }
    const __m256 sign = _mm256_set1_ps (-0.0f), small = _mm256_set1_ps (0.01f);
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g)
    {
        const __m256 v = _mm256_min_ps (_mm256_set1_ps (1.0f), _mm256_max_ps (_mm256_set1_ps (-1.0f), f[g]));
        const __m256 offset = _mm256_or_ps (_mm256_and_ps (v, sign), small);
        _mm256_storeu_ps (out + 8 * g, _mm256_sub_ps (_mm256_add_ps (v, offset), offset));
    }
}

CABINET_WIDE __attribute__ ((noinline)) void firRunWide (const float* taps, const __m128* taps4, const float* x, float* out,
                                            int n) noexcept
{
    int i = 0;
    for (; i + 32 <= n; i += 32)
        firGroupsWide<4> (taps, x + i, out + i);
    for (; i + 16 <= n; i += 16)
        firGroupsWide<2> (taps, x + i, out + i);
    for (; i + 8 <= n; i += 8)
        firGroupsWide<1> (taps, x + i, out + i);
    firRun (taps, taps4, x + i, out + i, n - i);
}

template <typename Prepare>
CABINET_WIDE void serialWide (CNQFXCabVst::CabinetDspState& s, const float* early, float (*top)[8], int n, Prepare& prepare) noexcept
{
    __m256 c[5];
    for (int j = 0; j < 5; ++j)
        c[j] = _mm256_setr_ps (0.0f, s.band[0][j], s.band[1][j], s.band[2][j], s.band[3][j], 0.0f, 0.0f, 0.0f);
    c[2] = _mm256_blend_ps (c[2], _mm256_set1_ps (s.hpB0), 1);
    c[3] = _mm256_blend_ps (c[3], _mm256_set1_ps (s.hpA1), 1);
    c[4] = _mm256_blend_ps (c[4], _mm256_set1_ps (s.hpB1), 1);
    __m256 y1 = _mm256_setr_ps (s.hpY1, s.bandY[0][0], s.bandY[1][0], s.bandY[2][0], s.bandY[3][0], 0.0f, 0.0f, 0.0f);
    __m256 y2 = _mm256_setr_ps (s.hpY2, s.bandY[0][1], s.bandY[1][1], s.bandY[2][1], s.bandY[3][1], 0.0f, 0.0f, 0.0f);
    __m256 u1 = _mm256_setr_ps (0.0f, s.hpY1, s.bandY[0][0], s.bandY[1][0], s.bandY[2][0], 0.0f, 0.0f, 0.0f);
    __m256 u2 = _mm256_setr_ps (0.0f, s.hpY2, s.bandY[0][1], s.bandY[1][1], s.bandY[2][1], 0.0f, 0.0f, 0.0f);
    const __m256i up = _mm256_setr_epi32 (0, 0, 1, 2, 3, 4, 5, 6);
    const __m256i lagOfLane = _mm256_setr_epi32 (0, kSkew, 2 * kSkew, 3 * kSkew, 4 * kSkew, 0, 0, 0);

    // Lane 0 takes its input e[t] in the slot of its third term and x1 = e[t - 1] in its fifth.
#define CABINET_WIDE_STEP                                                                                              \
    const __m256 e = _mm256_set1_ps (early[t]);                                                                        \
    const __m256 in = _mm256_blend_ps (_mm256_permutevar8x32_ps (y2, up), e, 1);                                       \
    __m256 a = _mm256_mul_ps (c[0], in);                                                                               \
    a = _mm256_add_ps (a, _mm256_mul_ps (c[1], u1));                                                                   \
    a = _mm256_add_ps (a, _mm256_mul_ps (c[2], _mm256_blend_ps (u2, e, 1)));                                           \
    a = _mm256_add_ps (a, _mm256_mul_ps (c[3], y1));                                                                   \
    a = _mm256_add_ps (a, _mm256_mul_ps (c[4], _mm256_blend_ps (y2, _mm256_set1_ps (early[t - 1]), 1)));               \
    const __m256 offset = _mm256_blendv_ps (_mm256_set1_ps (0.01f), _mm256_set1_ps (-0.01f), a);                       \
    __m256 y = _mm256_sub_ps (_mm256_add_ps (a, offset), offset);                                                      \
    if (__builtin_expect (_mm256_movemask_ps (_mm256_cmp_ps (_mm256_and_ps (y, absMask), one, _CMP_NLE_UQ)) != 0, 0))  \
        y = _mm256_min_ps (one, _mm256_max_ps (_mm256_set1_ps (-1.0f), y));                                            \
    _mm256_store_ps (top[t], y);
    const __m256 absMask = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7FFFFFFF));
    const __m256 one = _mm256_set1_ps (1.0f);

    // prepare is four-lane code: the upper halves are cleared before it runs, as a call to it would.
    _mm256_zeroupper();
    prepare (std::min (n, kWideLag + kAhead));
    int t = 0;
    for (; t < kWideLag; ++t)
    {
        // Lane j starts at step kSkew * j and keeps its memories until then.
        CABINET_WIDE_STEP
        const __m256 m = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (t + 1), lagOfLane));
        u2 = _mm256_blendv_ps (u2, u1, m);
        u1 = _mm256_blendv_ps (u1, in, m);
        y2 = _mm256_blendv_ps (y2, y1, m);
        y1 = _mm256_blendv_ps (y1, y, m);
    }
    while (t < n)
    {
        _mm256_zeroupper();
        prepare (std::min (n, t + 2 * kAhead));
        for (const int end = std::min (n, t + kAhead); t < end; ++t)
        {
            CABINET_WIDE_STEP
            u2 = u1;
            u1 = in;
            y2 = y1;
            y1 = y;
        }
    }
    for (; t < n + kWideLag; ++t)
    {
        CABINET_WIDE_STEP
        u2 = u1;
        u1 = in;
        y2 = y1;
        y1 = y;
    }
    // Lane j's last two samples, taken at steps n - 1 + kSkew * j and the one before.
    s.hpY2 = n >= 2 ? top[n - 2][0] : s.hpY1;
    s.hpY1 = top[n - 1][0];
    s.hpX1 = early[n - 1];
    for (int k = 0; k < 4; ++k)
    {
        s.bandY[k][1] = n >= 2 ? top[n - 2 + kSkew * (k + 1)][k + 1] : s.bandY[k][0];
        s.bandY[k][0] = top[n - 1 + kSkew * (k + 1)][k + 1];
    }
}
#undef CABINET_WIDE_STEP
#undef CABINET_WIDE
} // namespace

void CNQFXCabVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    CabinetMemory& memory = *liveState<CabinetMemory>();
    CabinetDspState& live = memory.state;
    CabinetDspState s = live; // a local copy: the output stores could otherwise alias every memory
    const float* const firTaps = memory.firTaps;
    float* const firHistory = memory.firHistory;
    float* const reflectionBuffer = memory.reflectionBuffer;
    if (memory.clearReflections != 0)
    {
        std::fill (std::begin (memory.reflectionBuffer), std::end (memory.reflectionBuffer), 0.0f);
        memory.clearReflections = 0;
    }
    const auto mask = static_cast<std::uint32_t> (s.indexMask);
    float* src = in[0];
    float* dst = out[0];

    // Oldest first: the history, then the run's scaled inputs.
    float line[kFirHistory + kFirRun];
    for (int k = 0; k < kFirHistory; ++k)
        line[kFirHistory - 1 - k] = firHistory[k];
    // The reflection line as a straight run: past[kReflectionSize + m] is what the line holds at
    // writeIndex + m, so that the run's FIR outputs land one place behind their own sample.
    float past[CNQFXCabVst::kReflectionSize + kFirRun + 1];
    float* const now = past + CNQFXCabVst::kReflectionSize;
    const std::uint32_t delay1 = static_cast<std::uint32_t> (s.reflectionDelay1) & mask;
    const std::uint32_t delay2 = static_cast<std::uint32_t> (s.reflectionDelay2) & mask;
    const std::uint32_t reach = std::max (delay1, delay2);
    // Reflections added and clipped: the high-pass input, after the one before the run and followed
    // by zeros for the steps past its end.
    float earlyLine[1 + kFirRun + kWideLag] = {};
    float* const early = earlyLine + 1;
    alignas (16) float top[kFirRun + kLag][4]; // every step's band outputs, the top band's read back
    alignas (32) float wideTop[kFirRun + kWideLag][8];
    const bool wide = wideLanes;
    __m128 taps4[kNumFirTaps];
    for (int k = 0; k < kNumFirTaps; ++k)
        taps4[k] = _mm_set1_ps (firTaps[k]);
    const __m128 gain1 = _mm_set1_ps (s.reflectionGain1), gain2 = _mm_set1_ps (s.reflectionGain2);
    for (VstInt32 start = 0; start < frames; start += kFirRun)
    {
        const int n = static_cast<int> (std::min<VstInt32> (kFirRun, frames - start));
        const std::uint32_t w = s.writeIndex;
        for (std::uint32_t m = 1; m <= reach; ++m)
            now[-static_cast<std::int32_t> (m)] = reflectionBuffer[(w - m) & mask];
        now[0] = s.lastFirOutput;
        float* const fir = now + 1;
        const float* const back1 = now - delay1;
        const float* const back2 = now - delay2;
        float* const x = line + kFirHistory;
        float* const input = src + start;

        // Samples up to `upTo` get their input, FIR output and reflections: work without feedback,
        // done a little ahead inside the band loop so that it fills the time the filters wait.
        int prepared = 0;
        const auto prepare = [&] (int upTo) noexcept
        {
            int i = prepared;
            for (; i + 4 <= upTo; i += 4)
            {
                const __m128 v = _mm_loadu_ps (input + i);
                const __m128i magnitude = _mm_and_si128 (_mm_castps_si128 (v), _mm_set1_epi32 (0x7FFFFFFF));
                const __m128 tiny = _mm_castsi128_ps (_mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (0x30000000)));
                const __m128 flushed = _mm_andnot_ps (tiny, v);
                _mm_storeu_ps (input + i, flushed);
                _mm_storeu_ps (x + i, _mm_mul_ps (flushed, _mm_set1_ps (s.inputGain)));
            }
            for (; i < upTo; ++i)
                x[i] = flushInputSample (input[i]) * s.inputGain;
            (wide ? firRunWide : firRun) (firTaps, taps4, x + prepared, fir + prepared, upTo - prepared);
            // Each sample sums as the single form, (f + g1 r1) + g2 r2.
            for (i = prepared; i + 4 <= upTo; i += 4)
                _mm_storeu_ps (early + i,
                               clampUnit4 (_mm_add_ps (
                                   _mm_add_ps (_mm_loadu_ps (fir + i), _mm_mul_ps (gain1, _mm_loadu_ps (back1 + i))),
                                   _mm_mul_ps (gain2, _mm_loadu_ps (back2 + i)))));
            for (; i < upTo; ++i)
                early[i] = clampUnit (fir[i] + s.reflectionGain1 * back1[i] + s.reflectionGain2 * back2[i]);
            prepared = upTo;
        };

        early[-1] = s.hpX1;
        if (wide)
        {
            serialWide (s, early, wideTop, n, prepare);
            // The top band's lane (4) of four steps at a time, then the fixed gain of 16.
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const float* row = wideTop[i + kWideLag] + 4;
                const __m128 a = _mm_unpacklo_ps (_mm_load_ps (row), _mm_load_ps (row + 8));
                const __m128 b = _mm_unpacklo_ps (_mm_load_ps (row + 16), _mm_load_ps (row + 24));
                _mm_storeu_ps (dst + start + i, clampUnit4 (_mm_mul_ps (_mm_set1_ps (16.0f), _mm_movelh_ps (a, b))));
            }
            for (; i < n; ++i)
                dst[start + i] = clampUnit (16.0f * wideTop[i + kWideLag][4]);
        }
        else
        {
            // The high-pass works on the step's own sample, in the same step as the bands.
            BandWave wave (s);
            const float hpB0 = s.hpB0, hpB1 = s.hpB1, hpA1 = s.hpA1;
            float hpX1 = s.hpX1, hpY1 = s.hpY1, hpY2 = s.hpY2;
            prepare (std::min (n, kLag + kAhead));
            int t = 0;
            for (; t < kLag; ++t)
            {
                float h = 0.0f;
                if (t < n)
                {
                    const float e = early[t];
                    h = clampRarely (antiDenormal (hpB0 * e + hpA1 * hpY1 + hpB1 * hpX1));
                    hpX1 = e;
                    hpY2 = hpY1;
                    hpY1 = h;
                }
                const __m128 xv = wave.input (h);
                const __m128 y = wave.output (xv);
                wave.takeFrom (xv, y, t);
                _mm_store_ps (top[t], y);
            }
            while (t < n)
            {
                if (prepared < n)
                    prepare (std::min (n, t + 2 * kAhead));
                for (const int end = std::min (n, t + kAhead); t < end; ++t)
                {
                    const float e = early[t];
                    const float h = clampRarely (antiDenormal (hpB0 * e + hpA1 * hpY1 + hpB1 * hpX1));
                    hpX1 = e;
                    hpY2 = hpY1;
                    hpY1 = h;
                    const __m128 xv = wave.input (h);
                    const __m128 y = wave.output (xv);
                    wave.take (xv, y);
                    _mm_store_ps (top[t], y);
                }
            }
            for (; t < n + kLag; ++t)
            {
                const __m128 xv = wave.input (0.0f);
                const __m128 y = wave.output (xv);
                wave.take (xv, y);
                _mm_store_ps (top[t], y);
            }
            // Band k's last two samples, taken at steps n - 1 + kSkew * k and the one before.
            for (int k = 0; k < 4; ++k)
            {
                s.bandY[k][1] = n >= 2 ? top[n - 2 + kSkew * k][k] : s.bandY[k][0];
                s.bandY[k][0] = top[n - 1 + kSkew * k][k];
            }
            s.hpX1 = hpX1;
            s.hpY1 = hpY1;
            s.hpY2 = hpY2;
            // The top band's lane of four steps at a time, then the fixed gain of 16.
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const __m128 a = _mm_unpackhi_ps (_mm_load_ps (top[i + kLag]), _mm_load_ps (top[i + kLag + 1]));
                const __m128 b = _mm_unpackhi_ps (_mm_load_ps (top[i + kLag + 2]), _mm_load_ps (top[i + kLag + 3]));
                _mm_storeu_ps (dst + start + i, clampUnit4 (_mm_mul_ps (_mm_set1_ps (16.0f), _mm_movehl_ps (b, a))));
            }
            for (; i < n; ++i)
                dst[start + i] = clampUnit (16.0f * top[i + kLag][3]);
        }

        const std::uint32_t at = w & mask, first = std::min (static_cast<std::uint32_t> (n), mask + 1 - at);
        std::memcpy (reflectionBuffer + at, now, sizeof (float) * first);
        std::memcpy (reflectionBuffer, now + first, sizeof (float) * (static_cast<std::uint32_t> (n) - first));
        s.writeIndex = w + static_cast<std::uint32_t> (n);
        s.lastFirOutput = fir[n - 1];

        std::memmove (line, line + n, sizeof (float) * kFirHistory);
    }
    for (int k = 0; k < kFirHistory; ++k)
        firHistory[k] = line[kFirHistory - 1 - k];
    live = s;
}
