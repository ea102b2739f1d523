/*
 * Checks the filter design functions by evaluating the coefficients they produce. Magnitudes are
 * compared with values printed by a Python reference script, and further tests use worked
 * coefficients, gains at DC and Nyquist, and identities such as a boost cancelling its cut. The
 * feedback coefficient a1 is stored with the sign that puts 1 - a1 in the DC denominator, and the
 * endpoint formulas rely on that.
 */
#include "effects/framework/FilterDesign.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace
{
// Maps a name from the reference output to its design function, for double or float coefficients
// alike. Arguments a design has no use for are dropped, such as q for the shelves. An unknown name
// is reported with ADD_FAILURE because the fatal assertions of GoogleTest cannot be used in a
// function that returns a value.
template <typename Coefficients>
Coefficients design (const std::string& name, double fs, float fc, float gain, float q)
{
    Coefficients c;
    if (name == "lowpass")
        designOnePoleLowPassAt (fs, fc, c);
    else if (name == "highpass")
        designOnePoleHighPassAt (fs, fc, c);
    else if (name == "bandpass")
        designResonantBandPassAt (fs, fc, q, c);
    else if (name == "peaking")
        designPeakingEqAt (fs, fc, gain, q, c);
    else if (name == "highshelf")
        designFirstOrderHighShelfAt (fs, fc, gain, c);
    else if (name == "shelf")
        designFirstOrderShelfAt (fs, fc, gain, c);
    else if (name == "lowshelf")
        designFirstOrderLowShelfAt (fs, fc, gain, c);
    else
        ADD_FAILURE() << "unknown design " << name;
    return c;
}
} // namespace

// The designs against an independent derivation (bilinear-transform shelves, constant-peak band-pass
// peaking) evaluated with scipy.signal.freqz.
TEST (FilterDesign, MagnitudesMatchScipyReference)
{
    // Built from the source directory, so the test does not depend on the working directory.
    const auto script = plektra::test::sourceDir() / "tests/effects/framework/data/filter_reference.py";
    std::string output;
    ASSERT_EQ (plektra::test::runProgram ({ "/usr/bin/python3", script.string() }, &output), 0);
    std::istringstream lines (output);
    std::string name;
    double fs, fc, gain, q, f, expected;
    int checked = 0;
    // Reading stops at the first line that does not parse as a name and six numbers. The count
    // after the loop therefore matters: without it, empty or broken output would pass with nothing
    // compared.
    while (lines >> name >> fs >> fc >> gain >> q >> f >> expected)
    {
        SCOPED_TRACE (name + " fs " + std::to_string (fs) + " fc " + std::to_string (fc) + " gain "
                      + std::to_string (gain) + " f " + std::to_string (f));
        const auto fcf = static_cast<float> (fc), gf = static_cast<float> (gain), qf = static_cast<float> (q);
        const auto exact = design<FilterCoefficientsDouble> (name, fs, fcf, gf, qf);
        // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected 0.1
        // allows 1e-5, an expected 2 allows 2e-5.
        EXPECT_NEAR (filterMagnitudeAt (exact, fs, f), expected, 1e-5 * std::max (1.0, expected));
        // What the units store: the same design rounded to float, which moves low-corner designs slightly.
        const auto stored = design<FilterCoefficients> (name, fs, fcf, gf, qf);
        EXPECT_NEAR (filterMagnitudeAt (stored, fs, f), expected, 2e-3 * std::max (1.0, expected));
        ++checked;
    }
    EXPECT_GT (checked, 100);
}

