/*
 * Runs the sample kernels on small hand-computed buffers and checks fades, levels, scaling,
 * copying, filling and the packing of words into bytes. The fade rows pass through runFade, which
 * feeds a block of ones so that the output is the gain curve itself. The other tests call the
 * kernels directly on local arrays, and one reads the processor's MXCSR register before, during
 * and after the life of a CFloatModeGuard.
 */
#include "externals/Kelpie/library/util/CFloatModeGuard.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kelpie;

namespace
{
struct FadeCase
{
    const char* name;
    bool fadeIn;
    uint32_t length;
    int64_t position;
    uint32_t frames;
    int32_t curve;
    std::vector<float> gains;
};

std::vector<float> runFade (const FadeCase& c)
{
    // With ones as input each output sample equals its gain; no row expects -7, so a frame left
    // unwritten shows up.
    std::vector<float> src (c.frames, 1.0f), dst (c.frames, -7.0f);
    const float* s[1] = { src.data() };
    float* d[1] = { dst.data() };
    const auto n = c.fadeIn ? applyFadeIn (s, d, c.frames, 1, c.length, c.position, c.curve)
                            : applyFadeOut (s, d, c.frames, 1, c.length, c.position, c.curve);
    EXPECT_EQ (n, c.frames);
    return dst;
}
} // namespace

