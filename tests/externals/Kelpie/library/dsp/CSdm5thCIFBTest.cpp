/*
 * Tests the one-bit modulator, its filtered and oversampling front ends, and the filters they are
 * checked alongside. The core check runs the modulator and a plain reference over the same signals
 * and block splits and demands identical bytes, which works only if both see the same blocks.
 * Other tests pin down state that outlives a call: leftover samples, the first-sound flag, dither
 * scale, overload flags and filter history. The filters are compared with direct sums over their
 * own coefficients.
 */
#include "externals/Kelpie/library/dsp/CDsdFilter.h"
#include "externals/Kelpie/library/dsp/CDsdFilteredSdm.h"
#include "externals/Kelpie/library/dsp/COversamplingFilter.h"
#include "externals/Kelpie/library/dsp/COversamplingSdm.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using Signal = std::vector<std::vector<float>>; // [channel][sample]

// The modulator written out from its definition: plain loops, one lane at a time, one dither draw per
// bit time shared by every channel, under the same floating-point mode (round toward zero, flush to
// zero, denormals are zero). It takes the same block split as the modulator under test, since the
// dither scale and the wait for the first sound are decided per block.
class ReferenceModulator
{
public:
    explicit ReferenceModulator (int channels) : lanes (channels), x (channels), pending (channels) {}

    std::vector<std::vector<uint8_t>> run (const Signal& in, const std::vector<size_t>& blocks)
    {
        const unsigned saved = _mm_getcsr();
        // The mode changes rounding for the whole thread, so the caller's value is saved first and
        // put back after the last block.
        _mm_setcsr (0xFFC0);
        std::vector<std::vector<uint8_t>> out (static_cast<size_t> (lanes));
        size_t pos = 0, b = 0;
        const size_t total = in[0].size();
        while (pos < total)
        {
            // The list of sizes is reused from the start when it runs out, and the last block is
            // cut to the samples that remain.
            const size_t n = std::min (blocks[b++ % blocks.size()], total - pos);
            block (in, pos, n, out);
            pos += n;
        }
        _mm_setcsr (saved);
        return out;
    }

private:
    // State of one channel, kept across blocks. The fields x0 to x4 are the integrators, v is the
    // last output level (0 before the first bit), and byte and bits hold an unfinished output
    // byte.
    struct Lane
    {
        float x0 = 0, x1 = 0, x2 = 0, x3 = 0, x4 = 0, v = 0;
        unsigned byte = 0;
        int bits = 0;
    };

    static float clamp (float value, float lo, float hi) { return std::min (std::max (value, lo), hi); }

