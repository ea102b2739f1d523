#include "effects/framework/LfoPhase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

TEST (LfoPhase, AnIncrementOf512ThsRunsOneCycleAtItsRate)
{
    // 5 Hz at 44.1 kHz in the speed tables' unit: one cycle every 8820 samples.
    const float increment = 5.0f * 512.0f / 44100.0f;
    std::int32_t phase = 0;
    int wraps = 0;
    for (int n = 0; n < 8820 * 4; ++n)
    {
        const std::int32_t next = LfoPhase::advance (phase, increment);
        if (phase < 0 && next >= 0)
            ++wraps;
        phase = next;
    }
    // Truncated steps lag a little: after four periods the fourth cycle is just short of its end.
    EXPECT_EQ (wraps, 3);
    EXPECT_LT (phase, 0);
    EXPECT_LT (-static_cast<double> (phase) / 4294967296.0, 1e-4);
    for (int n = 0; n < 10; ++n)
        phase = LfoPhase::advance (phase, increment);
    EXPECT_GE (phase, 0);
}

TEST (LfoPhase, TheTriangleRisesToOneHalfWayAndFallsBack)
{
    struct Case
    {
        std::int32_t phase;
        float value;
    } cases[] = {
        {0, 0.0f},
        {0x20000000, 0.25f},
        {0x40000000, 0.5f},
        {0x7FFFFFFF, 1.0f},
        {static_cast<std::int32_t> (0x80000000u), 1.0f},
        {static_cast<std::int32_t> (0xC0000000u), 0.5f},
        {-1, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR (LfoPhase::triangle (c.phase), c.value, 1e-6f) << c.phase;
}

// Four lanes at a time give the triangle of each following phase to the bit, through the wrap and
// the top of the triangle (INT32_MIN), for steps either way.
TEST (LfoPhase, TriangleLanesGiveEachPhaseTheOneSampleBits)
{
    for (const std::int32_t step : { 12345677, -98765431, 0x40000000, 1 })
    {
        SCOPED_TRACE (step);
        std::int32_t phase = 0x7FFFFF00;
        LfoPhase::TriangleLanes lanes (phase, step);
        for (int n = 0; n < 400; n += 4)
        {
            alignas (16) float got[4];
            _mm_store_ps (got, lanes.next());
            for (int k = 0; k < 4; ++k)
            {
                phase = LfoPhase::advanceBy (phase, step, 1);
                const float want = LfoPhase::triangle (phase);
                ASSERT_EQ (std::memcmp (&got[k], &want, sizeof want), 0) << n + k;
            }
        }
        EXPECT_EQ (LfoPhase::advanceBy (0x7FFFFF00, step, 400), phase);
    }
}
