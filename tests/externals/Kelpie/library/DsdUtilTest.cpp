// The DSD byte kernels against their worked values.
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace kelpie;

namespace
{
using Bytes = std::vector<uint8_t>;

// Runs the scan on one channel with both offsets at 0 and hands back two results: the bytes
// written and, through result, the value the scan returns.
Bytes idleSplice (Bytes in, uint32_t& result)
{
    // 0xEE occurs in none of the inputs, so a byte the scan leaves unwritten shows up in the
    // comparison.
    Bytes out (in.size(), 0xEE);
    const uint8_t* s[] = {in.data()};
    uint8_t* d[] = {out.data()};
    result = scanDsdIdleRuns (s, d, static_cast<uint32_t> (in.size()), 1, 0, 0, false);
    return out;
}
} // namespace

TEST (DsdUtil, BitReversalAndSilence)
{
    // Three of the four bytes go to output offset 1: 0x01 becomes 0x80, 0x69 (01101001) becomes
    // 0x96 (10010110) and 0xF0 becomes 0x0F.
    const Bytes in = {0x01, 0x69, 0xF0, 0x00};
    Bytes out (6, 0);
    const uint8_t* s[] = {in.data()};
    uint8_t* d[] = {out.data()};
    EXPECT_EQ (copyDsdBytesBitReversed (s, d, 3, 1, 0, 1), 3u);
    EXPECT_EQ (out, (Bytes {0x00, 0x80, 0x96, 0x0F, 0x00, 0x00}));

    Bytes a (4, 0), b (4, 0);
    // The null channel must be passed over while channel 0 is still filled from offset 1 on.
    uint8_t* two[] = {a.data(), nullptr};
    EXPECT_EQ (fillDsdSilence (two, 3, 2, 1, false), 3u);
    EXPECT_EQ (a, (Bytes {0x00, 0x96, 0x96, 0x96}));
    uint8_t* one[] = {b.data()};
    // With the last argument true the idle byte is 0x69, which is 0x96 with its bits in reverse
    // order.
    fillDsdSilence (one, 2, 1, 0, true);
    EXPECT_EQ (b, (Bytes {0x69, 0x69, 0x00, 0x00}));
}

