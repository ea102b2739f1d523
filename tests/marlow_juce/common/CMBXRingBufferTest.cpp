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

    ASSERT_EQ (ring.write (source, 3), 3);
    ASSERT_EQ (ring.read (destination, 3), 3);
    EXPECT_EQ (outLeft, (std::vector<int> { 1, 2, 3, 0 }));

    // Write position 3 of 5: four frames split two and two, and only four fit before the ring is full.
    left = { 5, 6, 7, 8 };
    right = { 15, 16, 17, 18 };
    ASSERT_EQ (ring.write (source, 4), 4);
    EXPECT_EQ (ring.getChannel (0)[0], 7);
    EXPECT_EQ (ring.write (source, 2), 1);
    EXPECT_EQ (ring.getFillCount(), 5);

    int* leftOnly[] = { outLeft.data(), nullptr };
    ASSERT_EQ (ring.read (leftOnly, 4), 4);
    EXPECT_EQ (outLeft, (std::vector<int> { 5, 6, 7, 8 }));
    EXPECT_EQ (outRight, (std::vector<int> { 11, 12, 13, 0 }));
    ASSERT_EQ (ring.read (destination, 4), 1);
    EXPECT_EQ (outLeft[0], 5);
    EXPECT_EQ (outRight[0], 15);
    EXPECT_EQ (ring.getFillCount(), 0);
}

// Discarding drops the oldest frames without copying them, and never more than are waiting; the
// next read carries on with the frame after them. Capacity 8 throughout.
TEST (CMBXRingBuffer, DiscardDropsTheOldestWaitingFrames)
{
    CMBXRingBuffer<int> ring (1, 8);
    std::vector<int> in { 1, 2, 3, 4, 5, 6 };
    const int* source[] = { in.data() };
    ASSERT_EQ (ring.write (source, 6), 6);
    EXPECT_EQ (ring.write (source, 5), 2) << "6 of 8 stored: two more fit";

    ring.discard (3);
    EXPECT_EQ (ring.getFillCount(), 5);
    std::vector<int> out (8, 0);
    int* destination[] = { out.data() };
    ASSERT_EQ (ring.read (destination, 1), 1);
    EXPECT_EQ (out[0], 4);

    ring.discard (100);
    EXPECT_EQ (ring.getFillCount(), 0);
    ring.discard (1);
    EXPECT_EQ (ring.getFillCount(), 0);
    EXPECT_EQ (ring.read (destination, 1), 0);

    // Write position 8 % 8 = 0 now, read position 0: a new run starts at the beginning.
    ASSERT_EQ (ring.write (source, 2), 2);
    ring.discard (1);
    ASSERT_EQ (ring.read (destination, 2), 1);
    EXPECT_EQ (out[0], 2);
}

// The producer's look at what waits and its cut of the newest frames work across the wrap: what is
// kept comes out in order, and what is pushed after the cut follows it directly.
TEST (CMBXRingBuffer, PeekAndKeepOldestWorkAcrossTheWrap)
{
    CMBXRingBuffer<int> ring (1, 6);
    std::vector<int> in { 1, 2, 3, 4 };
    const int* source[] = { in.data() };
    std::vector<int> out (6, 0);
    int* destination[] = { out.data() };
    ASSERT_EQ (ring.write (source, 4), 4);
    ASSERT_EQ (ring.read (destination, 3), 3); // read position 3
    in = { 5, 6, 7, 8 };
    ASSERT_EQ (ring.write (source, 4), 4);     // 4 5 6 7 8 wait, the last two across the wrap
    std::vector<int> seen (3, 0);
    int* look[] = { seen.data() };
    EXPECT_EQ (ring.peek (look, 3, 2), 3);
    EXPECT_EQ (seen, (std::vector<int> { 6, 7, 8 }));
    EXPECT_EQ (ring.peek (look, 3, 4), 1);
    EXPECT_EQ (seen[0], 8);
    EXPECT_EQ (ring.peek (look, 3, 5), 0);
    EXPECT_EQ (ring.getFillCount(), 5) << "a look takes nothing";

    ring.keepOldest (2);                      // 4 5; 6 7 8 forgotten
    EXPECT_EQ (ring.getFillCount(), 2);
    in = { 9, 10 };
    ASSERT_EQ (ring.write (source, 2), 2);
    ring.keepOldest (9);                      // keeps more than waits: nothing changes
    ASSERT_EQ (ring.read (destination, 6), 4);
    EXPECT_EQ (std::vector<int> (out.begin(), out.begin() + 4), (std::vector<int> { 4, 5, 9, 10 }));
}
