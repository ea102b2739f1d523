#include "effects/amp/AmpPowerExp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// The power stage's inline exponential against the library's: the saturation curve's float must
// come out the same, since the amp's guards and feedback carry a one-place change on into the
// output. Both curve classes, both signs, from the clipping range down to the smallest inputs
// (where 1 minus a rounded e^x decides the result) and past the point where the exponent is held.
namespace
{
float libraryCurve (bool classB, float u)
{
    const double x = u;
    if (!classB)
        return static_cast<float> (x >= 0.0 ? 0.755 * (1.0 - std::exp (-6.0 * x)) : -0.765 * (1.0 - std::exp (6.0 * x)));
    return static_cast<float> (x >= 0.0 ? 0.8 * (1.0 - std::exp (-4.5 * (x + x * x)))
                                        : -0.8325 * (1.0 - std::exp (5.0 * (x - x * x))));
}

float inlineCurve (bool classB, float u)
{
    const double x = u, units = amppower::kUnitsPerNeper;
    const bool positive = x >= 0.0;
    const double y = classB ? (positive ? -4.5 * units : 5.0 * units) * (x + (positive ? x * x : -(x * x)))
                            : (positive ? -6.0 * units : 6.0 * units) * x;
    const double level = classB ? (positive ? 0.8 : -0.8325) : (positive ? 0.755 : -0.765);
    // Each lane on its own: the second lane carries a different value.
    const __m128d both = amppower::levelOneMinusExp2 (_mm_setr_pd (y, 0.5 * y), _mm_set1_pd (level));
    double lanes[2];
    _mm_storeu_pd (lanes, both);
    const __m128d half = amppower::levelOneMinusExp2 (_mm_set1_pd (0.5 * y), _mm_set1_pd (level));
    EXPECT_EQ (lanes[1], _mm_cvtsd_f64 (half));
    return static_cast<float> (lanes[0]);
}
} // namespace

TEST (AmpPowerExp, SaturationCurveMatchesTheLibraryExponential)
{
    std::mt19937 random (7);
    for (float range : {2000.0f, 40.0f, 3.0f, 0.1f, 1e-3f, 1e-6f, 1e-9f, 1e-20f})
        for (bool classB : {false, true})
        {
            SCOPED_TRACE (testing::Message() << "range " << range << " class B " << classB);
            std::uniform_real_distribution<float> draw (-range, range);
            int mismatches = 0;
            for (int i = 0; i < 20000; ++i)
            {
                const float u = draw (random);
                if (libraryCurve (classB, u) != inlineCurve (classB, u) && ++mismatches <= 3)
                    ADD_FAILURE() << "u = " << u << ": " << libraryCurve (classB, u) << " vs " << inlineCurve (classB, u);
            }
            for (float u : {0.0f, -0.0f, 1e-38f, -1e-38f, 1.0f, -1.0f, 1e6f, -1e6f})
                EXPECT_EQ (libraryCurve (classB, u), inlineCurve (classB, u)) << "u = " << u;
        }
}
