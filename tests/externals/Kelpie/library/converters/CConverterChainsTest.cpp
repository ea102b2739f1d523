/*
 * Drives the converter chains with fake stages and a fake modulator that do no filtering, so chunk
 * sizes, factors, latency and buffer positions come out as exact numbers. The tests with fakes
 * hand raw stage pointers to a chain, call stagesSet() and only then process or ask for figures;
 * the fakes log the frame counts and output pointers they were given. Later tests use the real
 * modulators instead, comparing whole byte streams and checking what a chain answers when no
 * modulator is set.
 */
#include "externals/Kelpie/library/converters/CConverterChains.h"
#include "externals/Kelpie/library/dsp/CDsdFilteredSdm.h"
#include "externals/Kelpie/library/dsp/CFirLpfBase.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A stage that only changes the frame count (sample-and-hold) and notes every call.
class FakeStage : public CFirLpfBase
{
public:
    FakeStage (unsigned up, unsigned down, unsigned delay) : up (up), down (down)
    {
        designer = std::make_unique<CFirLpfCoeffs>();
        // An odd length of 2 * delay + 1 puts the centre tap at delay, e.g. 33 taps for a delay of
        // 16; the latency tests expect that number back through the chain.
        designer->setLength (static_cast<int> (2 * delay + 1));
    }
    unsigned getUpFactor() const override { return up; }
    unsigned getDownFactor() const override { return down; }
    void reset() override { ++resets; }
    unsigned process (float** in, float** out, unsigned frames) override
    {
        calls.push_back (frames);
        // Only the pointer is kept, so a test can measure where the chain told the stage to write.
        outputs.push_back (out[0]);
        // Whole-number division with no carry between calls: 904 frames at 1/2 give 452, and a
        // remainder would be dropped.
        const unsigned m = frames * up / down;
        // Output i reads input i * down / up, so up 2 repeats frames (0, 0, 1, 1) and down 2 takes
        // every second one.
        for (unsigned i = 0; i < m; ++i)
            out[0][i] = in[0][i * down / up];
        return m;
    }

    unsigned up, down;
    int resets = 0;
    std::vector<unsigned> calls;
    std::vector<float*> outputs;
};

class FakeSdm : public CSdm5thCIFB
{
public:
    FakeSdm() : CSdm5thCIFB (1) {}
    int process (const float* const*, unsigned char* const* out, int frames) override
    {
        calls.push_back (static_cast<unsigned> (frames));
        outputs.push_back (out[0]);
        // Eight one-bit samples make a byte, so the count is rounded down to a multiple of 8; out
        // itself stays unwritten.
        return frames & ~7;
    }
    void reset() override { ++resets; }
    std::vector<unsigned> calls;
    std::vector<unsigned char*> outputs;
    int resets = 0;
};
} // namespace

TEST (CConverterPcmOutput2xStageDspBase, CutsABlockIntoChunksThatFitTheBuffer)
{
    CConverterPcmOutput2xStageDspBase chain (1);
    FakeStage s1 (1, 2, 16), s2 (1, 1, 96);
    chain.stage1 = &s1;
    chain.stage2 = &s2;
    chain.stagesSet();
    std::vector<float> in (5000, 1.0f), out (3000);
    float* x[1] = {in.data()};
    float* y[1] = {out.data()};
    EXPECT_EQ (chain.process (x, y, 5000), 2500u);
    // The chunks add up to the whole block (2048 + 2048 + 904 = 5000), and the second stage gets
    // each of them after halving.
    EXPECT_EQ (s1.calls, (std::vector<unsigned> {2048, 2048, 904}));
    EXPECT_EQ (s2.calls, (std::vector<unsigned> {1024, 1024, 452}));
    // The second stage runs at half the input rate, so its 96 frames of delay count as 192 input
    // frames: 208 in all.
    EXPECT_EQ (chain.getLatency(), 16u + 96u * 2u);
    EXPECT_EQ (chain.getDownFactor(), 2u);
    EXPECT_EQ (chain.getUpFactor(), 1u);
    // Nothing to do: no stage runs.
    EXPECT_EQ (chain.process (x, y, 0), 0u);
    EXPECT_EQ (s1.calls.size(), 3u);
    chain.reset();
    EXPECT_EQ (s1.resets, 1);
    EXPECT_EQ (s2.resets, 1);
    EXPECT_EQ (chain.getNumChannels(), 1);
}