TEST (FilterDesign, EmphasisPairHasTheWorkedCoefficientsAndCancels)
{
    FilterCoefficients up, down;
    designFirstOrderHighShelfAt (44100.0, 3581.0f, 4.5f, up);
    designFirstOrderHighShelfAt (44100.0, 3581.0f, -4.5f, down);
    EXPECT_NEAR (up.b0, 1.4721108f, 2e-7f);
    EXPECT_NEAR (up.b1, -0.8631185f, 2e-7f);
    EXPECT_NEAR (up.a1, 0.3910077f, 2e-7f);
    // The cut is the reciprocal filter of the boost, with pole and zero exchanged: b0 is 1 /
    // 1.4721108 = 0.6792967, and a1 is 0.8631185 / 1.4721108 = 0.5863135.
    EXPECT_NEAR (down.b0, 0.6792967f, 2e-7f);
    EXPECT_NEAR (down.b1, -0.2656102f, 2e-7f);
    EXPECT_NEAR (down.a1, 0.5863135f, 2e-7f);
    for (double f : { 20.0, 1000.0, 3581.0, 8000.0, 20000.0 })
        EXPECT_NEAR (filterMagnitudeAt (up, 44100.0, f) * filterMagnitudeAt (down, 44100.0, f), 1.0, 1e-6) << f;
    // At the corner frequency the shelf has reached 1.69 dB, less than half of its 4.5 dB; it
    // comes close to the full gain near Nyquist.
    EXPECT_NEAR (20.0 * std::log10 (filterMagnitudeAt (up, 44100.0, 3581.0)), 1.69, 0.01);
    EXPECT_NEAR (20.0 * std::log10 (filterMagnitudeAt (up, 44100.0, 8000.0)), 3.50, 0.01);
    EXPECT_NEAR (20.0 * std::log10 (filterMagnitudeAt (up, 44100.0, 20000.0)), 4.49, 0.01);
}

TEST (FilterDesign, ShelfEndpointsAndIdentities)
{
    FilterCoefficients c;
    designFirstOrderHighShelfAt (44100.0, 1234.0f, 0.0f, c);
    for (double f : { 10.0, 1000.0, 10000.0, 22000.0 })
        EXPECT_NEAR (filterMagnitudeAt (c, 44100.0, f), 1.0, 1e-6);
    designFirstOrderHighShelfAt (44100.0, 3581.0f, 4.5f, c);
    // With z = 1 the response is (b0 + b1) / (1 - a1), the gain at DC; with z = -1 it is (b0 - b1)
    // / (1 + a1), the gain at Nyquist. A high shelf of 4.5 dB must give 1 and 10^(4.5 / 20) =
    // 1.6788.
    EXPECT_NEAR ((c.b0 + c.b1) / (1.0f - c.a1), 1.0f, 1e-6f);
    EXPECT_NEAR ((c.b0 - c.b1) / (1.0f + c.a1), 1.6788f, 1e-4f);
    designFirstOrderLowShelfAt (44100.0, 304.0f, -6.0f, c);
    // The low shelf swaps the two ends: 10^(-6 / 20) = 0.5012 at DC and 1 at Nyquist.
    EXPECT_NEAR ((c.b0 + c.b1) / (1.0f - c.a1), 0.5012f, 1e-4f);
    EXPECT_NEAR ((c.b0 - c.b1) / (1.0f + c.a1), 1.0f, 1e-5f);
    designPeakingEqAt (48000.0, 777.0f, 0.0f, 3.0f, c);
    // A peaking gain of 0 dB must give these coefficients exactly, hence no tolerance.
    EXPECT_EQ (c.b0, 1.0f);
    EXPECT_EQ (c.b1, 0.0f);
    EXPECT_EQ (c.a1, 0.0f);
    EXPECT_EQ (c.a2, 0.0f);
    // fc = fs/4: the cosine vanishes and m is 0 there.
    designFirstOrderHighShelfAt (44100.0, 11025.0f, 4.5f, c);
    EXPECT_TRUE (std::isfinite (c.b0) && std::isfinite (c.b1) && std::isfinite (c.a1));
    designPeakingEqAt (44100.0, 1000.0f, 6.0f, 2.0f, c);
    EXPECT_NEAR (filterMagnitudeAt (c, 44100.0, 1000.0), std::pow (10.0, 6.0 / 20.0), 1e-5);
}