TEST (DsdUtil, SignsAndExpansion)
{
    // Zero and above give a 1 bit, negative values a 0, the first sample in bit 7: 1 0 1 0 1 1 0 1
    // is 0xAD.
    const int32_t values[8] = {3, -1, 0, -7, 5, 2, -2, 1};
    uint32_t words[8];
    std::memcpy (words, values, sizeof words);
    const uint32_t* s[] = {words};
    uint8_t out = 0;
    uint8_t* d[] = {&out};
    EXPECT_EQ (packSignsToDsdBytes (s, d, 1, 1), 1u);
    EXPECT_EQ (out, 0xAD);

    // Only the sign bit counts: -0.0f gives 0, +0.0f gives 1.
    const float zeros[8] = {0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f, 0.0f, -0.0f};
    std::memcpy (words, zeros, sizeof words);
    packSignsToDsdBytes (s, d, 1, 1);
    EXPECT_EQ (out, 0xAA);

    const uint8_t bytes[2] = {0x69, 0xF0};
    const uint8_t* src[] = {bytes};
    float separate[17] = {};
    float* dst[] = {separate};
    expandDsdToSamples (src, dst, 2, 1, 1);
    const float expected[16] = {-1, 1, 1, -1, 1, -1, -1, 1, 1, 1, 1, 1, -1, -1, -1, -1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (separate[1 + i], expected[i]) << i;

    // In place: the bytes sit at the start of the floats they become.
    float inPlace[17] = {};
    // The first float stored here covers both source bytes, so each byte has to be read before the
    // floats that land on it are written.
    std::memcpy (inPlace + 1, bytes, 2);
    const uint8_t* srcInPlace[] = {reinterpret_cast<const uint8_t*> (inPlace + 1)};
    float* dstInPlace[] = {inPlace};
    expandDsdToSamples (srcInPlace, dstInPlace, 2, 1, 1);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (inPlace[1 + i], expected[i]) << i;
}

TEST (DsdUtil, InterleaveRoundTripAndNullChannels)
{
    Bytes l = {1, 2, 3, 4}, r = {5, 6, 7, 8}, c = {9, 10, 11, 12};
    const uint8_t* s[] = {l.data(), r.data(), c.data()};
    // Three frames of three channels, read from byte 1 of each channel: 2 6 10, then 3 7 11, then
    // 4 8 12. A null channel on the way back still takes up its place in the frame.
    Bytes frames (9);
    EXPECT_EQ (interleaveChannelBytes (s, frames.data(), 3, 3, 1), 3u);
    EXPECT_EQ (frames, (Bytes {2, 6, 10, 3, 7, 11, 4, 8, 12}));
    Bytes l2 (4, 0), c2 (4, 0);
    uint8_t* d[] = {l2.data(), nullptr, c2.data()};
    deinterleaveChannelBytes (frames.data(), d, 3, 3, 1);
    EXPECT_EQ (l2, (Bytes {0, 2, 3, 4}));
    EXPECT_EQ (c2, (Bytes {0, 10, 11, 12}));

    // Two bytes from source offset 2 of the second channel, 7 and 8, land at offset 0; the null
    // first channel must not shift which source is used.
    Bytes g (4, 0);
    uint8_t* gd[] = {nullptr, g.data()};
    EXPECT_EQ (gatherChannelBytes (s, gd, 2, 2, 2, 0), 2u);
    EXPECT_EQ (g, (Bytes {7, 8, 0, 0}));
}

TEST (DsdUtil, IdleRunSplice)
{
    // The result is the index where the idle run starts, and from there to the end the output is
    // 0x96: in the second case the closing 0x00 is replaced.
    struct Case
    {
        Bytes in;
        Bytes out;
        uint32_t result;
    } cases[] = {
        {{0x96, 0x96, 0x96}, {0x96, 0x96, 0x96}, 0},
        {{0x00, 0x96, 0x96, 0x00}, {0x00, 0x96, 0x96, 0x96}, 1},
        {{0x12, 0x34, 0x96, 0x96, 0x96, 0x55}, {0x12, 0x34, 0x96, 0x96, 0x96, 0x96}, 2},
    };
    for (const auto& c : cases)
    {
        uint32_t result = 99;
        EXPECT_EQ (idleSplice (c.in, result), c.out);
        EXPECT_EQ (result, c.result);
    }
    Bytes none;
    const uint8_t* s[] = {none.data()};
    uint8_t untouched = 0xEE;
    uint8_t* d[] = {&untouched};
    EXPECT_EQ (scanDsdIdleRuns (s, d, 0, 1, 0, 0, false), 0u);
    EXPECT_EQ (untouched, 0xEE);
}

TEST (DsdUtil, StreamSwitchAtLongestAgreement)
{
    // Identical streams: nothing unequal, the output is the second stream.
    Bytes a = {0x12, 0x34, 0x56}, b = a, out (3, 0);
    const uint8_t* f[] = {a.data()};
    const uint8_t* s[] = {b.data()};
    uint8_t* d[] = {out.data()};
    EXPECT_EQ (findDsdBitRunMatch (f, s, d, 3, 1, 0, 0, 0), 3u);
    EXPECT_EQ (out, b);

    // They agree on bits 4..19 (16 bits) and nowhere as long: switch at bit 4.
    a = {0xF0, 0x00, 0x0F};
    // The pointer arrays were filled before these assignments, so the vectors must keep their
    // three bytes; growing them would leave f and s dangling.
    b = {0x00, 0x00, 0x00};
    findDsdBitRunMatch (f, s, d, 3, 1, 0, 0, 0);
    EXPECT_EQ (out, (Bytes {0xF0, 0x00, 0x00}));

    uint8_t* skip[] = {nullptr};
    out.assign (3, 0xEE);
    findDsdBitRunMatch (f, s, skip, 3, 1, 0, 0, 0);
    EXPECT_EQ (out, (Bytes {0xEE, 0xEE, 0xEE}));
}