    void block (const Signal& in, size_t pos, size_t n, std::vector<std::vector<uint8_t>>& out)
    {
        if (! started)
        {
            // Silence counts only if every sample of every lane in the block is zero. The block
            // holding the first sound is modulated from its start: with blocks of 4096 and a tone
            // from sample 5000, the second block runs its 904 leading zeros through the loop.
            bool silent = true;
            for (int c = 0; c < lanes; ++c)
                for (size_t i = 0; i < n; ++i)
                    silent = silent && in[static_cast<size_t> (c)][pos + i] == 0.0f;
            if (silent)
            {
                // Samples beyond the last whole byte are dropped, not kept for later, so a silent
                // block of 13 yields one byte. The dither generator does not advance here either.
                for (int c = 0; c < lanes; ++c)
                    out[static_cast<size_t> (c)].insert (out[static_cast<size_t> (c)].end(), n / 8, 0x96);
                return;
            }
            started = true;
        }
        float peak = 0.0f;
        for (int c = 0; c < lanes; ++c)
            for (size_t i = 0; i < n; ++i)
                peak = std::max (peak, std::fabs (in[static_cast<size_t> (c)][pos + i]));
        // One scale serves all lanes, chosen from the loudest sample of the block. The comparisons
        // are strict, so a peak of exactly 0.036 already turns dither off.
        const float scale = peak < 0.0078f ? CSdm5thCIFB::quietDitherScale()
                                           : (peak < 0.036f ? CSdm5thCIFB::mediumDitherScale() : 0.0f);
        // Bits are decided per bit time across the lanes, so the draw is shared.
        for (size_t i = 0; i < n; ++i)
        {
            // The unsigned product wraps modulo 2^32 by design. The draw advances even when scale
            // is 0, so its place in the sequence depends only on the samples modulated since the
            // first sound.
            r = r * 196314165u + 907633515u;
            // Reading the word as signed centres the dither on zero. The scale already contains
            // the factor 2^-31, so the quiet setting gives values within about 0.15 either way.
            const float d = static_cast<float> (static_cast<int32_t> (r)) * scale;
            for (int c = 0; c < lanes; ++c)
            {
                Lane& l = x[static_cast<size_t> (c)];
                const float s = in[static_cast<size_t> (c)][pos + i];
                // The grouping of the terms is part of the definition: float sums depend on their
                // order, and one different rounding could flip a bit. The current input is absent
                // here; it enters at n0 and climbs one integrator per sample, so it first affects
                // a decision four samples later.
                float u = ((0.0f - l.v) + l.x4) + l.x3 * 0.5f;
                u = u + d;
                // The sign bit is tested instead of comparing with zero, so an exact positive
                // zero, as on a fresh lane without dither, gives a 1.
                const unsigned bit = std::signbit (u) ? 0u : 1u;
                const float vNew = bit != 0 ? 1.0f : -1.0f;
                // This stage subtracts the previous output l.v, while the other four use vNew. All
                // five are computed from the old state and stored together below; updating in
                // place would feed new values into later lines.
                const float n4 = clamp ((l.x3 * 0.5f + l.x4) - l.v, -4.0f, 4.0f);
                const float n3 = clamp (((-0.00390625f * l.x4 + 0.25f * l.x2) + l.x3) - vNew, -4.0f, 4.0f);
                const float n2 = clamp ((0.125f * l.x1 + l.x2) - vNew, -4.0f, 4.0f);
                const float n1 = clamp (((0.0625f * l.x0 + -0.00390625f * l.x2) + l.x1) - vNew, -8.0f, 8.0f);
                // The limits keep the integrators finite when the input exceeds what the loop can
                // follow, as the 1.3 full scale sweep does.
                const float n0 = clamp ((s + l.x0) - vNew, -16.0f, 16.0f);
                l.x0 = n0, l.x1 = n1, l.x2 = n2, l.x3 = n3, l.x4 = n4, l.v = vNew;
                // Shifting left puts the earliest sample in the top bit of the finished byte.
                l.byte = (l.byte << 1) | bit;
                if (++l.bits == 8)
                {
                    out[static_cast<size_t> (c)].push_back (static_cast<uint8_t> (l.byte));
                    l.byte = 0;
                    l.bits = 0;
                }
            }
        }
    }

    int lanes;
    std::vector<Lane> x;
    std::vector<int> pending;
    bool started = false;
    uint32_t r = 22222;
};

// Feeds the signal in blocks and joins the bytes returned. All channels must have the length of
// the first, and there must be at least one channel.
std::vector<std::vector<uint8_t>> runModulator (CSdm5thCIFB& m, const Signal& in, const std::vector<size_t>& blocks)
{
    const auto lanes = in.size();
    std::vector<std::vector<uint8_t>> out (lanes);
    std::vector<std::vector<uint8_t>> scratch (lanes);
    size_t pos = 0, b = 0;
    const size_t total = in[0].size();
    while (pos < total)
    {
        const size_t n = std::min (blocks[b++ % blocks.size()], total - pos);
        std::vector<const float*> x (lanes);
        std::vector<unsigned char*> y (lanes);
        for (size_t c = 0; c < lanes; ++c)
        {
            // Up to seven samples may be waiting from earlier calls, so a block can complete one
            // byte more than n / 8. With seven waiting, a block of one sample already writes a
            // byte.
            scratch[c].assign (n / 8 + 2, 0);
            x[c] = in[c].data() + pos;
            y[c] = scratch[c].data();
        }
        // The returned bit count differs from n when a byte is left open or completed, so it, not
        // n, decides how much is copied.
        const int bits = m.process (x.data(), y.data(), static_cast<int> (n));
        EXPECT_EQ (bits % 8, 0);
        for (size_t c = 0; c < lanes; ++c)
            out[c].insert (out[c].end(), scratch[c].begin(), scratch[c].begin() + bits / 8);
        pos += n;
    }
    return out;
}

