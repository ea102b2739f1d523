/*
 * Turns frequency, gain and Q into coefficients for first- and second-order sections, with a few
 * control curves and a magnitude check beside them. The designs ending in At take fs first and
 * compute in double; their float overloads run the same design and round the result once. The
 * other designs work in float, take a linear gain or a precomputed tangent, and have fs last where
 * they need it. Feedback terms are stored to be added, so signs are opposite to textbook
 * denominators. Frequencies are expected between 0 and fs/2.
 */
#include "effects/framework/FilterDesign.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
constexpr double kTwoPi = 6.283185307179586;
constexpr float kTwoPiF = 6.2831855f;
constexpr float kPiF = 3.1415927f;

struct Angles
{
    double w, s, c;
};

Angles anglesFor (double fs, float fc) noexcept
{
    const double w = kTwoPi * fc / fs;
    return { w, std::sin (w), std::cos (w) };
}

// (S − 1)/C; where C vanishes (fc = fs/4) the quotient's limit (tan(w/2) − 1)/(tan(w/2) + 1) is 0.
double shelfM (const Angles& a) noexcept
{
    // At fc = fs/4 the computed cosine is about 6e-17 rather than zero, hence a threshold. For 0 <
    // fc < fs/2 the result lies between -1 and 1, so a pole at -m is stable.
    if (std::abs (a.c) < 1e-12)
        return 0.0;
    return (a.s - 1.0) / a.c;
}

void store (FilterCoefficientsDouble& out, double b0, double b1, double b2, double a1, double a2) noexcept
{
    out = { b0, b1, b2, a1, a2 };
}

FilterCoefficients rounded (const FilterCoefficientsDouble& d) noexcept
{
    return { static_cast<float> (d.b0), static_cast<float> (d.b1), static_cast<float> (d.b2), static_cast<float> (d.a1),
             static_cast<float> (d.a2) };
}
} // namespace

void designOnePoleLowPassAt (double fs, float fc, FilterCoefficientsDouble& out) noexcept
{
    const double p = std::exp (-kTwoPi * fc / fs);
    // b0 = 1 - p makes the gain at DC exactly (1 - p) / (1 - p) = 1. At 48 kHz and 1 kHz, p is
    // about 0.877 and b0 about 0.123.
    store (out, 1.0 - p, 0.0, 0.0, p, 0.0);
}

void designOnePoleHighPassAt (double fs, float fc, FilterCoefficientsDouble& out) noexcept
{
    const double p = std::exp (-kTwoPi * fc / fs);
    const double b0 = (1.0 + p) / 2.0;
    // The opposite b0 and b1 cancel DC, and the scale (1 + p) / 2 gives unity gain at fs/2.
    store (out, b0, -b0, 0.0, p, 0.0);
}

void designResonantBandPassAt (double fs, float fc, float q, FilterCoefficientsDouble& out) noexcept
{
    const Angles a = anglesFor (fs, fc);
    const double d = 2.0 * q + a.s;
    const double a1 = 4.0 * q * a.c / d;
    const double a2 = -(2.0 * q - a.s) / d;
    // Equals sin(w) / d. With q = 1 at fs/4, d = 3, a1 = 0, a2 = -1/3 and b0 = 1/3. The only zero
    // is at DC, so the response does not fall to zero at fs/2.
    const double b0 = (1.0 + a2) / 2.0;
    store (out, b0, -b0, 0.0, a1, a2);
}

