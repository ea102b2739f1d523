/*
 * Checks reading a ring at a fractional delay behind a write index. The ring is filled with a ramp
 * in which the value equals the index, so a sample that is read shows where it came from.
 */
#include "effects/framework/FractionalTap.h"

#include <gtest/gtest.h>

namespace
{
// A ring holding 0, 1, 2, ... at indices 0..written - 1.
void fillRamp (SampleRing& ring, std::uint32_t written)
{
    for (std::uint32_t i = 0; i < written; ++i)
        ring.write (i, static_cast<float> (i));
}
} // namespace

TEST (FractionalTap, ReadsTheTwoSamplesAroundTheDelayAndInterpolates)
{
    SampleRing ring (64, 1);
    fillRamp (ring, 40);
    // The last index written. A delay of 2.25 reads 39 - 2 = 37 and its elder 36, and a quarter of
    // the way between them is 36.75.
    const std::uint32_t w = 39;
    struct Case
    {
        float delay;
        float newer, older, fraction;
    } cases[] = {
        {0.0f, 39.0f, 38.0f, 0.0f},
        {2.25f, 37.0f, 36.0f, 0.25f},
        {10.75f, 29.0f, 28.0f, 0.75f},
        {-3.5f, 39.0f, 38.0f, -3.5f}, // below 0: read at the write index, the fraction as given
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.delay);
        const FractionalTap t = FractionalTap::read (ring, w, c.delay);
        EXPECT_EQ (t.newer, c.newer);
        EXPECT_EQ (t.older, c.older);
        EXPECT_EQ (t.fraction, c.fraction);
    }
    // On a ramp the interpolated value is the position itself.
    EXPECT_FLOAT_EQ (FractionalTap::read (ring, w, 2.25f).value(), 39.0f - 2.25f);
    EXPECT_FLOAT_EQ (FractionalTap::read (ring, w, 7.5f).value(), 39.0f - 7.5f);
}

TEST (FractionalTap, WrapsAroundTheRingAndReadsZeroAfterAForget)
{
    SampleRing ring (16, 1);
    fillRamp (ring, 16);
    // Index 2 minus 5 wraps to 13 and 12.
    const FractionalTap t = FractionalTap::read (ring, 2, 5.5f);
    EXPECT_EQ (t.newer, 13.0f);
    EXPECT_EQ (t.older, 12.0f);
    EXPECT_EQ (t.value(), 12.5f);
    ring.forget();
    ring.write (0, 7.0f);
    // Delays 1 and 2 behind index 0 wrap to 15 and 14, which held 15 and 14 before the forget.
    const FractionalTap after = FractionalTap::read (ring, 0, 1.5f);
    EXPECT_EQ (after.newer, 0.0f);
    EXPECT_EQ (after.older, 0.0f);
    EXPECT_EQ (FractionalTap::read (ring, 0, 0.0f).newer, 7.0f);
}