TEST (CConverterDsdOutput3xStageDspBase, SecondRegionAndChunkFollowTheStageFactors)
{
    CConverterDsdOutput3xStageDspBase chain (1);
    FakeStage s1 (2, 1, 0), s2 (4, 1, 0);
    FakeSdm sdm;
    chain.stage1 = &s1;
    chain.stage2 = &s2;
    chain.setSdm (&sdm);
    chain.stagesSet();
    // The second region starts at float 204, exactly where 102 input frames doubled by stage1 end,
    // so the two regions touch without overlapping.
    EXPECT_EQ (chain.getMiddleOffset(), 204u);
    std::vector<float> in (102, 0.5f);
    std::vector<uint8_t> out (200);
    float* x[1] = {in.data()};
    unsigned char* y[1] = {out.data()};
    // 102 x 2 x 4 = 816 one-bit samples, which need 102 of the 200 output bytes.
    EXPECT_EQ (chain.process (x, y, 102), 816u);
    EXPECT_EQ (s1.calls, (std::vector<unsigned> {102}));
    EXPECT_EQ (s2.calls, (std::vector<unsigned> {204}));
    EXPECT_EQ (sdm.calls, (std::vector<unsigned> {816}));
    EXPECT_EQ (s2.outputs[0] - s1.outputs[0], 204);
    EXPECT_EQ (chain.getUpFactor(), 8u);
    EXPECT_EQ (chain.process (x, y, 0), 0u);
    EXPECT_EQ (s1.calls.size(), 1u);
}

TEST (CConverterDsdOutput2xStageDspBase, OutputAdvancesInWholeBytesAndLatencyCountsInputFrames)
{
    CConverterDsdOutput2xStageDspBase chain (1);
    FakeStage s1 (1, 1, 16);
    FakeSdm sdm;
    chain.stage1 = &s1;
    chain.setSdm (&sdm);
    chain.stagesSet();
    std::vector<float> in (3072, 0.1f);
    std::vector<uint8_t> out (384);
    float* x[1] = {in.data()};
    unsigned char* y[1] = {out.data()};
    EXPECT_EQ (chain.process (x, y, 3072), 3072u);
    ASSERT_EQ (sdm.outputs.size(), 3u);
    EXPECT_EQ (sdm.outputs[0] - out.data(), 0);
    // The block runs as three chunks of 1024 frames, and 1024 one-bit samples take 128 bytes.
    EXPECT_EQ (sdm.outputs[1] - out.data(), 128);
    EXPECT_EQ (sdm.outputs[2] - out.data(), 256);

    CConverterDsdOutput2xStageDspBase decimating (1);
    FakeStage d (1, 4, 16);
    CSdm5thCIFB modulator (1);
    decimating.stage1 = &d;
    decimating.setSdm (&modulator);
    decimating.stagesSet();
    // The stage keeps one frame in four, so a delay of 16 frames behind it counts as 64 input
    // frames: 16 + 64 = 80.
    EXPECT_EQ (decimating.getLatency(), 16u + 16u * 4u);
    // The modulator is declared after the chain and so is destroyed first; from here the chain no
    // longer points at it.
    decimating.setSdm (nullptr);
}

TEST (CConverterPcmOutput3xStageDspBase, EachLatencyTermIsRoundedDownOnItsOwn)
{
    CConverterPcmOutput3xStageDspBase chain (1);
    FakeStage s1 (2, 1, 5), s2 (2, 1, 7), s3 (1, 1, 9);
    chain.stage1 = &s1;
    chain.stage2 = &s2;
    chain.stage3 = &s3;
    chain.stagesSet();
    // 7 x 1 / 2 = 3 and 9 x 1 x 1 / (2 x 2) = 2.
    EXPECT_EQ (chain.getLatency(), 5u + 3u + 2u);
}

