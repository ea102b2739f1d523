#include "effects/amp/AmpPowerExp.h"
#include "effects/amp/CNQFXAmpVst.h"
#include "effects/framework/ParameterMapping.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <emmintrin.h>
#include <xmmintrin.h>

// The block routine of CNQFXAmpVst: per sample, bright cap, high-pass and two peaking filters,
// tone stack, preamp clipper at four times the rate, power stage at four times the rate,
// shelving, output level, four post equalisers and presence.
//
// Every sum keeps the order and grouping of the plain per-sample form, and the guards and clamps
// give the same values as the plain rules, so the output has the same bits whatever lanes or
// stretches the work runs in; the inline exponential gives the same float curve as the library's.
// The one exception is the power stage's feedback loop: there the phases run one after another,
// so its sums are regrouped to put as few operations as possible between one phase's output and
// the next's, and the loop runs in double. That changes roundings only, at the size a one-place
// change of the input already makes, and still gives the same bits for any block split.

namespace
{
// Interpolator of the preamp stage, symmetric (sum 3.504209).
constexpr float kPreUpFir[16] = {0.0123315081f, 0.0386969782f, 0.0872700959f, 0.158794194f, 0.246955082f, 0.337946355f,
                                 0.413545817f,  0.456564426f,  0.456564426f,  0.413545817f, 0.337946355f, 0.246955082f,
                                 0.158794194f,  0.0872700959f, 0.0386969782f, 0.0123315081f};

// First half of the power stage's symmetric 16-tap interpolator and decimator (sum 2.004581).
constexpr float kPowerFirHalf[8] = {-0.00259865425f, -0.0108374441f, -0.0248310361f, -0.0215391722f,
                                    0.0409345888f,   0.181153268f,   0.357659221f,   0.482349813f};

constexpr float powerTap (int k) noexcept
{
    return k < 8 ? kPowerFirHalf[k] : kPowerFirHalf[15 - k];
}

constexpr float kGuard = 0.01f; // anti-denormal offset

// The block routine's stretch of samples per stage.
constexpr int kStretch = 64;

// The single-precision guard is antiDenormal; this is its double form (the offset is the float
// constant widened, as the single-precision rule uses it).
inline double antiDenormalD (double v) noexcept
{
    const double offset = std::copysign (static_cast<double> (kGuard), v);
    return (v + offset) - offset;
}

// Clamps. A compare and branch that is almost never taken takes the clamp off the recursions'
// paths altogether, which the min and max instructions cannot; a NaN passes unchanged.
inline float clampF (float v) noexcept
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

inline double clampD (double v) noexcept
{
    return v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
}

// Flush-to-zero and denormals-are-zero for the length of a block: the power filters' direct-form
// states carry no guard of their own, and a decaying tail must not fall into slow arithmetic
// whichever thread runs the block.
class AmpDenormalScope
{
public:
    AmpDenormalScope() noexcept
    {
        saved = _mm_getcsr();
        _mm_setcsr (saved | 0x8040u);
    }
    ~AmpDenormalScope() noexcept { _mm_setcsr (saved); }
    AmpDenormalScope (const AmpDenormalScope&) = delete;
    AmpDenormalScope& operator= (const AmpDenormalScope&) = delete;

private:
    unsigned int saved = 0;
};

// A biquad's sum over its inputs x[0..2] (oldest first) and its outputs y1, y2, in the filter's
// order; the arguments' types decide which products are float and which double.
template <typename X, typename Y>
[[gnu::always_inline]] inline auto biquadSum (const AmpBiquad& q, const X* x, Y y1, Y y2) noexcept
{
    return q.b0 * x[2] + q.b1 * x[1] + q.b2 * x[0] + q.a1 * y1 + q.a2 * y2;
}

// Tone stack of an input t: the band-pass and the two first-order sections see the same input.
template <typename ToneMemory>
[[gnu::always_inline]] inline double runToneStack (const AmpCoefficients& c, ToneMemory& s, double t) noexcept
{
    const AmpBiquad& q = c.toneStack;
    double a = q.b0 * t + q.b1 * s.toneX1 + q.b2 * s.toneX2 + q.a1 * s.toneY1 + q.a2 * s.toneY2;
    a = clampD (antiDenormalD (a));
    double f1 = c.toneFirst1.b0 * t + c.toneFirst1.b1 * s.toneX1 + c.toneFirst1.a1 * s.toneFirst1Y1;
    f1 = clampD (antiDenormalD (f1));
    double f2 = c.toneFirst2.b0 * t + c.toneFirst2.b1 * s.toneX1 + c.toneFirst2.a1 * s.toneFirst2Y1;
    f2 = clampD (antiDenormalD (f2));
    s.toneX2 = s.toneX1;
    s.toneX1 = t;
    s.toneY2 = s.toneY1;
    s.toneY1 = a;
    s.toneFirst1Y1 = f1;
    s.toneFirst2Y1 = f2;
    const double sum = c.toneSumMode != 0 ? a + f1 + f2 : a + c.toneMix1 * f1 + c.toneMix2 * f2;
    return clampD (sum);
}

inline float runFirstOrder (const AmpFirstOrder& c, float& x1, float& y1, float x) noexcept
{
    const float y = clampF (antiDenormal (c.b0 * x + c.b1 * x1 + c.a1 * y1));
    x1 = x;
    y1 = y;
    return y;
}

inline float runPowerFilter (const AmpPowerFilter& c, float& w1, float& w2, float x) noexcept
{
    const float wn = x + c.q2 * w2 - c.b1 * w1;
    const float y = c.b0 * wn + c.b1 * w1 + c.b2 * w2;
    w2 = w1;
    w1 = wn;
    return y;
}

// The saturation curve on two values of u, widened to double: class A (false) is
// ±(1 - e^(∓6u)) scaled by 0.755 and 0.765, class B (true) 0.8 (1 - e^(-4.5 (u + u²))) above zero
// and -0.8325 (1 - e^(5 (u - u²))) below. Both exponents are a negative constant times |u| or
// |u| + u² (exactly the one-sided forms' values, negated where u < 0), so in the feedback loop
// the exponent does not wait for the sign test; only the constants follow the sign of u, and
// there is no branch to mispredict. The exponent's constant carries the conversion to the
// exponential's units.
template <bool kClassB, bool kShort = false, bool kSame = false>
inline __m128d saturate2 (__m128d x, __m128d laneGain = _mm_set1_pd (1.0)) noexcept
{
    constexpr double units = amppower::kUnitsPerNeper;
    const __m128d positive = _mm_cmpge_pd (x, _mm_setzero_pd());
    const auto pick = [positive] (double whenPositive, double whenNegative)
    {
        return _mm_or_pd (_mm_and_pd (positive, _mm_set1_pd (whenPositive)),
                          _mm_andnot_pd (positive, _mm_set1_pd (whenNegative)));
    };
    const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    if constexpr (kClassB)
        return amppower::levelOneMinusExp2<kShort, kSame> (
            _mm_mul_pd (pick (-4.5 * units, -5.0 * units), _mm_add_pd (magnitude, _mm_mul_pd (x, x))),
            _mm_mul_pd (laneGain, pick (0.8, -0.8325)));
    else
        return amppower::levelOneMinusExp2<kShort, kSame> (_mm_mul_pd (_mm_set1_pd (-6.0 * units), magnitude),
                                                    _mm_mul_pd (laneGain, pick (0.755, -0.765)));
}

// The feedback loop's curve on one value, in two lanes: the curve, and the curve times `gain`.
template <bool kClassB>
inline __m128d saturateWithGain (double u, double gain) noexcept
{
    return saturate2<kClassB, true, true> (_mm_set1_pd (u), _mm_setr_pd (1.0, gain));
}

template <bool kClassB>
inline __m128 saturate4 (__m128 u) noexcept
{
    const __m128d lo = saturate2<kClassB> (_mm_cvtps_pd (u));
    const __m128d hi = saturate2<kClassB> (_mm_cvtps_pd (_mm_movehl_ps (u, u)));
    return _mm_movelh_ps (_mm_cvtpd_ps (lo), _mm_cvtpd_ps (hi));
}

inline float lane (__m128 v, int i) noexcept
{
    alignas (16) float f[4];
    _mm_store_ps (f, v);
    return f[i];
}

float preDriveScale (int32_t gainShift) noexcept
{
    // The clamp that follows makes any larger drive equivalent; the cap keeps the factor finite.
    const int doublings = gainShift < 0 ? 0 : (gainShift > 60 ? 61 : gainShift + 1);
    return std::ldexp (16.0f, doublings);
}

inline float glide (float target, float current, float k) noexcept
{
    return antiDenormal ((1.0f - k) * target + k * current);
}

// The routine in four stages over the block's fields: front (steps 1 to 6), preamp (7 to 9), power
// stage (10) and back (11 to 15). Each stage's recursions live in its own members, so the stages
// can run sample by sample one after another or a stretch of samples at a time.
template <bool kFeedback, bool kResonance, bool kClassB>
class AmpRunner
{
public:
    AmpRunner (const AmpCoefficients& coefficients, AmpState& state) noexcept : c (coefficients), s (state)
    {
        for (int a = 0; a < 4; ++a)
            powerUp[a] = _mm_setr_ps (powerTap (4 * a), powerTap (4 * a + 1), powerTap (4 * a + 2), powerTap (4 * a + 3));
        // The preamp's histories oldest first.
        for (int p = 0; p < 4; ++p)
        {
            lastDrive[p] = s.preDrive[p];
            for (int k = 0; k < 3; ++k)
                clipOld[p][k] = s.preClipHist[p][3 - k];
        }
        for (int k = 0; k < 3; ++k)
            stOld[k] = s.preHist[2 - k];
        const int ri = s.powerRingIndex;
        r1 = s.powerRing[(ri + 3) & 3], r2 = s.powerRing[(ri + 2) & 3], r3 = s.powerRing[(ri + 1) & 3], r4 = s.powerRing[ri];
        decim1 = _mm_loadu_ps (s.powerDecimHist);
        decim2 = _mm_loadu_ps (s.powerDecimHist + 4);
        decim3 = _mm_loadu_ps (s.powerDecimHist + 8);
        powerOut = s.powerOut, aw1 = s.powerAW1, aw2 = s.powerAW2, bw1 = s.powerBW1, bw2 = s.powerBW2;
        nfb = s.nfb, resPrevIn = s.resPrevIn, res = s.res;
    }

