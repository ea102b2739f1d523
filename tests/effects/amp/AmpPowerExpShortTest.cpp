#include "effects/amp/AmpPowerExp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

// The short form of the power stage's exponential, which the feedback loop takes, against
// level (1 - e^x) worked out in long double with expm1 (so without the cancellation near x = 0).
// Where the table's scale is 1 (|x| below ln2/256) the short form keeps q's low bits, so it must
// follow the curve to a few units in the result's last place, however small; elsewhere 1 - e^x
// in double is good to a few units in the last place of the level. Each lane on its own.
TEST (AmpPowerExp, ShortFormFollowsTheExactCurve)
{
    const double units = amppower::kUnitsPerNeper;
    std::mt19937 random (11);
    double worst = 0.0;
    for (double range : {700.0, 40.0, 3.0, 0.1, 1e-3, 1e-6, 1e-9, 1e-15})
    {
        std::uniform_real_distribution<double> draw (-range, 0.0);
        for (int i = 0; i < 20000; ++i)
        {
            const double x = draw (random), x2 = 0.25 * x;
            for (double level : {0.755, -0.8325, 0.755 * 0.37})
            {
                const __m128d both =
                    amppower::levelOneMinusExp2<true> (_mm_setr_pd (x * units, x2 * units), _mm_setr_pd (level, -level));
                double lanes[2];
                _mm_storeu_pd (lanes, both);
                const long double exact0 = -static_cast<long double> (level) * std::expm1 (static_cast<long double> (x));
                const long double exact1 = static_cast<long double> (level) * std::expm1 (static_cast<long double> (x2));
                for (const auto& [got, exact, at] :
                     {std::tuple{lanes[0], exact0, x}, std::tuple{lanes[1], exact1, x2}})
                {
                    const bool scaleIsOne = std::fabs (at * units) < 0.5;
                    const double error = static_cast<double> (std::fabs (got - exact)) /
                                         (scaleIsOne ? static_cast<double> (std::fabs (exact)) : std::fabs (level));
                    worst = std::max (worst, error);
                    if (error > 0x1p-50)
                    {
                        ADD_FAILURE() << "x = " << at << " level " << level << ": " << got << " vs " << static_cast<double> (exact);
                        return;
                    }
                }
            }
        }
    }
    // Past the held exponent the curve is the level itself.
    double lanes[2];
    _mm_storeu_pd (lanes, amppower::levelOneMinusExp2<true> (_mm_setr_pd (-1e6, -0.0), _mm_set1_pd (0.8)));
    EXPECT_EQ (lanes[0], 0.8);
    EXPECT_EQ (lanes[1], 0.0);
    RecordProperty ("worstRelativeError", std::to_string (worst));
}
