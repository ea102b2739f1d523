/*
 * Checks the ring and simple buffers for PCM and DSD: capacity, short reads, fill values, channel
 * limits and use by two threads. A ring takes what fits and returns that count, so callers must
 * advance by the result and not by what they asked for. A short read fills the rest of the
 * destination, with 0 for PCM and 0x96 for DSD.
 */
#include "externals/Kelpie/library/transport/CRingBufferDsd.h"
#include "externals/Kelpie/library/transport/CRingBufferPcm.h"
#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST (CRingBufferPcm, RingOfEightWorkedValues)
{
    CRingBufferPcm ring (8, 2);
    EXPECT_EQ (ring.getReadable(), 0u);
    // Two slots stay unused, so a ring of 8 holds 6 frames and the write of 10 below is cut to 6.
    EXPECT_EQ (ring.getFree(), 6u);
    float a[10], b[10];
    for (int i = 0; i < 10; ++i)
        a[i] = b[i] = static_cast<float> (i + 1);
    const float* src[2] = { a, b };
    EXPECT_EQ (ring.write (src, 10), 6u);
    float o1[4] = {}, o2[4] = {};
    float* dst[2] = { o1, o2 };
    EXPECT_EQ (ring.read (dst, 4), 4u);
    EXPECT_EQ (o1[3], 4.0f);
    EXPECT_EQ (ring.read (dst, 4), 2u);
    EXPECT_EQ (o2[0], 5.0f);
    EXPECT_EQ (o2[1], 6.0f);
    // The first read left 3 and 4 here, so the zeros prove that the short read overwrote them.
    EXPECT_EQ (o1[2], 0.0f);
    EXPECT_EQ (o2[3], 0.0f);
    EXPECT_EQ (ring.read (dst, 0), 0u);
}

TEST (CRingBufferPcm, FlushCanReadAndFill)
{
    CRingBufferPcm ring (8, 1);
    float a[5] = { 1, 2, 3, 4, 5 };
    const float* src[1] = { a };
    ring.write (src, 5);
    // Both checks are strict: with 5 readable and 1 free, canRead (5) and canWrite (1) fail, while
    // one less passes.
    EXPECT_FALSE (ring.canRead (5));
    EXPECT_TRUE (ring.canRead (4));
    EXPECT_TRUE (ring.canWrite (0));
    EXPECT_FALSE (ring.canWrite (1));
    ring.flush();
    EXPECT_EQ (ring.getReadable(), 0u);
    EXPECT_EQ (ring.getFree(), 6u);
    float o[3] = { 9, 9, 9 };
    float* dst[1] = { o };
    EXPECT_EQ (ring.read (dst, 3), 0u);
    EXPECT_EQ (o[0], 0.0f);

    CRingBufferPcm big (262144, 2);
    std::vector<float> block (262144, 0.5f);
    const float* bs[2] = { block.data(), block.data() };
    EXPECT_EQ (big.write (bs, 262144), 262142u);
    // The percentage is of the full size, so a full ring reads 99.9992 and not 100.
    EXPECT_DOUBLE_EQ (big.getFillPercent(), (262144.0 - 2.0) / 262144.0 * 100.0);
}

TEST (CRingBufferDsd, ShortReadFillsTheIdleByte)
{
    CRingBufferDsd ring (8, 2);
    uint8_t a[2] = { 1, 2 };
    const uint8_t* src[2] = { a, a };
    ring.write (src, 2);
    uint8_t o[4] = {};
    // A null destination skips that channel without changing the count returned.
    uint8_t* dst[2] = { o, nullptr };
    EXPECT_EQ (ring.read (dst, 4), 2u);
    EXPECT_EQ (o[1], 2);
    EXPECT_EQ (o[2], 0x96);
    EXPECT_EQ (o[3], 0x96);
    CSimpleBufferDsd buf (4, 2);
    EXPECT_EQ (buf.getChannel (0)[3], 0x96);
    EXPECT_EQ (buf.getChannel (2), nullptr);
}

TEST (CSimpleBufferPcm, ChannelsAreCutToTwoAndAligned)
{
    CSimpleBufferPcm buf (16, 5);
    EXPECT_EQ (buf.getChannelCount(), 2u);
    EXPECT_EQ (buf.getChannel (2), nullptr);
    // Channel 1 is the telling one, as its address could depend on the length of channel 0.
    EXPECT_EQ (reinterpret_cast<uintptr_t> (buf.getChannel (1)) % 16, 0u);
    const float add[2] = { 1.0f, 2.0f };
    buf.addToChannels (add);
    // Expecting exactly 2 also shows that a new buffer starts at zero.
    EXPECT_EQ (buf.getChannel (1)[15], 2.0f);
    buf.clearChannel (1);
    EXPECT_EQ (buf.getChannel (1)[15], 0.0f);
}

// One producer and one consumer hammer a small ring; every frame arrives once, in order.
TEST (CRingBufferPcm, ProducerAndConsumerThreadsKeepOrder)
{
    CRingBufferPcm ring (64, 2);
    constexpr int total = 200000;
    std::thread producer ([&] {
        // Blocks of 7 and 5 do not divide 64, so the wrap falls at changing places inside a block.
        float l[7], r[7];
        int next = 0;
        while (next < total)
        {
            const int n = std::min (7, total - next);
            for (int i = 0; i < n; ++i)
                l[i] = r[i] = static_cast<float> (next + i);
            const float* src[2] = { l, r };
            // Frames that did not fit are built again from next and offered on the following pass.
            next += static_cast<int> (ring.write (src, static_cast<uint32_t> (n)));
        }
    });
    int expected = 0;
    bool inOrder = true;
    float l[5], r[5];
    while (expected < total)
    {
        float* dst[2] = { l, r };
        const uint32_t n = ring.read (dst, 5);
        for (uint32_t i = 0; i < n; ++i)
        {
            // Collected in a flag because a failing ASSERT would return with the producer still
            // joinable, which ends the program. Values up to 200000 are exact in a float.
            inOrder = inOrder && l[i] == static_cast<float> (expected) && r[i] == l[i];
            ++expected;
        }
    }
    producer.join();
    EXPECT_TRUE (inOrder);
}
