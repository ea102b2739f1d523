#include "effects/amp/CNQFXAmpVst.h"

#include <cmath>
#include <cstdlib>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

// The block routine of CNQFXAmpVst: per sample, bright cap, high-pass and two peaking filters,
// tone stack, preamp clipper at four times the rate, power stage at four times the rate,
// shelving, output level, four post equalisers and presence.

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

inline float guardF (float v) noexcept
{
    return v < 0.0f ? (v - kGuard) + kGuard : (v + kGuard) - kGuard;
}

inline double guardD (double v) noexcept
{
    constexpr double g = static_cast<double> (kGuard);
    return v < 0.0 ? (v - g) + g : (v + g) - g;
}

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
#if defined(__SSE__)
        saved = _mm_getcsr();
        _mm_setcsr (saved | 0x8040u);
#endif
    }
    ~AmpDenormalScope() noexcept
    {
#if defined(__SSE__)
        _mm_setcsr (saved);
#endif
    }
    AmpDenormalScope (const AmpDenormalScope&) = delete;
    AmpDenormalScope& operator= (const AmpDenormalScope&) = delete;

private:
    unsigned int saved = 0;
};

// Tone stack of an input t: the band-pass and the two first-order sections see the same input.
inline double runToneStack (const AmpCoefficients& c, AmpState& s, double t) noexcept
{
    const AmpBiquad& q = c.toneStack;
    double a = q.b0 * t + q.b1 * s.toneX1 + q.b2 * s.toneX2 + q.a1 * s.toneY1 + q.a2 * s.toneY2;
    a = clampD (guardD (a));
    double f1 = c.toneFirst1.b0 * t + c.toneFirst1.b1 * s.toneX1 + c.toneFirst1.a1 * s.toneFirst1Y1;
    f1 = clampD (guardD (f1));
    double f2 = c.toneFirst2.b0 * t + c.toneFirst2.b1 * s.toneX1 + c.toneFirst2.a1 * s.toneFirst2Y1;
    f2 = clampD (guardD (f2));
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
    const float y = clampF (guardF (c.b0 * x + c.b1 * x1 + c.a1 * y1));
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

inline float saturate (int32_t powerClass, float u) noexcept
{
    const double x = u;
    if (powerClass == 0)
    {
        if (x >= 0.0)
            return static_cast<float> (0.755 * (1.0 - std::exp (-6.0 * x)));
        return static_cast<float> (-0.765 * (1.0 - std::exp (6.0 * x)));
    }
    if (x >= 0.0)
        return static_cast<float> (0.8 * (1.0 - std::exp (-4.5 * (x + x * x))));
    return static_cast<float> (-0.8325 * (1.0 - std::exp (5.0 * (x - x * x))));
}

float preDriveScale (int32_t gainShift) noexcept
{
    // The clamp that follows makes any larger drive equivalent; the cap keeps the factor finite.
    const int doublings = gainShift < 0 ? 0 : (gainShift > 60 ? 61 : gainShift + 1);
    return std::ldexp (16.0f, doublings);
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
    const float k = c.smoothing;
    const float drive = preDriveScale (c.gainShift);
    float* const input = in[0];
    float* const output = out[0];

    for (VstInt32 i = 0; i < frames; ++i)
    {
        // 1. Input guard.
        const float x = flushInputSample (input[i]);

        // 2. Only the two gains glide.
        s.gainCurrent = guardF ((1.0f - k) * c.gainTarget + k * s.gainCurrent);
        s.pxGainCurrent = guardF ((1.0f - k) * c.pxGainTarget + k * s.pxGainCurrent);

        // 3. Bright cap: the part above the low-pass passes whole, the part below it with the gain.
        const double bc = c.briteCapCoef;
        s.briteLp = clampD (guardD ((1.0 - bc) * x + bc * s.briteLp));
        const float m = clampF (static_cast<float> (0.5 * (x - s.briteLp * (1.0 - s.gainCurrent))));

        // 4. High-pass and two peaking filters in cascade.
        const float h = clampF (guardF (c.hpf.b0 * m + c.hpf.b1 * s.hpfX1 + c.hpf.a1 * s.hpfY1));
        s.hpfX1 = m;
        const float e1x1 = s.hpfY1;
        s.hpfY1 = h;
        const AmpBiquad& q1 = c.preEq1;
        const double e1 =
            clampD (guardD (q1.b0 * h + q1.b1 * e1x1 + q1.b2 * s.preEq1X2 + q1.a1 * s.preEq1Y1 + q1.a2 * s.preEq1Y2));
        s.preEq1X2 = e1x1;
        const AmpBiquad& q2 = c.preEq2;
        const double e2 = clampD (
            guardD (q2.b0 * e1 + q2.b1 * s.preEq1Y1 + q2.b2 * s.preEq1Y2 + q2.a1 * s.preEq2Y1 + q2.a2 * s.preEq2Y2));
        s.preEq1Y2 = s.preEq1Y1;
        s.preEq1Y1 = e1;
        s.preEq2Y2 = s.preEq2Y1;
        s.preEq2Y1 = e2;

        // 5., 6.
        double st = clampD (2.0 * e2);
        if (c.tonePosition == 0)
            st = runToneStack (c, s, st);

        // 7. Preamp: interpolate to four phases, drive, clip, decimate.
        const float gain = s.gainCurrent * drive;
        for (int p = 0; p < 4; ++p)
        {
            const double u = kPreUpFir[p] * st + kPreUpFir[p + 4] * s.preHist[0] + kPreUpFir[p + 8] * s.preHist[1] +
                             kPreUpFir[p + 12] * s.preHist[2];
            const float d = guardF (clampF (static_cast<float> (clampD (u)) * gain));
            s.preDrive[p] = d;
            s.preClipHist[p][0] = clampF (2.0f * d - d * std::fabs (d));
        }
        s.preHist[2] = s.preHist[1];
        s.preHist[1] = s.preHist[0];
        s.preHist[0] = st;
        float z = 0.0f;
        for (int a = 0; a < 4; ++a)
            for (int p = 0; p < 4; ++p)
                z += (kPreUpFir[4 * a + 3 - p] * 0.25f) * s.preClipHist[p][a];
        for (int p = 0; p < 4; ++p)
        {
            s.preClipHist[p][3] = s.preClipHist[p][2];
            s.preClipHist[p][2] = s.preClipHist[p][1];
            s.preClipHist[p][1] = s.preClipHist[p][0];
        }
        z = clampF (clampF (guardF (clampF (z))) * s.pxGainCurrent);

        // 8., 9.
        if (c.tonePosition == 1)
            z = static_cast<float> (runToneStack (c, s, z));
        if (c.skipPreHpf == 0)
            z = runFirstOrder (c.preHpf, s.preHpfX1, s.preHpfY1, z);

        // 10. Power stage at four times the rate with feedback, resonance and saturation.
        const int ri = s.powerRingIndex;
        s.powerRing[ri] = z;
        const float r1 = s.powerRing[(ri + 3) & 3], r2 = s.powerRing[(ri + 2) & 3], r3 = s.powerRing[(ri + 1) & 3];
        s.powerRingIndex = (ri + 1) & 3;
        float o[4];
        for (int p = 0; p < 4; ++p)
        {
            const float ep = powerTap (p) * z + powerTap (p + 4) * r1 + powerTap (p + 8) * r2 + powerTap (p + 12) * r3;
            float u = c.pxInputLevel * 2.0f * (6.0f * ep);
            if (c.powerFeedback != 0)
            {
                float f = 0.065113f * s.powerOut;
                s.nfb = (s.nfb - f) * c.nfbLowpassCoef + f;
                f = f + (s.nfb - f) * 0.82664f;
                if (c.powerResonance != 0)
                {
                    s.res = (f - s.resPrevIn) * (c.resonanceCoef + 1.0f) * 0.5f + s.res * c.resonanceCoef;
                    s.resPrevIn = f;
                    f = s.res;
                }
                u -= f;
            }
            const float sat = saturate (c.powerClass, u);
            const float fa = runPowerFilter (c.powerFilterA, s.powerAW1, s.powerAW2, sat);
            const float fb = runPowerFilter (c.powerFilterB, s.powerBW1, s.powerBW2, fa);
            o[p] = clampF (fb);
            s.powerOut = o[p];
        }
        float t[16];
        t[0] = o[3], t[1] = o[2], t[2] = o[1], t[3] = o[0];
        for (int j = 0; j < 12; ++j)
            t[4 + j] = s.powerDecimHist[j];
        float q = 0.0f;
        for (int kk = 0; kk < 8; ++kk)
            q += kPowerFirHalf[kk] * (t[kk] + t[15 - kk]);
        q *= 0.5f;
        for (int j = 11; j >= 4; --j)
            s.powerDecimHist[j] = s.powerDecimHist[j - 4];
        for (int j = 0; j < 4; ++j)
            s.powerDecimHist[j] = t[j];

        // 11., 12. Shelving and output level.
        const float y = runFirstOrder (c.pxShelf, s.pxShelfX1, s.pxShelfY1, q);
        const float r = clampF (0.25f * (c.pxOutputLevel * 2.0f * y * c.outputGain * c.trimGain));

        // 13. Post equalisers in cascade.
        const AmpBiquad& pl = c.postLowEq;
        const double yl = clampD (
            guardD (pl.b0 * r + pl.b1 * s.postLowX1 + pl.b2 * s.postLowX2 + pl.a1 * s.postLowY1 + pl.a2 * s.postLowY2));
        s.postLowX2 = s.postLowX1;
        s.postLowX1 = r;
        const AmpBiquad& p1 = c.postEq1;
        const float y1 = clampF (static_cast<float> (guardD (p1.b0 * yl + p1.b1 * s.postLowY1 + p1.b2 * s.postLowY2 +
                                                             p1.a1 * s.postEq1Y1 + p1.a2 * s.postEq1Y2)));
        s.postLowY2 = s.postLowY1;
        s.postLowY1 = yl;
        const AmpBiquad& p2 = c.postEq2;
        const float y2 = clampF (guardF (p2.b0 * y1 + p2.b1 * s.postEq1Y1 + p2.b2 * s.postEq1Y2 + p2.a1 * s.postEq2Y1 +
                                         p2.a2 * s.postEq2Y2));
        s.postEq1Y2 = s.postEq1Y1;
        s.postEq1Y1 = y1;
        const AmpBiquad& p3 = c.postEq3;
        const float y3 = clampF (guardF (p3.b0 * y2 + p3.b1 * s.postEq2Y1 + p3.b2 * s.postEq2Y2 + p3.a1 * s.postEq3Y1 +
                                         p3.a2 * s.postEq3Y2));
        s.postEq2Y2 = s.postEq2Y1;
        s.postEq2Y1 = y2;
        s.postEq3Y2 = s.postEq3Y1;
        s.postEq3Y1 = y3;

        // 14., 15. Presence.
        const float pr = runFirstOrder (c.presenceShelf, s.presX1, s.presY1, y3);
        output[i] = clampF (4.0f * (y3 + c.presenceAmount * clampF (pr - y3)));
    }
    live.state = s;
}