constexpr double rate = 2822400.0;

// Tones are shifted by one radian per channel, so a mix-up between lanes would show in the bytes.
// An unknown kind yields silence.
Signal makeSignal (const std::string& kind, int channels, size_t n)
{
    Signal s (static_cast<size_t> (channels), std::vector<float> (n, 0.0f));
    for (int c = 0; c < channels; ++c)
        for (size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i) / rate;
            float& v = s[static_cast<size_t> (c)][i];
            if (kind == "silence then tone")
                v = i < 5000 ? 0.0f : static_cast<float> (0.4 * std::sin (2 * M_PI * 1000.0 * t + c));
            else if (kind == "dc 0.5")
                v = 0.5f;
            else if (kind == "overloading sweep") // 1.3 full scale, 100 Hz to 40 kHz
                v = static_cast<float> (1.3 * std::sin (2 * M_PI * (100.0 * t + 0.5 * (40000.0 - 100.0) / (n / rate) * t * t) + c));
            else if (kind == "quiet")
                v = static_cast<float> (0.005 * std::sin (2 * M_PI * 3000.0 * t + c));
        }
    return s;
}
} // namespace

TEST (CSdm5thCIFB, EqualsTheReferenceModulatorBitForBitForAnyBlockSplit)
{
    // The uneven split leaves partial bytes between calls, blocks of 8 decide the dither anew for
    // each byte, and 65536 passes the whole signal at once. One round of the uneven sizes covers
    // 2510 samples but gives only 311 bytes in silence, because each block drops its own
    // remainder.
    const std::vector<std::vector<size_t>> splits = {{4096}, {1, 7, 13, 100, 333, 8, 2048}, {8}, {65536}};
    for (const std::string kind : {"silence then tone", "dc 0.5", "overloading sweep", "quiet"})
        for (int channels = 1; channels <= 4; ++channels)
            for (const auto& split : splits)
            {
                SCOPED_TRACE (kind + ", " + std::to_string (channels) + " channels, first block " + std::to_string (split[0]));
                const Signal in = makeSignal (kind, channels, 40000);
                CSdm5thCIFB ours (channels);
                ReferenceModulator reference (channels);
                const auto a = runModulator (ours, in, split);
                const auto b = reference.run (in, split);
                for (int c = 0; c < channels; ++c)
                {
                    // Lengths are compared first, since dropped samples in leading silence make
                    // the output shorter than the input divided by 8.
                    ASSERT_EQ (a[static_cast<size_t> (c)].size(), b[static_cast<size_t> (c)].size());
                    ASSERT_TRUE (a[static_cast<size_t> (c)] == b[static_cast<size_t> (c)]) << "channel " << c;
                }
            }
}

TEST (CSdm5thCIFB, RestoresTheCallersFloatingPointMode)
{
    const unsigned saved = _mm_getcsr();
    _mm_setcsr (0x1F80);
    CSdm5thCIFB m (2);
    // The first block of 4096 is all silence and the second contains the tone, so both paths
    // through the modulator run before the mode is checked.
    const Signal in = makeSignal ("silence then tone", 2, 9000);
    runModulator (m, in, {4096});
    // The mask removes the six sticky exception flags, which ordinary arithmetic may set; only the
    // control bits have to match.
    EXPECT_EQ (_mm_getcsr() & ~0x3Fu, 0x1F80u);
    _mm_setcsr (saved);
}

