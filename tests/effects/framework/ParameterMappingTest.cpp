/*
 * Checks the conversions between positions and steps, the small value and string helpers, and the
 * memory block that holds a unit's constants and shared words. Most cases sit at a limit: the ends
 * of a range, NaN, a full buffer or a sample near the flush threshold.
 */
#include "effects/framework/DspBlock.h"
#include "effects/framework/ParameterMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

TEST (ParameterMapping, StepConversionsAreInverseOnEveryStep)
{
    // With two steps, the exact midpoint still belongs to the lower one.
    EXPECT_EQ (normalizedToStep (0.5f, 2, 0), 0);
    EXPECT_EQ (normalizedToStep (0.625f, 2, 0), 1);
    // Single precision keeps the round trip exact for the step counts of the stepped parameters.
    for (int n : { 2, 4, 8, 10, 51, 55, 101, 201, 241 })
    {
        SCOPED_TRACE (n);
        EXPECT_EQ (normalizedToStep (1.0f, n, 0), n - 1);
        EXPECT_EQ (normalizedToStep (0.0f, n, 0), 0);
        for (int s = 0; s < n; ++s)
            ASSERT_EQ (normalizedToStep (stepToNormalized (s, n, 0), n, 0), s) << s;
    }
    // Steps outside the range are held to its ends: 150 of 101 steps would otherwise give 1.5.
    EXPECT_EQ (stepToNormalized (150, 101, 0), 1.0f);
    EXPECT_EQ (stepToNormalized (-3, 101, 0), 0.0f);
    // The last argument is the number of the first step and is added to the result.
    EXPECT_EQ (normalizedToStep (0.0f, 10000, 1), 1);
    // The truncating form scales by the step count: 0.999 x 4 = 3.996 gives 3. Position 1.0 would
    // give 4, so it is held to 3, and a first step of 2 makes that 5.
    EXPECT_EQ (normalizedToStepTruncated (0.999f, 4, 0), 3);
    EXPECT_EQ (normalizedToStepTruncated (1.0f, 4, 2), 5);
    EXPECT_EQ (normalizedToStepTruncated (-1.0f, 4, 0), 0);
    EXPECT_DOUBLE_EQ (normalizeInRange (80.0f, 1.0f, 2000.0f), 79.0 / 1999.0);
    EXPECT_DOUBLE_EQ (denormalizeInRange (1.5f, 0.0f, 10.0f), 15.0); // no clamping
}

TEST (ParameterMapping, DisplayValuesTruncateTowardZeroAndSaturate)
{
    EXPECT_EQ (truncateDisplayValue (12.9f), 12);
    EXPECT_EQ (truncateDisplayValue (-12.9f), -12);
    EXPECT_EQ (truncateDisplayValue (std::nanf ("")), 0);
    // The limit of 1e9 fits a 32-bit integer, while 3e9 does not, and converting such a float
    // directly is undefined in C++.
    EXPECT_EQ (truncateDisplayValue (3.0e9f), 1000000000);
    EXPECT_EQ (truncateDisplayValue (-INFINITY), -1000000000);
}

TEST (ParameterMapping, TapersWritersAndBoundedCopies)
{
    EXPECT_FLOAT_EQ (taperSquare (0.5f), 0.25f);
    EXPECT_FLOAT_EQ (taperOneMinusSquare (0.5f), 0.75f);
    EXPECT_FLOAT_EQ (taperComplementSquared (0.5f), 0.25f);
    EXPECT_FLOAT_EQ (taperInverseComplementSquared (0.5f), 0.75f);

    float slot = 3.0f;
    // A nonzero first argument leaves the slot as it was, yet the new value is still returned.
    EXPECT_EQ (setValueIfNoRamp (1, &slot, 7.0f), 7.0f);
    EXPECT_EQ (slot, 3.0f);
    setValueIfNoRamp (0, &slot, 7.0f);
    EXPECT_EQ (slot, 7.0f);
    std::int32_t islot = 1;
    setIntIfNoRamp (0, &islot, 9);
    EXPECT_EQ (islot, 9);

    char buffer[8];
    std::memset (buffer, 'x', sizeof (buffer));
    copyStringBounded (buffer, 4, "ABCDEFG");
    EXPECT_STREQ (buffer, "ABC");
    EXPECT_EQ (buffer[4], 'x'); // nothing written past the size
    copyStringBounded (buffer, 8, "AB");
    // The count of 3 ends this append, not the buffer: "AB" and "CDE" take 6 of the 8 bytes with
    // the terminator.
    appendStringBounded (buffer, 8, "CDEFGHIJ", 3);
    EXPECT_STREQ (buffer, "ABCDE");
    EXPECT_EQ (clampToRange (std::nanf (""), 0.0f, 1.0f), 0.0f);
}

TEST (ParameterMapping, DenormalRuleAndAntiDenormalOffset)
{
    float tiny = 1e-10f, small = 1e-9f, negativeTiny = -1e-12f;
    EXPECT_EQ (flushInputSample (tiny), 0.0f);
    EXPECT_EQ (tiny, 0.0f); // replaced in the caller's buffer
    EXPECT_EQ (flushInputSample (small), 1e-9f);
    EXPECT_EQ (flushInputSample (negativeTiny), 0.0f);
    // A flushed negative sample becomes +0, which a comparison with 0 alone would not show.
    EXPECT_FALSE (std::signbit (negativeTiny));
    EXPECT_EQ (antiDenormal (1e-10f), 0.0f);
    EXPECT_EQ (antiDenormal (-1e-10f), 0.0f);
    EXPECT_NEAR (antiDenormal (0.3f), 0.3f, 1e-9f);
    EXPECT_NEAR (antiDenormal (-0.3f), -0.3f, 1e-9f);
}

TEST (DspBlock, TemplatesHoldTheConstantsAndSharedWords)
{
    DspBlock* block = createDspBlock (64);
    ASSERT_NE (block, nullptr);
    // Aligned four-lane loads need addresses that are multiples of 16, for the block and for the
    // unit's own storage within it.
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 16, 0u);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block->unitStorage()) % 16, 0u);
    EXPECT_EQ (block->constants.lanes[kConstAntiDenormal][3].f, 0.01f);
    // An AND with this mask clears the sign bit of a float, which gives its absolute value.
    EXPECT_EQ (block->constants.lanes[kConstAbsMask][0].u, 0x7FFFFFFFu);
    EXPECT_EQ (block->constants.lanes[kConstTwoPow31][0].f, 2147483648.0f);
    EXPECT_EQ (block->smoothingCoefficient(), 0.9960917f);
    EXPECT_EQ (block->referenceSampleRate(), 44100.0f);
    // The shared words mix integers and floats, so a reader must know which view belongs to an
    // index; word 18 is an integer.
    EXPECT_EQ (block->shared.words[18].i, 256);
    EXPECT_EQ (block->shared.words[20].f, 120.0f);
    EXPECT_EQ (block->shared.words[64].f, 0.5f);
    EXPECT_EQ (block->shared.words[76].f, 0.995f);
    EXPECT_EQ (block->shared.words[1].f, 0.0f);
    destroyDspBlock (block);

    void* p = allocateAligned (100, 0, 64);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 64, 0u);
    // Writes all 100 requested bytes, to show that aligning the pointer does not cost usable
    // space.
    std::memset (p, 0xAB, 100);
    freeAligned (p);
}
