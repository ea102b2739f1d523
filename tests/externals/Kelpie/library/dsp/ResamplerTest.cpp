#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/dsp/CFsConverter.h"
#include "externals/Kelpie/library/dsp/CFsCwInterpolation.h"
#include "externals/Kelpie/library/dsp/CLinearInterpolation.h"
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = d (gen);
    return v;
}

// Runs a single-channel filter over the signal in blocks of the given sizes (cycled) and gathers
// every output sample.
template <typename Filter>
std::vector<float> runInBlocks (Filter& f, std::vector<float> in, const std::vector<unsigned>& sizes, size_t outPerIn)
{
    std::vector<float> out;
    std::vector<float> buf;
    size_t pos = 0, i = 0;
    while (pos < in.size())
    {
        const unsigned n = static_cast<unsigned> (std::min<size_t> (sizes[i++ % sizes.size()], in.size() - pos));
        buf.assign (n * outPerIn + 8, 0.0f);
        float* x[1] = { in.data() + pos };
        float* y[1] = { buf.data() };
        const unsigned m = f.process (x, y, n);
        out.insert (out.end(), buf.begin(), buf.begin() + m);
        pos += n;
    }
    return out;
}
} // namespace

TEST (CFsConverter, Ratio160Over147Turns1470FramesInto1600)
{
    CFsConverter c (1);
    c.design (4800, 44100, 20000, 160, 147, 0.0);
    EXPECT_EQ (c.getUpFactor(), 160u);
    EXPECT_EQ (c.getDownFactor(), 147u);
    std::vector<float> in = noise (1470 * 3, 1);
    const unsigned start = c.getCarriedPhase();
    std::vector<float> out (1700);
    for (int block = 0; block < 3; ++block)
    {
        float* x[1] = { in.data() + block * 1470 };
        float* y[1] = { out.data() };
        EXPECT_EQ (c.process (x, y, 1470), 1600u);
        EXPECT_EQ (c.getCarriedPhase(), start);
    }
}

TEST (CFsConverter, OnePhaseIsAPlainFir)
{
    CFsConverter c (1);
    c.design (16, 44100, 5000, 1, 1, 0.0);
    const auto in = noise (200, 2);
    const auto out = runInBlocks (c, in, { 200 }, 1);
    ASSERT_EQ (out.size(), 200u);
    const float* h = c.getPhase (0);
    for (size_t i = 0; i < 200; ++i)
    {
        float expected = 0.0f;
        for (size_t j = 0; j < 16 && j <= i; ++j)
            expected += in[i - j] * h[j];
        EXPECT_NEAR (out[i], expected, 1e-6f) << i;
    }
}

TEST (CFsConverter, BlockSizesDoNotChangeTheOutput)
{
    CFsConverter a (1), b (1);
    a.design (4800, 44100, 20000, 160, 147, 0.0);
    b.design (4800, 44100, 20000, 160, 147, 0.0);
    const auto in = noise (5000, 3);
    EXPECT_EQ (runInBlocks (a, in, { 5000 }, 2), runInBlocks (b, in, { 1, 7, 300, 64, 1023 }, 2));
}

TEST (CLinearInterpolation, WorkedValues)
{
    CLinearInterpolation li (2);
    EXPECT_EQ (li.setFactor (40), 32);
    EXPECT_EQ (li.setFactor (0), 1);
    EXPECT_EQ (li.setFactor (4), 4);
    float in[2] = { 0.0f, 1.0f };
    float out[8] = {};
    float* x[2] = { in, nullptr };
    float* y[2] = { out, nullptr };
    EXPECT_EQ (li.process (x, y, 2), 8);
    const float expected[8] = { 0, 0, 0, 0, 0, 0.25f, 0.5f, 0.75f };
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (out[i], expected[i]) << i;
    // A block of 0 frames keeps the last sample: the next group starts from 1.
    EXPECT_EQ (li.process (x, y, 0), 0);
    float next[1] = { 1.0f };
    float* x2[2] = { next, nullptr };
    li.process (x2, y, 1);
    EXPECT_FLOAT_EQ (out[0], 1.0f);
    EXPECT_FLOAT_EQ (out[3], 1.0f);
}