TEST (CSdm5thCIFB, SilenceBeforeTheFirstSoundIsWrittenAsIdleBytes)
{
    CSdm5thCIFB m (1);
    std::vector<float> zeros (4096, 0.0f);
    std::vector<uint8_t> out (600, 0);
    const float* x[1] = {zeros.data()};
    unsigned char* y[1] = {out.data()};
    EXPECT_EQ (m.process (x, y, 4096), 4096);
    EXPECT_TRUE (std::all_of (out.begin(), out.begin() + 512, [] (uint8_t b) { return b == 0x96; }));
    std::fill (out.begin(), out.end(), 0);
    // 4093 samples make 511 whole bytes, or 4088 bits. The five left over are discarded, so
    // nothing is pending, and byte 511 keeps the 0 written by the fill.
    EXPECT_EQ (m.process (x, y, 4093), 4088);
    EXPECT_EQ (out[510], 0x96);
    EXPECT_EQ (out[511], 0);
    EXPECT_EQ (m.getPendingSamples(), 0);
    EXPECT_FALSE (m.isStarted());

    // After the first sound, silence is modulated like any signal.
    std::vector<float> one (8, 0.0f);
    one[3] = 0.25f;
    const float* x1[1] = {one.data()};
    EXPECT_EQ (m.process (x1, y, 8), 8);
    EXPECT_TRUE (m.isStarted());
    EXPECT_EQ (m.process (x, y, 4096), 4096);
    EXPECT_FALSE (std::all_of (out.begin(), out.begin() + 512, [] (uint8_t b) { return b == 0x96; }));
}

TEST (CSdm5thCIFB, FiveSamplesWaitForThreeMoreToMakeAByte)
{
    std::vector<float> s = {0.3f, -0.2f, 0.1f, 0.4f, 0.0f, -0.3f, 0.2f, 0.25f};
    CSdm5thCIFB split (1), whole (1);
    uint8_t a = 0, b = 0;
    unsigned char* ya[1] = {&a};
    unsigned char* yb[1] = {&b};
    const float* x0[1] = {s.data()};
    const float* x5[1] = {s.data() + 5};
    // Once sound has begun, incomplete bytes are kept: five samples return no bits, and three more
    // return all eight. The result must equal a single call with eight.
    EXPECT_EQ (split.process (x0, ya, 5), 0);
    EXPECT_EQ (split.getPendingSamples(), 5);
    EXPECT_EQ (split.process (x5, ya, 3), 8);
    EXPECT_EQ (whole.process (x0, yb, 8), 8);
    EXPECT_EQ (a, b);
    // The first sample decides the top bit: an input only there flips it against silence's pattern.
    CSdm5thCIFB first (1);
    std::vector<float> lead = {0.9f, 0, 0, 0, 0, 0, 0, 0};
    const float* xl[1] = {lead.data()};
    uint8_t c = 0;
    unsigned char* yc[1] = {&c};
    first.process (xl, yc, 8);
    EXPECT_EQ (c & 0x80, 0x80);
}

TEST (CSdm5thCIFB, DitherScaleFollowsTheBlockPeak)
{
    struct Case
    {
        float peak;
        bool dither;
        float scale;
    };
    // The cases sit on both sides of each threshold: 0.0077 is still quiet, 0.0078 is already
    // medium, and 0.036 itself gets none. With dither disabled the scale is 0 at any level.
    const Case cases[] = {
        {0.0077f, true, CSdm5thCIFB::quietDitherScale()},
        {0.0078f, true, CSdm5thCIFB::mediumDitherScale()},
        {0.0359f, true, CSdm5thCIFB::mediumDitherScale()},
        {0.036f, true, 0.0f},
        {0.5f, true, 0.0f},
        {0.001f, false, 0.0f},
        {0.02f, false, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.peak);
        CSdm5thCIFB m (2);
        m.setDither (c.dither);
        std::vector<float> l (64, 0.0f), r (64, 0.0f);
        // A negative sample in the second channel shows that the peak is taken by magnitude and
        // over all channels.
        r[10] = -c.peak;
        uint8_t o[2][8];
        const float* x[2] = {l.data(), r.data()};
        unsigned char* y[2] = {o[0], o[1]};
        m.process (x, y, 64);
        EXPECT_EQ (m.getCurrentDitherScale(), c.scale);
    }
    EXPECT_FLOAT_EQ (CSdm5thCIFB::quietDitherScale() * 2147483648.0f, 0.15f);
    EXPECT_FLOAT_EQ (CSdm5thCIFB::mediumDitherScale() * 2147483648.0f, 0.125f);
}