void designPeakingEqAt (double fs, float fc, float gainDb, float q, FilterCoefficientsDouble& out) noexcept
{
    if (gainDb == 0.0f)
    {
        store (out, 1.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    const Angles a = anglesFor (fs, fc);
    const double g = std::pow (10.0, gainDb / 20.0);
    const double k = g - 1.0;
    // Scaling Q by the gain for cuts makes a cut the exact inverse of the boost by the same number
    // of dB.
    const double qq = gainDb < 0.0f ? q * g : static_cast<double> (q);
    const double d = 2.0 * qq + a.s;
    const double a1 = 4.0 * qq * a.c / d;
    const double a2 = -(2.0 * qq - a.s) / d;
    const double h = k * (1.0 + a2) / 2.0;
    // The numerator is the denominator plus h * (1 - z^-2), which vanishes at DC and fs/2. The
    // gain is therefore 1 at both ends and g at fc.
    store (out, 1.0 + h, -a1, -h - a2, a1, a2);
}

void designFirstOrderHighShelfAt (double fs, float fc, float gainDb, FilterCoefficientsDouble& out) noexcept
{
    const Angles a = anglesFor (fs, fc);
    const double m = shelfM (a);
    // A is at most 1 for either sign of gainDb, so boost and cut share t and u and come out as
    // exact inverses.
    const double A = std::pow (10.0, -std::abs (static_cast<double> (gainDb)) / 20.0);
    const double G = std::pow (10.0, gainDb / 20.0);
    const double t = (1.0 + m) - (m - 1.0) * A;
    const double u = (1.0 + m) + (m - 1.0) * A;
    if (gainDb > 0.0f)
    {
        // For +6.02 dB at fs/4, m = 0, A = 0.5, t = 1.5 and u = 0.5, giving b0 = 1.333 and a1 =
        // -0.333: gain 1 at DC, 2 at fs/2.
        const double h = 2.0 * A / t;
        store (out, h * G, m * h * G, 0.0, -u / t, 0.0);
    }
    else
    {
        const double h = t / (2.0 * A);
        store (out, h * G, (u / t) * h * G, 0.0, -m, 0.0);
    }
}

void designFirstOrderShelfAt (double fs, float fc, float gainDb, FilterCoefficientsDouble& out) noexcept
{
    const Angles a = anglesFor (fs, fc);
    const double m = shelfM (a);
    const double A = std::pow (10.0, -std::abs (static_cast<double> (gainDb)) / 20.0);
    const double r = (1.0 + m) * A;
    const double t = (1.0 - m) + r;
    // This is a high shelf too, with unity gain at DC. It differs from designFirstOrderHighShelfAt
    // in what fc fixes: here a boost keeps its pole at -m and a cut its zero, there it is the
    // reverse.
    if (gainDb <= 0.0f)
    {
        const double h = 2.0 * A / t;
        store (out, h, h * m, 0.0, -(m + r - 1.0) / t, 0.0);
    }
    else
    {
        const double h = t / (2.0 * A);
        store (out, h, (r - 1.0 + m) * h / t, 0.0, -m, 0.0);
    }
}

void designFirstOrderLowShelfAt (double fs, float fc, float gainDb, FilterCoefficientsDouble& out) noexcept
{
    const Angles a = anglesFor (fs, fc);
    const double m = shelfM (a);
    const double A = std::pow (10.0, -std::abs (static_cast<double> (gainDb)) / 20.0);
    // A scales the (1 - m) part here, which puts the gain at DC and leaves fs/2 at 1. For +6.02 dB
    // at fs/4, b0 = 1.5, b1 = 0.5, a1 = 0: gain 2 at DC, 1 at fs/2.
    const double v = (1.0 - m) * A;
    const double t = (1.0 + m) + v;
    if (gainDb <= 0.0f)
    {
        const double h = 2.0 * A / t;
        store (out, h, h * m, 0.0, -((1.0 + m) - v) / t, 0.0);
    }
    else
    {
        const double h = t / (2.0 * A);
        store (out, h, h * ((1.0 + m) - v) / t, 0.0, -m, 0.0);
    }
}

void designOnePoleLowPassAt (double fs, float fc, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designOnePoleLowPassAt (fs, fc, d);
    // Rounding comes last because 1 - p is tiny for low fc; subtracting in float would lose digits
    // of b0.
    out = rounded (d);
}

void designOnePoleHighPassAt (double fs, float fc, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designOnePoleHighPassAt (fs, fc, d);
    out = rounded (d);
}

void designResonantBandPassAt (double fs, float fc, float q, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designResonantBandPassAt (fs, fc, q, d);
    out = rounded (d);
}

void designPeakingEqAt (double fs, float fc, float gainDb, float q, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designPeakingEqAt (fs, fc, gainDb, q, d);
    out = rounded (d);
}

void designFirstOrderHighShelfAt (double fs, float fc, float gainDb, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designFirstOrderHighShelfAt (fs, fc, gainDb, d);
    out = rounded (d);
}

void designFirstOrderShelfAt (double fs, float fc, float gainDb, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designFirstOrderShelfAt (fs, fc, gainDb, d);
    out = rounded (d);
}

void designFirstOrderLowShelfAt (double fs, float fc, float gainDb, FilterCoefficients& out) noexcept
{
    FilterCoefficientsDouble d;
    designFirstOrderLowShelfAt (fs, fc, gainDb, d);
    out = rounded (d);
}

float halfAngleTangent (float fc, float fs) noexcept
{
    const float w = kTwoPiF * fc / fs;
    return std::tan (w / 2.0f);
}

float halfAngleCotangent (float fc, float fs) noexcept
{
    const float w = kTwoPiF * fc / fs;
    // tan((pi - w) / 2) is 1 / tan(w / 2), the tangent of the corner mirrored about fs/4.
    return std::tan ((kPiF - w) / 2.0f);
}

void designShelfFromTan (float A, float T, std::int32_t isHigh, FilterCoefficients& out) noexcept
{
    float b0, f1, f2;
    // A is a linear gain above zero. Dividing T by A for cuts keeps a cut the inverse of the
    // matching boost.
    if (A < 1.0f)
    {
        const float g = 1.0f / (T / A + 1.0f);
        b0 = (T + 1.0f) * g;
        f1 = (1.0f - T) * g;
        f2 = (1.0f - T / A) * g;
    }
    else
    {
        const float g = 1.0f / (T + 1.0f);
        b0 = (A * T + 1.0f) * g;
        f1 = (1.0f - A * T) * g;
        f2 = (1.0f - T) * g;
    }
    out.b0 = b0;
    // The sign flips mirror the low shelf about fs/4, so a high shelf needs T from
    // halfAngleCotangent to have its corner at fc. With A = 2 and T = 1, b0 = 1.5 and b1 is 0.5
    // (low) or -0.5 (high).
    out.b1 = isHigh == 0 ? -f1 : f1;
    out.a1 = isHigh == 0 ? f2 : -f2;
    out.b2 = 0.0f;
    out.a2 = 0.0f;
}

float scaleTenthBelowHundred (float x) noexcept
{
    // Both pieces give 10 at x = 100, so the curve has no jump.
    return x < 100.0f ? 0.1f * x : x - 90.0f;
}

float bandwidthTangent (float fc, float q, float* wOut, float fs) noexcept
{
    const float w = kTwoPiF * fc / fs;
    if (wOut != nullptr)
        *wOut = w;
    // The cap stays below pi/2, where the tangent would run to infinity and change sign. The
    // result is at most about 12.7, reached for instance at fs/4 with q = 0.5.
    return std::tan (std::min (w / (2.0f * q), 1.4922565f));
}

void designNotch (float fc, float q, FilterCoefficients& out, float fs) noexcept
{
    float w = 0.0f;
    const float T = bandwidthTangent (fc, q, &w, fs);
    const float g = 1.0f / (1.0f + T);
    const float c = std::cos (w);
    // The zeros sit on the unit circle at w, so fc is cancelled fully while DC and fs/2 pass at
    // gain 1.
    out = { g, -2.0f * c * g, g, 2.0f * g * c, 1.0f - 2.0f * g };
}

void designConstantPeakBandPass (float fc, float q, FilterCoefficients& out, float fs) noexcept
{
    float w = 0.0f;
    const float T = bandwidthTangent (fc, q, &w, fs);
    const float g = 1.0f / (1.0f + T);
    // Shares its poles with designNotch and is exactly 1 minus that response: the two outputs add
    // up to the input, and the peak at fc is 1.
    out = { 1.0f - g, 0.0f, -(1.0f - g), 2.0f * g * std::cos (w), 1.0f - 2.0f * g };
}

void designBilinearHighPass (float fc, FilterCoefficients& out, float fs) noexcept
{
    const float K = std::tan (kPiF * fc / fs);
    const float p = (1.0f - K) / (1.0f + K);
    const float b0 = (1.0f + p) / 2.0f;
    out = { b0, -b0, 0.0f, p, 0.0f };
}

void designBilinearLowPass (float fc, FilterCoefficients& out, float fs) noexcept
{
    const float K = std::tan (kPiF * fc / fs);
    const float p = (1.0f - K) / (1.0f + K);
    const float b0 = (1.0f - p) / 2.0f;
    // Equal b0 and b1 put a zero at fs/2, which designOnePoleLowPassAt does not have. At fs/4, K =
    // 1, p = 0 and both are 0.5.
    out = { b0, b0, 0.0f, p, 0.0f };
}

void designPeakingFromTan (float A, float T, float w, FilterCoefficients& out) noexcept
{
    float g, b0, b2, a2;
    if (A < 1.0f)
    {
        // As in designShelfFromTan, A is linear and cuts divide T by it. The gain is A at w, in
        // radians per sample, and 1 at DC and fs/2.
        g = 1.0f / (T / A + 1.0f);
        b0 = (1.0f + T) * g;
        b2 = (1.0f - T) * g;
        a2 = -(1.0f - T / A) * g;
    }
    else
    {
        g = 1.0f / (1.0f + T);
        b0 = (1.0f + A * T) * g;
        b2 = (1.0f - A * T) * g;
        a2 = -(1.0f - T) * g;
    }
    const float c = std::cos (w);
    out = { b0, -2.0f * c * g, b2, 2.0f * c * g, a2 };
}

float isHalfOrMore (float x) noexcept
{
    return x >= 0.5f ? 1.0f : 0.0f;
}

float curveReciprocal (float x) noexcept
{
    if (x < 91.0f)
        return 10.0f / (x + 10.0f);
    // Both formulas give 0.1 at x = 90; 130 gives 0.02, and from 131 on the result is 0.
    if (x < 131.0f)
        return 1.0f / (x - 80.0f);
    return 0.0f;
}

float curveSegmented (float x) noexcept
{
    if (x < 100.0f)
        return 0.02f * x;
    if (x < 160.0f)
        return 2.0f + 0.05f * (x - 100.0f);
    if (x < 210.0f)
        return 5.0f + 0.1f * (x - 160.0f);
    // The segments meet at 100 (2), 160 (5) and 210 (10), so changing one slope means moving the
    // later offsets.
    return 10.0f + 0.5f * (x - 210.0f);
}

float curveSegmentedSigned (float x) noexcept
{
    const float a = std::abs (x);
    float c;
    if (a < 50.0f)
        c = 0.04f * a;
    else if (a < 80.0f)
        c = 2.0f + 0.1f * (a - 50.0f);
    else if (a < 105.0f)
        c = 5.0f + 0.2f * (a - 80.0f);
    else
        c = 10.0f + (a - 105.0f);
    // The curve is odd: -60 gives -(2 + 0.1 * 10) = -3.
    return x < 0.0f ? -c : c;
}

float smoothingCoefficientAt (double fs, float ms) noexcept
{
    // The negated tests also catch NaN. A coefficient of 0 means no smoothing.
    if (!(ms > 0.0f) || !(fs > 0.0))
        return 0.0f;
    // Decays to 0.001 (-60 dB) after ms milliseconds. At 44100 Hz, 40 ms is 1764 samples and gives
    // 0.9960917, the value in word 0 of the shared template.
    return static_cast<float> (std::pow (0.001, 1.0 / (fs * ms * 0.001)));
}

double filterMagnitudeAt (const FilterCoefficients& c, double fs, double f) noexcept
{
    return filterMagnitudeAt (FilterCoefficientsDouble { c.b0, c.b1, c.b2, c.a1, c.a2 }, fs, f);
}

double filterMagnitudeAt (const FilterCoefficientsDouble& c, double fs, double f) noexcept
{
    const double w = kTwoPi * f / fs;
    const std::complex<double> z1 = std::polar (1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = c.b0 + c.b1 * z1 + c.b2 * z2;
    // a1 and a2 are subtracted because the sections add their feedback. The result is a linear
    // gain, not dB.
    const std::complex<double> den = 1.0 - c.a1 * z1 - c.a2 * z2;
    return std::abs (num / den);
}