TEST (CConverterChains, RefuseChannelCountsTheBufferCannotHoldAndChunksOfNoFrames)
{
    CConverterPcmOutput2xStageDspBase three (3), none (0), two (2);
    EXPECT_FALSE (three.isUsable());
    EXPECT_FALSE (none.isUsable());
    // No stage is set yet, so at this point the channel count alone decides.
    EXPECT_TRUE (two.isUsable());
    // Growing each frame 2048 times leaves no room for even one input frame per chunk, so the
    // chain must turn unusable and process() must return 0 before a stage is called.
    FakeStage huge (2048, 1, 0), s2 (1, 1, 0);
    two.stage1 = &huge;
    two.stage2 = &s2;
    two.stagesSet();
    EXPECT_FALSE (two.isUsable());
    std::vector<float> in (16), out (16);
    float* x[2] = {in.data(), in.data()};
    float* y[2] = {out.data(), out.data()};
    EXPECT_EQ (two.process (x, y, 16), 0u);
    EXPECT_TRUE (huge.calls.empty());
    EXPECT_FALSE (CConverterDsdOutput3xStageDspBase (3).isUsable());
    EXPECT_FALSE (CConverterDsdOutputSameRate (3).isUsable());
}

TEST (CConverterSameRate, FactorsLatencyAndCopying)
{
    CConverterPcmOutputSameRate pcm (2);
    EXPECT_EQ (pcm.getDownFactor(), 1u);
    EXPECT_EQ (pcm.getUpFactor(), 1u);
    EXPECT_EQ (pcm.getLatency(), 0u);
    pcm.reset();
    std::vector<float> a = {1, 2, 3}, b = {4, 5, 6}, out (3, -1.0f);
    float* x[2] = {a.data(), b.data()};
    // A null output channel has to be skipped without shifting the others: channel 1 still
    // receives b.
    float* y[2] = {nullptr, out.data()};
    EXPECT_EQ (pcm.process (x, y, 3), 3u);
    EXPECT_EQ (out, b);

    CConverterDsdOutputSameRate dsd (1);
    EXPECT_EQ (dsd.getLatency(), 52u);
    EXPECT_EQ (dsd.getUpFactor(), 1u);
}

TEST (CConverterDsdOutputSameRate, ModulateSkipsTheFilterWhileProcessFiltersFirst)
{
    std::vector<float> s (8192);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float> (0.3 * std::sin (0.01 * static_cast<double> (i)));
    float* x[1] = {s.data()};
    // 8192 one-bit samples fill 1024 bytes; each run gets a fresh buffer so that the results can
    // be compared whole.
    auto run = [&] (auto&& f) {
        std::vector<uint8_t> out (1024);
        unsigned char* y[1] = {out.data()};
        EXPECT_EQ (f (y), 8192u);
        return out;
    };
    // Two converters are needed because a modulator carries its integrators from call to call, and
    // a second run on the same object would not start from rest.
    CConverterDsdOutputSameRate a (1), b (1);
    CSdm5thCIFB plain (1);
    CDsdFilteredSdm filtered (1);
    const auto viaModulate = run ([&] (unsigned char** y) { return a.modulate (x, y, 8192); });
    const auto viaPlain = run ([&] (unsigned char** y) { return static_cast<unsigned> (plain.process (x, y, 8192)); });
    const auto viaProcess = run ([&] (unsigned char** y) { return b.process (x, y, 8192); });
    const auto viaFiltered = run ([&] (unsigned char** y) { return static_cast<unsigned> (filtered.process (x, y, 8192)); });
    EXPECT_EQ (viaModulate, viaPlain);
    EXPECT_EQ (viaProcess, viaFiltered);
    // Without this check the two above would still pass if the filter changed nothing.
    EXPECT_NE (viaModulate, viaProcess);
}

TEST (CConverterDsdOutputDspBase, NeutralAnswersWithoutAModulator)
{
    CConverterDsdOutput2xStageDspBase chain (2);
    std::vector<uint8_t> a (8, 0), b (8, 0);
    std::vector<float> s (64, 0.2f);
    float* x[2] = {s.data(), s.data()};
    unsigned char* y[2] = {a.data(), nullptr};
    EXPECT_EQ (chain.modulate (x, y, 64), 0u);
    // The return value is 0, yet the 8 bytes that 64 frames take are filled with 0x96, a pattern
    // with as many ones as zeros. The null second channel is passed over.
    EXPECT_EQ (a, std::vector<uint8_t> (8, 0x96));
    EXPECT_EQ (chain.getSdmIntegratorValue (0, 0), 0.0f);
    EXPECT_FALSE (chain.setSdmDither (true));
    EXPECT_FALSE (chain.isSdmOverloaded());
    EXPECT_EQ (chain.getSdmInputLevelDb (0), -200.0f);
    chain.resetSdm();
}
