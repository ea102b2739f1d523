#include "marlow_juce/common/CMBXRingBuffer.h"

#include <gtest/gtest.h>

#include <vector>

// Frames pushed across the end of the storage come out whole and in order; a null channel is
// skipped on both sides without holding up the others.
TEST (CMBXRingBuffer, FramesSurviveTheWrapAndNullChannelsAreSkipped)
{
    CMBXRingBuffer<int> ring (2, 5);
    std::vector<int> left { 1, 2, 3, 4 };
    std::vector<int> right { 11, 12, 13, 14 };
    const int* source[] = { left.data(), right.data() };
    std::vector<int> outLeft (4, 0);
    std::vector<int> outRight (4, 0);
    int* destination[] = { outLeft.data(), outRight.data() };

    ASSERT_EQ (ring.push (source, 3), 3);
    ASSERT_EQ (ring.pop (destination, 3), 3);
    EXPECT_EQ (outLeft, (std::vector<int> { 1, 2, 3, 0 }));

    // Write position 3 of 5: four frames split two and two, and only four fit before the ring is full.
    left = { 5, 6, 7, 8 };
    right = { 15, 16, 17, 18 };
    ASSERT_EQ (ring.push (source, 4), 4);
    EXPECT_EQ (ring.getChannel (0)[0], 7);
    EXPECT_EQ (ring.push (source, 2), 1);
    EXPECT_EQ (ring.getFillCount(), 5);

    int* leftOnly[] = { outLeft.data(), nullptr };
    ASSERT_EQ (ring.pop (leftOnly, 4), 4);
    EXPECT_EQ (outLeft, (std::vector<int> { 5, 6, 7, 8 }));
    EXPECT_EQ (outRight, (std::vector<int> { 11, 12, 13, 0 }));
    ASSERT_EQ (ring.pop (destination, 4), 1);
    EXPECT_EQ (outLeft[0], 5);
    EXPECT_EQ (outRight[0], 15);
    EXPECT_EQ (ring.getFillCount(), 0);
}