    // Back into the block's fields, in the layout the per-sample form leaves them in, after `frames`.
    void finish (int frames) noexcept
    {
        for (int p = 0; p < 4; ++p)
        {
            s.preDrive[p] = lastDrive[p];
            s.preClipHist[p][0] = s.preClipHist[p][1] = clipOld[p][2];
            s.preClipHist[p][2] = clipOld[p][1];
            s.preClipHist[p][3] = clipOld[p][0];
        }
        for (int k = 0; k < 3; ++k)
            s.preHist[2 - k] = stOld[k];
        const int ri = (s.powerRingIndex + frames) & 3;
        s.powerRingIndex = ri;
        s.powerRing[(ri + 3) & 3] = r1, s.powerRing[(ri + 2) & 3] = r2, s.powerRing[(ri + 1) & 3] = r3;
        s.powerRing[ri] = r4;
        _mm_storeu_ps (s.powerDecimHist, decim1);
        _mm_storeu_ps (s.powerDecimHist + 4, decim2);
        _mm_storeu_ps (s.powerDecimHist + 8, decim3);
        s.powerOut = powerOut, s.powerAW1 = aw1, s.powerAW2 = aw2, s.powerBW1 = bw1, s.powerBW2 = bw2;
        s.nfb = nfb, s.resPrevIn = resPrevIn, s.res = res;
    }