TEST (CDecimationFilter, LengthsAreRoundedTo8kPlus1AndBlocksDoNotMatter)
{
    const std::pair<int, unsigned> lengths[] = { { 73, 73 }, { 145, 145 }, { 289, 249 }, { 80, 81 } };
    for (const auto& [asked, kept] : lengths)
    {
        CDecimationFilter d (1);
        d.setDecimation (asked, 2822400, 60000, 16, 0.0);
        EXPECT_EQ (d.getTaps(), kept) << asked;
    }
    CDecimationFilter whole (1), pieces (1);
    for (auto* d : { &whole, &pieces })
    {
        d->setAttenuation (82.0);
        d->setDecimation (73, 2822400, 60000, 16, 6.020599913279624);
    }
    const auto in = noise (4000, 4);
    const auto a = runInBlocks (whole, in, { 4000 }, 1);
    const auto b = runInBlocks (pieces, in, { 5, 17, 333, 1 }, 1);
    EXPECT_EQ (a.size(), 250u);
    EXPECT_EQ (a, b);
    // Output k sees input k * 16 as its newest sample: an impulse at 0 gives h[0], h[16], ...
    CDecimationFilter imp (1);
    imp.setDecimation (73, 2822400, 60000, 16, 0.0);
    std::vector<float> pulse (160, 0.0f);
    pulse[0] = 1.0f;
    const auto r = runInBlocks (imp, pulse, { 160 }, 1);
    ASSERT_EQ (r.size(), 10u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ (r[k], imp.getCoefficients()[k * 16]) << k;
}

TEST (CDecimationFilter, RunsInPlace)
{
    CDecimationFilter a (1), b (1);
    a.setDecimation (73, 2822400, 60000, 16, 0.0);
    b.setDecimation (73, 2822400, 60000, 16, 0.0);
    auto in = noise (1000, 5);
    const auto expected = runInBlocks (a, in, { 1000 }, 1);
    float* x[1] = { in.data() };
    const unsigned m = b.process (x, x, 1000);
    ASSERT_EQ (m, expected.size());
    for (unsigned i = 0; i < m; ++i)
        EXPECT_EQ (in[i], expected[i]);
}

TEST (CFsCwInterpolation, TwoBlocksEqualOneAndLongBlocksAreSplit)
{
    CFsCwInterpolation a (1), b (1), c (1);
    for (auto* f : { &a, &b, &c })
    {
        f->setAttenuation (85.0);
        ASSERT_TRUE (f->setConversion (384, 48000, 44100.0f, 22000, 16));
    }
    EXPECT_EQ (a.getUpFactor(), 262144u);
    EXPECT_EQ (a.getDownFactor(), static_cast<unsigned> (48000.0 * 16 / 44100.0 * 16384));
    const auto in = noise (40000, 6);
    const std::vector<float> first (in.begin(), in.begin() + 2000);
    EXPECT_EQ (runInBlocks (a, first, { 2000 }, 1), runInBlocks (b, first, { 1000 }, 1));
    // 40000 frames at 262144 units each pass 2^32: the call is split and equals small blocks.
    CFsCwInterpolation d (1);
    d.setAttenuation (85.0);
    d.setConversion (384, 48000, 44100.0f, 22000, 16);
    EXPECT_EQ (runInBlocks (c, in, { 40000 }, 1), runInBlocks (d, in, { 1000 }, 1));
    EXPECT_FALSE (d.setConversion (384, 0, 44100.0f, 22000, 16));
    EXPECT_FALSE (d.setConversion (384, 48000, 0.0f, 22000, 16));
}

TEST (CRealTimeFsConverterPcmOutput, PlanLatencyAndCountsByRatePair)
{
    struct Row
    {
        unsigned in, out;
        bool decimating, interpolating;
        unsigned phases, perPhase, decimatorTaps;
        double latency;
    };
    const Row rows[] = {
        { 44100, 44100, false, false, 0, 0, 0, 0.0 },
        { 48000, 44100, false, true, 16, 24, 0, 12.0 / 48000 },
        { 88200, 44100, false, true, 8, 48, 0, 24.0 / 88200 },
        { 96000, 44100, false, true, 8, 48, 0, 24.0 / 96000 },
        { 96000, 88200, false, true, 8, 24, 0, 12.0 / 96000 },
        { 176400, 44100, false, true, 4, 96, 0, 48.0 / 176400 },
        { 192000, 44100, false, true, 4, 96, 0, 48.0 / 192000 },
        { 192000, 176400, false, true, 4, 24, 0, 12.0 / 192000 },
        { 2822400, 44100, true, true, 4, 96, 73, 36.0 / 2822400 + 48.0 / 176400 },
        { 5644800, 176400, true, false, 0, 0, 145, 72.0 / 5644800 },
        { 11289600, 44100, true, true, 4, 96, 249, 124.0 / 11289600 + 48.0 / 176400 },
    };
    for (const auto& r : rows)
    {
        SCOPED_TRACE (std::to_string (r.in) + " -> " + std::to_string (r.out));
        CRealTimeFsConverterPcmOutput c (2);
        EXPECT_EQ (c.setSampleRates (r.in, r.out), r.in != 44100 || r.out != 44100);
        EXPECT_EQ (c.isConverting(), r.in != r.out);
        EXPECT_EQ (c.isDecimating(), r.decimating);
        EXPECT_EQ (c.isInterpolating(), r.interpolating);
        if (r.interpolating)
        {
            EXPECT_EQ (c.getInterpolator().getPhaseCount(), r.phases);
            EXPECT_EQ (c.getInterpolator().getCoefficientsPerPhase(), r.perPhase);
        }
        if (r.decimating)
        {
            EXPECT_EQ (c.getDecimator().getTaps(), r.decimatorTaps);
        }
        EXPECT_NEAR (c.getLatency(), r.latency, 1e-15);
    }
    CRealTimeFsConverterPcmOutput c (2);
    EXPECT_NEAR (c.getLatency(), 0.0, 0.0);
    c.setSampleRates (48000, 44100);
    EXPECT_NEAR (c.getLatency() * 1000.0, 0.25, 1e-12);
    EXPECT_FALSE (c.setSampleRates (48000, 44100));
    EXPECT_FALSE (c.setSampleRates (0, 44100));
    EXPECT_FALSE (c.setSampleRates (48000, 0));
    EXPECT_EQ (c.getInputRate(), 48000u);
}

TEST (CRealTimeFsConverterPcmOutput, From48kHzEvery1000FramesGive918Or919)
{
    CRealTimeFsConverterPcmOutput c (2);
    c.setSampleRates (48000, 44100);
    std::vector<float> l = noise (1000, 7), r = noise (1000, 8), ol (1000), orr (1000);
    uint64_t total = 0;
    const int calls = 480;
    for (int i = 0; i < calls; ++i)
    {
        float* x[2] = { l.data(), r.data() };
        float* y[2] = { ol.data(), orr.data() };
        const unsigned n = c.process (x, y, 1000);
        EXPECT_TRUE (n == 918 || n == 919) << n;
        total += n;
    }
    const double step = std::trunc (48000.0 * 16 / 44100.0 * 16384);
    EXPECT_NEAR (static_cast<double> (total), 262144.0 / step * 1000.0 * calls, 1.0);
    // About 44100.12 outputs per second of input: the truncated step makes the rate a little high.
    EXPECT_NEAR (262144.0 / step * 48000.0, 44100.12, 0.01);
}

TEST (CRealTimeFsConverterPcmOutput, EqualRatesCopyAndSkipNullChannels)
{
    CRealTimeFsConverterPcmOutput c (2);
    std::vector<float> in = noise (64, 9), out (64, 3.0f);
    float* x[2] = { in.data(), in.data() };
    float* y[2] = { out.data(), nullptr };
    EXPECT_EQ (c.process (x, y, 64), 64u);
    EXPECT_EQ (in, out);
    c.setSampleRates (96000, 44100);
    float* none[2] = { nullptr, nullptr };
    std::vector<float> o2 (100);
    float* y2[2] = { o2.data(), nullptr };
    EXPECT_GT (c.process (none, y2, 200), 0u);
    EXPECT_EQ (o2[10], 0.0f);
}