TEST (CPcmKernels, FadesFollowTheRampTable)
{
    // Fading in gives (position + i) / length and fading out 1 - (position + i + 1) / length, both
    // held within 0 to 1, so the first frame out of a 4-frame ramp is already 0.75. Curve 1
    // squares the gain: frame 3 at position -2 is ramp step 1, giving 0.25 * 0.25 = 0.0625.
    const FadeCase cases[] = {
        { "in linear", true, 4, 0, 6, 0, { 0, 0.25f, 0.5f, 0.75f, 1, 1 } },
        { "out linear", false, 4, 0, 6, 0, { 0.75f, 0.5f, 0.25f, 0, 0, 0 } },
        { "in squared before start", true, 4, -2, 4, 1, { 0, 0, 0, 0.0625f } },
        { "in wholly before", true, 4, -5, 4, 1, { 0, 0, 0, 0 } },
        { "in wholly after", true, 4, 5, 4, 1, { 1, 1, 1, 1 } },
        { "in length 0 is the block", true, 0, 0, 4, 0, { 0, 0.25f, 0.5f, 0.75f } },
        { "out wholly before", false, 4, -5, 4, 0, { 1, 1, 1, 1 } },
        { "out wholly after", false, 4, 5, 4, 0, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto got = runFade (c);
        for (size_t i = 0; i < c.gains.size(); ++i)
            EXPECT_FLOAT_EQ (got[i], c.gains[i]) << "frame " << i;
    }
}

TEST (CPcmKernels, FadeOfZeroFramesAndNullDestinationsTouchNothing)
{
    float a[4] = { 1, 1, 1, 1 };
    const float* s[2] = { a, a };
    float* d[2] = { nullptr, nullptr };
    EXPECT_EQ (applyFadeIn (s, d, 0, 2, 4, 0, 0), 0u);
    EXPECT_EQ (applyFadeOut (s, d, 4, 2, 4, 0, 0), 4u);
}

TEST (CPcmKernels, DecibelHalfStepsTable)
{
    // Results move in half-decibel steps from -60 to 3.5: 0.0011 is about -59.17 dB and gives -59,
    // while 2.0, about 6.02 dB, is held at 3.5.
    const std::pair<float, float> cases[] = {
        { 1.0f, 0.0f }, { 0.0f, -60.0f }, { 0.001f, -60.0f }, { 0.0011f, -59.0f }, { 2.0f, 3.5f },
        { std::numeric_limits<float>::quiet_NaN(), 3.5f }, { 1.4125375f, 3.0f },
    };
    for (const auto& [level, dB] : cases)
        EXPECT_EQ (gainToDecibelsHalfSteps (level), dB) << level;
    const float block[] = { 0.1f, -0.5f, 0.25f };
    // peakAbs answers in decibels, unlike peakAbsOfChannels, which returns the linear level; an
    // empty block gives the floor.
    EXPECT_EQ (peakAbs (block, 3), gainToDecibelsHalfSteps (0.5f));
    EXPECT_EQ (peakAbs (block, 0), -60.0f);
}

TEST (CPcmKernels, PeaksAndSilence)
{
    float a[] = { 0.0f, -0.75f, 0.5f };
    float b[] = { 0.0f, -0.0f, 0.0f };
    const float* both[2] = { a, b };
    const float* silent[1] = { b };
    EXPECT_FLOAT_EQ (peakAbsOfChannels (both, 3, 2), 0.75f);
    EXPECT_EQ (peakAbsOfChannels (both, 0, 2), 0.0f);
    EXPECT_TRUE (isSilent (silent, 3, 1));
    b[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (isSilent (silent, 3, 1));
}

TEST (CPcmKernels, ScaleCopyAddFill)
{
    float a[4] = { 1, 2, 3, 4 }, b[4] = {};
    float* ch[2] = { a, nullptr };
    const float* cs[2] = { a, nullptr };
    scaleChannels (cs, ch, 4, 2, 0.5f);
    EXPECT_FLOAT_EQ (a[3], 2.0f);
    float* dst[1] = { b };
    const float* src[1] = { a };
    // Halving left 1.5 and 2 in a[2] and a[3]; two samples go from source index 2 to destination
    // index 1.
    copyChannelSamples (src, dst, 2, 1, 2, 1);
    EXPECT_FLOAT_EQ (b[1], 1.5f);
    EXPECT_FLOAT_EQ (b[2], 2.0f);
    const float add[1] = { 1.0f };
    addConstantToChannels (add, dst, 2, 1, 2);
    EXPECT_FLOAT_EQ (b[3], 1.0f);
    const uint32_t one = 0x3F800000u;
    fillChannelsWithValue (&one, dst, 4, 1, 0);
    EXPECT_FLOAT_EQ (b[0], 1.0f);
    uint8_t bytes[4] = {};
    uint8_t* d8[2] = { bytes, nullptr };
    // Three bytes are filled from offset 1, so bytes[0] keeps its zero, and the null second
    // channel is skipped.
    EXPECT_EQ (fillDsdSilence (d8, 3, 2, 1, false), 3);
    EXPECT_EQ (bytes[0], 0);
    EXPECT_EQ (bytes[3], 0x96);
}

TEST (CPcmKernels, GuardSetsTheFlushModeAndRestoresTheCaller)
{
#if KELPIE_HAS_MXCSR
    EXPECT_EQ (getMxcsrFlushMode(), hasSse2() ? 0xFFC0u : 0xFF80u);
    const unsigned before = _mm_getcsr();
    {
        CFloatModeGuard guard;
        EXPECT_EQ (_mm_getcsr() & 0xFFC0u, getMxcsrFlushMode());
        // Flush-to-zero: a product below the normal range comes out as 0.
        volatile float tiny = 1e-30f;
        // volatile keeps the product from being folded at compile time, where the guard's mode
        // would not apply.
        volatile float r = tiny * 1e-10f;
        EXPECT_EQ (r, 0.0f);
        // Rounding toward zero: 1 + 2^-24 * 1.5 truncates to 1.
        volatile float one = 1.0f, bit = 8.940697e-08f;
        EXPECT_EQ (one + bit, 1.0f);
    }
    EXPECT_EQ (_mm_getcsr(), before);
#endif
}

TEST (CPcmKernels, PackingWorkedValues)
{
    // Packing to 16 bits rounds on the dropped half: 0x8000 lifts 0x1234 to 0x1235 and 0x7FFF does
    // not. The largest word stays at 0x7FFF instead of wrapping to a negative value.
    const int32_t words[3] = { 0x12348000, 0x12347FFF, 0x7FFFFFFF };
    const int32_t* src[1] = { words };
    uint8_t out[6] = {};
    intToPackedBigEndian (src, out, 3, 1, 16, 0);
    const uint8_t expected[6] = { 0x12, 0x35, 0x12, 0x34, 0x7F, 0xFF };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (out[i], expected[i]) << i;
    const uint8_t le[3] = { 0x01, 0x02, 0x83 };
    int32_t word = 0;
    int32_t* dst[1] = { &word };
    packedLittleEndianToInt (le, dst, 1, 1, 24, 0);
    EXPECT_EQ (static_cast<uint32_t> (word), 0x83020100u);
}