    // Steps 1 to 6; the two gains of this sample go to `gain0` and `gain1`.
    // Steps 2 to 6 over a stretch (step 1, the input guard, runs before on the caller's buffer),
    // skewed like the back end: in step j the k-th filter works on sample j - k.
    [[gnu::always_inline]] void front (const float* x, bool gliding, double* out, float* gain0, float* gain1,
                                       int n) noexcept
    {
        alignas (16) float mA[kStretch + 1], hA[kStretch + 2];
        alignas (16) double e1A[kStretch + 2], stA[kStretch];
        mA[0] = s.hpfX1;
        hA[0] = s.preEq1X2, hA[1] = s.hpfY1;
        e1A[0] = s.preEq1Y2, e1A[1] = s.preEq1Y1;
        float gainCurrent = s.gainCurrent, pxGainCurrent = s.pxGainCurrent, hpfY1 = s.hpfY1;
        double briteLp = s.briteLp, eq1Y1 = s.preEq1Y1, eq1Y2 = s.preEq1Y2, eq2Y1 = s.preEq2Y1, eq2Y2 = s.preEq2Y2;
        struct
        {
            double toneX1, toneX2, toneY1, toneY2, toneFirst1Y1, toneFirst2Y1;
        } tone {s.toneX1, s.toneX2, s.toneY1, s.toneY2, s.toneFirst1Y1, s.toneFirst2Y1};
        const bool toneHere = c.tonePosition == 0;
        const int steps = n + (toneHere ? 4 : 3);
        const double bc = c.briteCapCoef;
        const AmpBiquad& q1 = c.preEq1;
        const AmpBiquad& q2 = c.preEq2;
        const auto active = [n] (int i) { return static_cast<unsigned> (i) < static_cast<unsigned> (n); };
        for (int j = 0; j < steps; ++j)
        {
            if (active (j))
            {
                // 2. Only the two gains glide.
                if (gliding)
                {
                    gainCurrent = glide (c.gainTarget, gainCurrent, c.smoothing);
                    pxGainCurrent = glide (c.pxGainTarget, pxGainCurrent, c.smoothing);
                }
                gain0[j] = gainCurrent;
                gain1[j] = pxGainCurrent;
                // 3. Bright cap: the part above the low-pass passes whole, the part below it with the gain.
                briteLp = clampD (antiDenormalD ((1.0 - bc) * x[j] + bc * briteLp));
                mA[j + 1] = clampF (static_cast<float> (0.5 * (x[j] - briteLp * (1.0 - gainCurrent))));
            }
            // 4. High-pass and two peaking filters in cascade.
            if (int i = j - 1; active (i))
            {
                hpfY1 = clampF (antiDenormal (c.hpf.b0 * mA[i + 1] + c.hpf.b1 * mA[i] + c.hpf.a1 * hpfY1));
                hA[i + 2] = hpfY1;
            }
            if (int i = j - 2; active (i))
            {
                const double e1 = clampD (antiDenormalD (biquadSum (q1, hA + i, eq1Y1, eq1Y2)));
                eq1Y2 = eq1Y1, eq1Y1 = e1;
                e1A[i + 2] = e1;
            }
            if (int i = j - 3; active (i))
            {
                const double e2 = clampD (antiDenormalD (biquadSum (q2, e1A + i, eq2Y1, eq2Y2)));
                eq2Y2 = eq2Y1, eq2Y1 = e2;
                // 5.
                const double st = clampD (2.0 * e2);
                if (toneHere)
                    stA[i] = st;
                else
                    out[i] = st;
            }
            // 6.
            if (int i = j - 4; toneHere && active (i))
                out[i] = runToneStack (c, tone, stA[i]);
        }
        s.gainCurrent = gainCurrent, s.pxGainCurrent = pxGainCurrent;
        s.briteLp = briteLp;
        s.hpfX1 = mA[n], s.hpfY1 = hpfY1, s.preEq1X2 = hA[n];
        s.preEq1Y1 = eq1Y1, s.preEq1Y2 = eq1Y2, s.preEq2Y1 = eq2Y1, s.preEq2Y2 = eq2Y2;
        s.toneX1 = tone.toneX1, s.toneX2 = tone.toneX2, s.toneY1 = tone.toneY1, s.toneY2 = tone.toneY2;
        s.toneFirst1Y1 = tone.toneFirst1Y1, s.toneFirst2Y1 = tone.toneFirst2Y1;
    }

