#include "effects/framework/OnePole.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (OnePole, StepResponseFollowsThePowersOfThePole)
{
    for (const float pole : {0.0f, 0.5f, 0.9f, 0.999f})
    {
        SCOPED_TRACE (pole);
        float s = 0.0f;
        for (int n = 1; n <= 200; ++n)
        {
            s = onePoleStep (s, 1.0f, pole);
            EXPECT_NEAR (s, 1.0 - std::pow (static_cast<double> (pole), n), 1e-4) << n;
        }
    }
}

TEST (OnePole, AHeldValueStaysAndADecayNeverReachesDenormals)
{
    EXPECT_NEAR (onePoleStep (0.25f, 0.25f, 0.9f), 0.25f, 1e-7f); // within the rounding of 0.9 and 0.1
    // The flush keeps the state on the grid of 0.01's last bit (about 1e-9): a decay settles a
    // few steps of that grid above zero and stays there, never in the denormal range that would
    // slow the sample loop.
    for (const float start : {1.0f, -1.0f})
    {
        SCOPED_TRACE (start);
        float s = start;
        for (int n = 0; n < 20000; ++n)
        {
            s = onePoleStep (s, 0.0f, 0.99f);
            ASSERT_TRUE (s == 0.0f || std::fabs (s) >= 1e-10f) << n;
        }
        EXPECT_LT (std::fabs (s), 1e-7f);
        EXPECT_EQ (onePoleStep (s, 0.0f, 0.99f), s);
    }
}

TEST (OnePole, MatchesTheModelsSmootherWordForWord)
{
    // The models' own form, c x state + (1 - c) x target through the flush, in either order.
    const float c = 0.99773f, ci = 1.0f - c;
    float a = 0.0f, b = 0.0f;
    for (int n = 0; n < 5000; ++n)
    {
        const float target = (n / 700) % 2 == 0 ? 0.8f : -0.3f;
        a = onePoleStep (a, target, c);
        b = flushStep (ci * target + c * b);
        ASSERT_EQ (a, b) << n;
    }
}

// A glide found settled gives its state back to the bit at the next step, so a block routine may
// skip its steps; one still moving, or landing on the other zero, is not.
TEST (OnePole, SettledMeansTheNextStepGivesTheSameBits)
{
    const struct
    {
        float state, input, pole;
        bool settled;
    } cases[] = {
        { 0.0f, 0.0f, 0.9f, true },
        { 0.5f, 0.25f, 0.9f, false },  // still on its way
        { -0.0f, 0.0f, 0.9f, false },  // the step lands on +0
        { 1e-10f, 1e-10f, 0.0f, false }, // below the flush's grid: it lands on 0
        { 0.125f, 0.125f, 0.0f, true }, // already on it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        EXPECT_EQ (onePoleSettled (c.state, c.input, c.pole), c.settled);
    }
    // A glide run to its end settles and then stays.
    for (const float pole : { 0.5f, 0.99f, 0.9995f })
    {
        SCOPED_TRACE (pole);
        float s = 0.0f;
        int n = 0;
        while (! onePoleSettled (s, 0.37f, pole) && n < 1000000)
        {
            s = onePoleStep (s, 0.37f, pole);
            ++n;
        }
        ASSERT_LT (n, 1000000);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (onePoleStep (s, 0.37f, pole), s);
    }
}