TEST (FilterDesign, SmoothingCoefficientAndFreeDesigns)
{
    EXPECT_NEAR (smoothingCoefficientAt (44100.0, 40.0f), 0.9960917f, 1e-7f);
    EXPECT_NEAR (smoothingCoefficientAt (48000.0, 40.0f), 0.9964087f, 1e-7f);
    EXPECT_EQ (smoothingCoefficientAt (44100.0, 0.0f), 0.0f);
    EXPECT_NEAR (halfAngleTangent (1000.0f, 48000.0f), std::tan (M_PI * 1000.0 / 48000.0), 1e-6);
    // The cotangent is about 15.26 here against a tangent of about 0.0655, so it gets a wider
    // absolute tolerance.
    EXPECT_NEAR (halfAngleCotangent (1000.0f, 48000.0f), 1.0 / std::tan (M_PI * 1000.0 / 48000.0), 1e-3);
    EXPECT_FLOAT_EQ (scaleTenthBelowHundred (100.0f), 10.0f);
    // The slope changes at 100: the first 100 units add 10 to the result, the next 10 units add
    // another 10.
    EXPECT_FLOAT_EQ (scaleTenthBelowHundred (110.0f), 20.0f);
    EXPECT_FLOAT_EQ (scaleTenthBelowHundred (50.0f), 5.0f);

    // Low shelf from a tangent: gain A at DC, unity at Nyquist; the high form mirrors it.
    FilterCoefficients c;
    // The gain is a linear factor here, not decibels. Form 0 is given the tangent and form 1 the
    // cotangent.
    designShelfFromTan (2.0f, halfAngleTangent (160.0f, 44100.0f), 0, c);
    EXPECT_NEAR ((c.b0 + c.b1) / (1.0f - c.a1), 2.0f, 1e-4f);
    EXPECT_NEAR ((c.b0 - c.b1) / (1.0f + c.a1), 1.0f, 1e-4f);
    designShelfFromTan (2.0f, halfAngleCotangent (4000.0f, 44100.0f), 1, c);
    EXPECT_NEAR ((c.b0 + c.b1) / (1.0f - c.a1), 1.0f, 1e-4f);
    EXPECT_NEAR ((c.b0 - c.b1) / (1.0f + c.a1), 2.0f, 1e-4f);

    // These designs take the sample rate last, while the ones ending in At take it first; both are
    // plain numbers, so a mix-up would still compile.
    designConstantPeakBandPass (1000.0f, 2.0f, c, 44100.0f);
    EXPECT_NEAR (filterMagnitudeAt (c, 44100.0, 1000.0), 1.0, 1e-4);
    designNotch (1000.0f, 2.0f, c, 44100.0f);
    EXPECT_NEAR (filterMagnitudeAt (c, 44100.0, 1000.0), 0.0, 1e-3);
    designBilinearLowPass (1000.0f, c, 44100.0f);
    // Half power at the corner frequency, a magnitude of 0.7071 or about -3 dB.
    EXPECT_NEAR (filterMagnitudeAt (c, 44100.0, 1000.0), std::sqrt (0.5), 1e-4);
    designBilinearHighPass (1000.0f, c, 44100.0f);
    EXPECT_NEAR (filterMagnitudeAt (c, 44100.0, 1000.0), std::sqrt (0.5), 1e-4);

    EXPECT_FLOAT_EQ (curveReciprocal (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (curveReciprocal (100.0f), 0.05f);
    EXPECT_FLOAT_EQ (curveReciprocal (131.0f), 0.0f);
    EXPECT_FLOAT_EQ (curveSegmented (160.0f), 5.0f);
    EXPECT_FLOAT_EQ (curveSegmented (220.0f), 15.0f);
    EXPECT_FLOAT_EQ (curveSegmentedSigned (-80.0f), -5.0f);
    EXPECT_FLOAT_EQ (curveSegmentedSigned (0.0f), 0.0f);
    EXPECT_EQ (isHalfOrMore (0.5f), 1.0f);
    EXPECT_EQ (isHalfOrMore (0.49f), 0.0f);
}