    // Step 7 up to the gain after the clipper. Nothing in it feeds back, so it runs four samples at
    // a time, one sample to a lane; each lane does the per-sample form's operations in its order.
    [[gnu::always_inline]] void preampClip (const double* st, const float* gain0, const float* gain1, float* zOut, int n) noexcept
    {
        alignas (16) double hist[kStretch + 4]; // hist[3 + i] is sample i's input
        alignas (16) float clips[4][kStretch + 4]; // [phase][3 + i]
        const int padded = (n + 3) & ~3;
        for (int k = 0; k < 3; ++k)
        {
            hist[k] = stOld[k];
            for (int p = 0; p < 4; ++p)
                clips[p][k] = clipOld[p][k];
        }
        for (int i = 0; i < n; ++i)
            hist[3 + i] = st[i];
        for (int i = n; i < padded; ++i)
            hist[3 + i] = 0.0;
        const __m128d one = _mm_set1_pd (1.0), minusOne = _mm_set1_pd (-1.0);
        for (int i = 0; i < padded; i += 4)
        {
            const __m128 gd = _mm_mul_ps (_mm_loadu_ps (gain0 + i), _mm_set1_ps (drive));
            for (int p = 0; p < 4; ++p)
            {
                const auto interpolate = [&] (int j)
                {
                    const __m128d sum = _mm_add_pd (
                        _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (kPreUpFir[p]), _mm_loadu_pd (hist + 3 + j)),
                                                _mm_mul_pd (_mm_set1_pd (kPreUpFir[4 + p]), _mm_loadu_pd (hist + 2 + j))),
                                    _mm_mul_pd (_mm_set1_pd (kPreUpFir[8 + p]), _mm_loadu_pd (hist + 1 + j))),
                        _mm_mul_pd (_mm_set1_pd (kPreUpFir[12 + p]), _mm_loadu_pd (hist + j)));
                    return _mm_cvtpd_ps (_mm_min_pd (one, _mm_max_pd (minusOne, sum)));
                };
                const __m128 up = _mm_movelh_ps (interpolate (i), interpolate (i + 2));
                const __m128 d = antiDenormal4 (clampUnit4 (_mm_mul_ps (up, gd)));
                const __m128 absD = _mm_andnot_ps (_mm_set1_ps (-0.0f), d);
                _mm_storeu_ps (&clips[p][3 + i],
                               clampUnit4 (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (2.0f), d), _mm_mul_ps (d, absD))));
                if (i + 4 >= n)
                    lastDrive[p] = lane (d, n - 1 - i);
            }
        }
        for (int i = 0; i < padded; i += 4)
        {
            __m128 z = _mm_setzero_ps();
            for (int a = 0; a < 4; ++a)
                for (int p = 0; p < 4; ++p)
                    z = _mm_add_ps (z, _mm_mul_ps (_mm_set1_ps (kPreUpFir[4 * a + 3 - p] * 0.25f),
                                                   _mm_loadu_ps (&clips[p][3 + i - a])));
            z = clampUnit4 (_mm_mul_ps (clampUnit4 (antiDenormal4 (clampUnit4 (z))), _mm_loadu_ps (gain1 + i)));
            _mm_storeu_ps (zOut + i, z);
        }
        for (int k = 0; k < 3; ++k)
        {
            stOld[k] = hist[n + k];
            for (int p = 0; p < 4; ++p)
                clipOld[p][k] = clips[p][n + k];
        }
    }

    // Steps 8 and 9.
    [[gnu::always_inline]] float preampTail (float z) noexcept
    {
        if (c.tonePosition == 1)
            z = static_cast<float> (runToneStack (c, s, z));
        if (c.skipPreHpf == 0)
            z = runFirstOrder (c.preHpf, s.preHpfX1, s.preHpfY1, z);
        return z;
    }

    // Step 10: the power stage at four times the rate. Without feedback the four phases'
    // saturations are independent and go through the exponential two at a time; with feedback each
    // phase waits for the one before.
    [[gnu::always_inline]] float power (float z) noexcept
    {
        const __m128 ep = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (powerUp[0], _mm_set1_ps (z)),
                                                              _mm_mul_ps (powerUp[1], _mm_set1_ps (r1))),
                                                  _mm_mul_ps (powerUp[2], _mm_set1_ps (r2))),
                                      _mm_mul_ps (powerUp[3], _mm_set1_ps (r3)));
        r4 = r3, r3 = r2, r2 = r1, r1 = z;
        const __m128 u = _mm_mul_ps (_mm_set1_ps (inLevel), _mm_mul_ps (_mm_set1_ps (6.0f), ep));
        alignas (16) float o[4];
        if constexpr (kFeedback)
        {
            alignas (16) float uu[4];
            _mm_store_ps (uu, u);
            // The loop runs in double from one phase's curve to the next phase's, and what the
            // next phase subtracts is split in two: the part from the filters' states, known a
            // phase early, and the curve's own share, which the exponential hands over ready
            // scaled. Only a clamped output takes the long way.
            const double feed = kResonance ? resFbOut : fbOut;
            double fromStates = feed * static_cast<double> (powerOut), fromCurve = 0.0;
            for (int p = 0; p < 4; ++p)
            {
                const float carried = fbNfb * nfb;
                double v;
                if constexpr (kResonance)
                {
                    const float resRest = resFbNfb * nfb - resHalf * resPrevIn + c.resonanceCoef * res;
                    v = (static_cast<double> (uu[p] - resRest) - fromStates) - fromCurve;
                    const float f = fbOut * powerOut + carried;
                    res = resHalf * f - resHalf * resPrevIn + c.resonanceCoef * res;
                    resPrevIn = f;
                }
                else
                    v = (static_cast<double> (uu[p] - carried) - fromStates) - fromCurve;
                nfb = c.nfbLowpassCoef * nfb + nfbOut * powerOut;
                // The curve, and the curve through both filters' input gain and the feedback.
                const __m128d sat = saturateWithGain<kClassB> (v, feed * gainAB);
                const double curve = _mm_cvtsd_f64 (sat);
                const double rest = powerFiltersRest();
                double out = gainAB * curve + rest;
                fromStates = feed * rest;
                fromCurve = _mm_cvtsd_f64 (_mm_unpackhi_pd (sat, sat));
                if (out < -1.0 || out > 1.0) [[unlikely]]
                {
                    out = clampD (out);
                    fromStates = feed * out;
                    fromCurve = 0.0;
                }
                powerFiltersStep (static_cast<float> (curve));
                powerOut = static_cast<float> (out);
                o[3 - p] = powerOut;
            }
        }
        else
        {
            alignas (16) float sat[4];
            _mm_store_ps (sat, saturate4<kClassB> (u));
            for (int p = 0; p < 4; ++p)
            {
                const float fa = runPowerFilter (c.powerFilterA, aw1, aw2, sat[p]);
                powerOut = clampF (runPowerFilter (c.powerFilterB, bw1, bw2, fa));
                o[3 - p] = powerOut;
            }
        }
        // Decimation over this sample's four outputs (newest first) and the three samples before.
        const __m128 newest = _mm_load_ps (o);
        const auto reversed = [] (__m128 v) { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); };
        alignas (16) float pairs[8];
        _mm_store_ps (pairs, _mm_mul_ps (powerDownLo, _mm_add_ps (newest, reversed (decim3))));
        _mm_store_ps (pairs + 4, _mm_mul_ps (powerDownHi, _mm_add_ps (decim1, reversed (decim2))));
        float q = 0.0f;
        for (int t = 0; t < 8; ++t)
            q += pairs[t];
        decim3 = decim2;
        decim2 = decim1;
        decim1 = newest;
        return q * 0.5f;
    }

    // The power stage over a stretch, in a function of its own on a copy of the runner: the
    // feedback loop is the longest path of the block, and its registers are then its own, whatever
    // the other stages need.
    [[gnu::noinline]] void powerStretch (const float* z, float* q, int n) noexcept
    {
        AmpRunner run = *this;
        for (int i = 0; i < n; ++i)
            q[i] = run.power (z[i]);
        r1 = run.r1, r2 = run.r2, r3 = run.r3, r4 = run.r4;
        decim1 = run.decim1, decim2 = run.decim2, decim3 = run.decim3;
        powerOut = run.powerOut, aw1 = run.aw1, aw2 = run.aw2, bw1 = run.bw1, bw2 = run.bw2;
        nfb = run.nfb, resPrevIn = run.resPrevIn, res = run.res;
    }

    // What the two power filters' output holds besides gainAB times their input.
    [[gnu::always_inline]] float powerFiltersRest() const noexcept
    {
        const float restA = fa.b0 * (fa.q2 * aw2 - fa.b1 * aw1) + fa.b1 * aw1 + fa.b2 * aw2;
        const float restB = fb.b0 * (fb.q2 * bw2 - fb.b1 * bw1) + fb.b1 * bw1 + fb.b2 * bw2;
        return fb.b0 * restA + restB;
    }

    [[gnu::always_inline]] void powerFiltersStep (float x) noexcept
    {
        const float dA = fa.q2 * aw2 - fa.b1 * aw1;
        const float ya = fa.b0 * x + (fa.b0 * dA + fa.b1 * aw1 + fa.b2 * aw2);
        const float dB = fb.q2 * bw2 - fb.b1 * bw1;
        aw2 = aw1, aw1 = x + dA;
        bw2 = bw1, bw1 = ya + dB;
    }

    // Steps 11 to 15 over a stretch. The six filters run skewed: in step j the k-th filter works on
    // sample j - k, so the work of one step is independent and the longest chain a step waits on
    // is one filter's own recursion, not the cascade's. Each filter's inputs and their history come
    // from the stage before through arrays; its own outputs stay in registers.
    [[gnu::always_inline]] void back (const float* q, float* out, int n) noexcept
    {
        alignas (16) float rA[kStretch + 2], y1A[kStretch + 2], y2A[kStretch + 2], y3A[kStretch];
        alignas (16) double ylA[kStretch + 2];
        rA[0] = s.postLowX2, rA[1] = s.postLowX1;
        ylA[0] = s.postLowY2, ylA[1] = s.postLowY1;
        y1A[0] = s.postEq1Y2, y1A[1] = s.postEq1Y1;
        y2A[0] = s.postEq2Y2, y2A[1] = s.postEq2Y1;
        float shelfX1 = s.pxShelfX1, shelfY1 = s.pxShelfY1;
        double lowY1 = s.postLowY1, lowY2 = s.postLowY2;
        float eq1Y1 = s.postEq1Y1, eq1Y2 = s.postEq1Y2, eq2Y1 = s.postEq2Y1, eq2Y2 = s.postEq2Y2;
        float eq3Y1 = s.postEq3Y1, eq3Y2 = s.postEq3Y2, presX1 = s.presX1, presY1 = s.presY1;
        const AmpBiquad& pl = c.postLowEq;
        const AmpBiquad& p1 = c.postEq1;
        const AmpBiquad& p2 = c.postEq2;
        const AmpBiquad& p3 = c.postEq3;
        const auto active = [n] (int i) { return static_cast<unsigned> (i) < static_cast<unsigned> (n); };
        for (int j = 0; j < n + 5; ++j)
        {
            // 11., 12. Shelving and output level.
            if (active (j))
            {
                const float y = runFirstOrder (c.pxShelf, shelfX1, shelfY1, q[j]);
                rA[j + 2] = clampF (0.25f * (c.pxOutputLevel * 2.0f * y * c.outputGain * c.trimGain));
            }
            // 13. Post equalisers in cascade.
            if (int i = j - 1; active (i))
            {
                const double yl = clampD (antiDenormalD (biquadSum (pl, rA + i, lowY1, lowY2)));
                lowY2 = lowY1, lowY1 = yl;
                ylA[i + 2] = yl;
            }
            if (int i = j - 2; active (i))
            {
                const float y1 = clampF (static_cast<float> (antiDenormalD (biquadSum (p1, ylA + i, eq1Y1, eq1Y2))));
                eq1Y2 = eq1Y1, eq1Y1 = y1;
                y1A[i + 2] = y1;
            }
            if (int i = j - 3; active (i))
            {
                const float y2 = clampF (antiDenormal (biquadSum (p2, y1A + i, eq2Y1, eq2Y2)));
                eq2Y2 = eq2Y1, eq2Y1 = y2;
                y2A[i + 2] = y2;
            }
            if (int i = j - 4; active (i))
            {
                const float y3 = clampF (antiDenormal (biquadSum (p3, y2A + i, eq3Y1, eq3Y2)));
                eq3Y2 = eq3Y1, eq3Y1 = y3;
                y3A[i] = y3;
            }
            // 14., 15. Presence.
            if (int i = j - 5; active (i))
            {
                const float y3 = y3A[i];
                const float pr = runFirstOrder (c.presenceShelf, presX1, presY1, y3);
                out[i] = clampF (4.0f * (y3 + c.presenceAmount * clampF (pr - y3)));
            }
        }
        s.pxShelfX1 = shelfX1, s.pxShelfY1 = shelfY1;
        s.postLowX2 = rA[n], s.postLowX1 = rA[n + 1];
        s.postLowY1 = lowY1, s.postLowY2 = lowY2;
        s.postEq1Y1 = eq1Y1, s.postEq1Y2 = eq1Y2, s.postEq2Y1 = eq2Y1, s.postEq2Y2 = eq2Y2;
        s.postEq3Y1 = eq3Y1, s.postEq3Y2 = eq3Y2, s.presX1 = presX1, s.presY1 = presY1;
    }