TEST (CSdm5thCIFB, OneDrawServesEveryLaneAndSpareLanesRepeatChannels)
{
    // Equal channels give equal bytes even with dither, since they share every draw.
    const Signal q = makeSignal ("quiet", 1, 20000);
    // The signal peaks at 0.005, below the quiet threshold of 0.0078, so dither is active and
    // separate draws per channel could make the bytes differ.
    const Signal in = {q[0], q[0], q[0]};
    CSdm5thCIFB m (3);
    const auto out = runModulator (m, in, {4096});
    EXPECT_EQ (out[0], out[1]);
    EXPECT_EQ (out[0], out[2]);
}

TEST (CSdm5thCIFB, AverageOfTheBitsFollowsAConstantInput)
{
    for (const float a : {0.25f, -0.1f, 0.03f})
    {
        const Signal in = {std::vector<float> (1 << 17, a)};
        CSdm5thCIFB m (1);
        const auto out = runModulator (m, in, {4096});
        double sum = 0.0;
        // A byte with p ones adds p - (8 - p), which is 2p - 8. For an input of 0.25 the average
        // is five ones per byte, which adds 2, and 2 / 8 gives back 0.25.
        for (const uint8_t b : out[0])
            sum += 2.0 * __builtin_popcount (b) - 8.0;
        EXPECT_NEAR (sum / (8.0 * out[0].size()), a, 0.002) << a;
    }
}

TEST (CSdm5thCIFB, InputLevelIsRelativeToHalfModulation)
{
    CSdm5thCIFB m (1);
    std::vector<float> s (64, 0.0f);
    s[20] = 0.5f;
    uint8_t o[8];
    const float* x[1] = {s.data()};
    unsigned char* y[1] = {o};
    m.process (x, y, 64);
    EXPECT_NEAR (m.getInputLevelDb (0), 0.0206, 1e-4);
    // Reading the level also resets it: with no new samples in between, the second call answers 54
    // dB lower.
    EXPECT_NEAR (m.getInputLevelDb (0), -53.9794, 1e-4);
}

TEST (CSdm5thCIFB, OverloadIsReportedOnceAndCleared)
{
    CSdm5thCIFB m (2);
    const Signal in = {std::vector<float> (4096, 0.1f), std::vector<float> (4096, 3.0f)};
    runModulator (m, in, {4096});
    EXPECT_FALSE (m.isChannelOverloaded (0));
    EXPECT_TRUE (m.isChannelOverloaded (1));
    // The query clears the flag for that channel, so asking again gives false. A channel number
    // out of range, such as 7, also gives false.
    EXPECT_FALSE (m.isChannelOverloaded (1));
    EXPECT_FALSE (m.isChannelOverloaded (7));
    // The flag was consumed above, so a second overloading run is needed before the query over all
    // channels can be tested.
    runModulator (m, in, {4096});
    EXPECT_TRUE (m.isOverloaded());
    EXPECT_FALSE (m.isOverloaded());
    // Stage 5 and channel 2 lie just past the five integrators and two channels, and such reads
    // answer 0.
    EXPECT_EQ (m.getIntegratorValue (5, 0), 0.0f);
    EXPECT_EQ (m.getIntegratorValue (0, 2), 0.0f);
    EXPECT_NE (m.getIntegratorValue (0, 1), 0.0f);
}

TEST (CSdm5thCIFB, ResetGivesTheSameOutputAgain)
{
    CSdm5thCIFB m (2);
    const Signal in = makeSignal ("silence then tone", 2, 20000);
    const auto a = runModulator (m, in, {1000});
    // Reset must also forget that sound has begun. Otherwise the five silent blocks of 1000 at the
    // start would be modulated the second time instead of giving 125 idle bytes each.
    m.reset();
    EXPECT_FALSE (m.isStarted());
    const auto b = runModulator (m, in, {1000});
    EXPECT_EQ (a, b);
}