private:
    const AmpCoefficients& c;
    AmpState& s;
    const float drive = preDriveScale (c.gainShift);
    const float inLevel = c.pxInputLevel * 2.0f;
    // The feedback low-pass and its correction folded into products of powerOut and of the
    // low-pass state: nfb' = coef nfb + nfbOut powerOut, f = fbOut powerOut + fbNfb nfb.
    static constexpr double kFbTap = 0.065113f, kFbMix = 0.82664f;
    const float nfbOut = static_cast<float> (kFbTap * (1.0 - c.nfbLowpassCoef));
    const float fbOut = static_cast<float> (kFbTap * (1.0 - kFbMix) + kFbMix * kFbTap * (1.0 - c.nfbLowpassCoef));
    const float fbNfb = static_cast<float> (kFbMix * c.nfbLowpassCoef);
    const float resHalf = static_cast<float> (0.5 * (static_cast<double> (c.resonanceCoef) + 1.0));
    const float resFbOut = static_cast<float> (0.5 * (static_cast<double> (c.resonanceCoef) + 1.0) *
                                               (kFbTap * (1.0 - kFbMix) + kFbMix * kFbTap * (1.0 - c.nfbLowpassCoef)));
    const float resFbNfb = static_cast<float> (0.5 * (static_cast<double> (c.resonanceCoef) + 1.0) * kFbMix *
                                               c.nfbLowpassCoef);
    // The two power filters in one: what waits for the input is one product and a sum, the rest
    // is worked out from the states.
    const AmpPowerFilter& fa = c.powerFilterA;
    const AmpPowerFilter& fb = c.powerFilterB;
    const double gainAB = static_cast<double> (fa.b0) * fb.b0;
    const __m128 powerDownLo = _mm_loadu_ps (kPowerFirHalf), powerDownHi = _mm_loadu_ps (kPowerFirHalf + 4);
    __m128 powerUp[4];
    double stOld[3];
    float clipOld[4][3], lastDrive[4];
    float r1, r2, r3, r4;
    __m128 decim1, decim2, decim3;
    float powerOut, aw1, aw2, bw1, bw2, nfb, resPrevIn, res;
};

template <bool kFeedback, bool kResonance, bool kClassB>
void runBlock (const AmpCoefficients& coefficients, AmpState& state, float* input, float* output, int frames) noexcept
{
    // Copies the block's stores cannot reach: the buffers are plain floats, so a store to one could
    // change any float the compiler cannot see is separate, and the recursions would go through
    // memory and reload their coefficients every sample.
    const AmpCoefficients c = coefficients;
    AmpState s = state;
    // A glide that sits on its fixed point stays there: skip it for the block.
    const bool gliding = glide (c.gainTarget, s.gainCurrent, c.smoothing) != s.gainCurrent ||
                         glide (c.pxGainTarget, s.pxGainCurrent, c.smoothing) != s.pxGainCurrent;
    AmpRunner<kFeedback, kResonance, kClassB> run (c, s);
    // Stage by stage over stretches of samples: each loop carries only its own recursions, so
    // consecutive samples overlap instead of waiting for the whole chain of the one before. With
    // feedback the power stage's own loop is the longest path by far.
    for (int at = 0; at < frames; at += kStretch)
    {
        const int n = std::min (kStretch, frames - at);
        alignas (16) double front[kStretch];
        alignas (16) float x[kStretch], gain0[kStretch], gain1[kStretch], z[kStretch], q[kStretch], y[kStretch];
        for (int i = 0; i < n; ++i)
            x[i] = flushInputSample (input[at + i]);
        run.front (x, gliding, front, gain0, gain1, n);
        for (int i = n; i < ((n + 3) & ~3); ++i)
            gain0[i] = gain1[i] = 0.0f;
        run.preampClip (front, gain0, gain1, z, n);
        for (int i = 0; i < n; ++i)
            z[i] = run.preampTail (z[i]);
        run.powerStretch (z, q, n);
        run.back (q, y, n);
        std::memcpy (output + at, y, sizeof (float) * static_cast<size_t> (n));
    }
    run.finish (frames);
    state = s;
}
} // namespace

void CNQFXAmpVst::processBlock (float** in, float** out, VstInt32 frames) noexcept
{
    if (frames <= 0 || in == nullptr || out == nullptr || in[0] == nullptr || out[0] == nullptr)
        return;
    AmpDenormalScope denormals;

    UnitMemory& live = *liveState<UnitMemory>();
    honourResets (live.coefficients, live.state);
    const AmpCoefficients& c = live.coefficients;
    AmpState s = live.state; // a local copy keeps the state out of the buffers' aliasing
    const bool classB = c.powerClass != 0;
    if (c.powerFeedback == 0)
        (classB ? runBlock<false, false, true> : runBlock<false, false, false>) (c, s, in[0], out[0], frames);
    else if (c.powerResonance == 0)
        (classB ? runBlock<true, false, true> : runBlock<true, false, false>) (c, s, in[0], out[0], frames);
    else
        (classB ? runBlock<true, true, true> : runBlock<true, true, false>) (c, s, in[0], out[0], frames);
    live.state = s;
}