TEST (CSdm5thCIFB, DelaysOfTheModulatorsAndFrontEnds)
{
    EXPECT_EQ (CSdm5thCIFB (2).getDelay(), 16u);
    // The 52 equals the modulator's own 16 plus the 36 that CDsdFilter reports for its default
    // design.
    EXPECT_EQ (CDsdFilteredSdm (2).getDelay(), 52u);
    struct Case
    {
        int ratio;
        unsigned delay;
    };
    for (const Case c : {Case {8, 2}, Case {16, 1}, Case {32, 0}, Case {7, 2}})
    {
        COversamplingSdm o (2);
        EXPECT_EQ (o.setRatio (c.ratio), c.ratio);
        EXPECT_EQ (o.getDelay(), c.delay) << c.ratio;
        EXPECT_EQ (o.getUpFactor(), static_cast<unsigned> (c.ratio));
        EXPECT_EQ (o.getDownFactor(), 1u);
    }
    COversamplingSdm big (1);
    // setRatio returns the ratio in force, so callers have to use the result: 40 is limited to 32,
    // while 7 above is accepted unchanged.
    EXPECT_EQ (big.setRatio (40), 32);
}

TEST (COversamplingSdm, RunsInChunksAndGivesTheSameBitsForAnyCallSize)
{
    COversamplingSdm a (2), b (2);
    a.setRatio (8);
    b.setRatio (8);
    std::vector<float> s (1000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float> (0.3 * std::sin (0.05 * static_cast<double> (i)));
    std::vector<uint8_t> oa (2 * 1000), ob (2 * 1000);
    const float* x[2] = {s.data(), s.data()};
    unsigned char* ya[2] = {oa.data(), oa.data() + 1000};
    EXPECT_EQ (a.process (x, ya, 512), 4096);
    const float* x2[2] = {s.data() + 512, s.data() + 512};
    // At ratio 8 each input sample becomes eight bits, or one byte, so the output offset in bytes
    // equals the input offset of 512 samples.
    unsigned char* ya2[2] = {oa.data() + 512, oa.data() + 1000 + 512};
    EXPECT_EQ (a.process (x2, ya2, 488), 3904);
    unsigned char* yb[2] = {ob.data(), ob.data() + 1000};
    EXPECT_EQ (b.process (x, yb, 1000), 8000);
    EXPECT_EQ (oa, ob);
}

TEST (CDsdFilteredSdm, GivesTheSameBitsForAnyCallSizeAndRefusesMoreThanTwoChannels)
{
    // Without dither and without leading silence nothing is decided per call.
    Signal in = makeSignal ("overloading sweep", 2, 30000);
    // The sweep is lowered to a peak of 0.52. Channel 1 starts one radian into its sine, so even
    // the first call of 17 samples contains sound.
    for (auto& ch : in)
        for (auto& v : ch)
            v *= 0.4f;
    CDsdFilteredSdm a (2), b (2);
    a.setDither (false);
    b.setDither (false);
    EXPECT_EQ (runModulator (a, in, {30000}), runModulator (b, in, {17, 5000, 999}));
    CDsdFilteredSdm three (3), none (0);
    EXPECT_FALSE (three.isUsable());
    EXPECT_FALSE (none.isUsable());
    std::vector<float> s (64, 0.1f);
    std::vector<uint8_t> o (64);
    const float* x[3] = {s.data(), s.data(), s.data()};
    unsigned char* y[3] = {o.data(), o.data(), o.data()};
    // An unusable object still accepts the call and reports 0 bits.
    EXPECT_EQ (three.process (x, y, 64), 0);
    COversamplingSdm four (4);
    EXPECT_FALSE (four.isUsable());
}

TEST (CDsdFilter, DesignLengthsAndTheSettledLevelOfAllOnes)
{
    CDsdFilter f (1);
    EXPECT_EQ (f.getTaps(), 73u);
    EXPECT_EQ (f.getDelay(), 36u);
    double sum = 0.0;
    // Only half of the symmetric filter is needed: 36 coefficients count twice and the centre one,
    // at index 36, once. The total is the level for a stream of all ones.
    for (unsigned i = 0; i < 36; ++i)
        sum += 2.0 * f.getCoefficients()[i];
    sum += f.getCoefficients()[36];
    EXPECT_NEAR (sum, 1.0034, 5e-4);

    std::vector<uint8_t> ones (32, 0xFF), idle (32, 0x96), idle69 (32, 0x69);
    std::vector<float> out (256);
    for (const auto* bytes : {&ones, &idle, &idle69})
    {
        // Clears the history, so that the previous pattern does not leak into the next one.
        f.reset();
        const unsigned char* x[1] = {bytes->data()};
        float* y[1] = {out.data()};
        EXPECT_EQ (f.processDsdBytes (x, y, 256), 256u);
        const double expected = bytes == &ones ? sum : 0.0;
        // The first 73 outputs are skipped because they may still include history from before the
        // pattern. Both idle bytes hold four ones and four zeros, so they average to 0, but the
        // filter leaves a small ripple and needs the wider tolerance.
        for (size_t i = 73; i < 256; ++i)
            ASSERT_NEAR (out[i], expected, bytes == &ones ? 1e-5 : 0.05) << i;
    }

    // An even length is raised to the next odd one, 74 to 75, and lengths are capped at 127. The
    // delay is half of the length less one, here 63.
    f.setFilter (74, 2822400, 68000, 0.0);
    EXPECT_EQ (f.getTaps(), 75u);
    f.setFilter (200, 2822400, 68000, 0.0);
    EXPECT_EQ (f.getTaps(), 127u);
    EXPECT_EQ (f.getDelay(), 63u);
}

TEST (CDsdFilter, EqualsADirectConvolutionForOddLengths)
{
    std::mt19937 gen (5);
    std::uniform_real_distribution<float> d (-1.0f, 1.0f);
    std::vector<float> in (700);
    for (auto& v : in)
        v = d (gen);
    for (const int taps : {1, 3, 5, 33, 73, 75, 101, 127})
    {
        SCOPED_TRACE (taps);
        CDsdFilter f (1);
        f.setFilter (taps, 2822400, 100000, 0.0);
        const float* c = f.getCoefficients();
        const int h = taps / 2;
        std::vector<float> out (in.size());
        // In two calls, in place, to see the history carried.
        std::vector<float> work = in;
        float* io[1] = {work.data()};
        f.process (io, io, 300);
        float* io2[1] = {work.data() + 300};
        f.process (io2, io2, 400);
        for (size_t n = 0; n < in.size(); ++n)
        {
            double y = 0.0;
            for (int k = 0; k < taps; ++k)
            {
                const long idx = static_cast<long> (n) - k;
                // Coefficients are read only up to the centre and mirrored beyond it. With five
                // taps h is 2, so k = 3 uses c[1] and k = 4 uses c[0].
                const double coeff = c[k <= h ? k : taps - 1 - k];
                // Input before the first sample counts as zero, which matches the empty history of
                // a new filter.
                y += idx >= 0 ? coeff * in[static_cast<size_t> (idx)] : 0.0;
            }
            ASSERT_NEAR (work[n], y, 1e-5) << n;
        }
    }
}

TEST (COversamplingFilter, ImpulseGivesTheLongDesignPhaseByPhase)
{
    COversamplingFilter f (1);
    f.setAttenuation (120.0);
    f.setOversampling (57, 88200, 41000, 4, 0.0);
    EXPECT_EQ (f.getUpFactor(), 4u);
    EXPECT_EQ (f.getDownFactor(), 1u);
    std::vector<float> in (20, 0.0f), out (80, 0.0f);
    in[0] = 1.0f;
    float* x[1] = {in.data()};
    float* y[1] = {out.data()};
    EXPECT_EQ (f.process (x, y, 20), 80u);
    const auto* d = f.getDesigner();
    double sum = 0.0;
    for (int n = 0; n < 57; ++n)
    {
        // A single 1 at the input makes each output equal one coefficient, so the order of the
        // filter phases is checked along with the values.
        EXPECT_NEAR (out[static_cast<size_t> (n)], static_cast<double> (d->getCoefficient (n)), 1e-7) << n;
        sum += out[static_cast<size_t> (n)];
    }
    // Raising the rate by 4 spreads each input over four phases, so a total of 4 keeps the average
    // gain per phase at 1.
    EXPECT_NEAR (sum, 4.0, 1e-3); // the design carries the factor
    for (size_t n = 57; n < 80; ++n)
        EXPECT_EQ (out[n], 0.0f);
}
