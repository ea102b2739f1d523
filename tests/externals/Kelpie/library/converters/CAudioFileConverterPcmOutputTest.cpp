/*
 * Runs conversions whose output is PCM, from PCM or DSD held in memory, and checks samples,
 * timing, levels and the reports to listeners. setInputOutput checks the pair and builds or reuses
 * a converter; convert() first reads the converter's latency to prime it, then works in blocks and
 * flushes the rest, so that the output lines up with the input. Equal rates can skip the converter
 * and copy integer words. A job can be used again, but a test that converts the same input twice
 * has to rewind it in between.
 */
#include "ConverterTestUtil.h"

#include "externals/Kelpie/library/converters/CAudioFileConverterPcmOutput.h"
#include "externals/Kelpie/library/converters/CConverterFamily.h"
#include "externals/Kelpie/library/dsp/CFirLpfBase.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"
#include "externals/Kelpie/library/transport/CDynamicControlParams.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelpie::test;

namespace
{
std::vector<std::vector<float>> stereoSine (double rate, double seconds, double amplitude, double freq)
{
    // The second channel has a phase offset of 0.5, so mixed-up channels would not compare equal.
    return {sine (rate, seconds, amplitude, freq), sine (rate, seconds, amplitude, freq, 0.5)};
}

// A DSD rendering of a sine at half modulation per unit of amplitude, by our modulator.
std::vector<uint8_t> modulatedSine (double seconds, double amplitude, double freq)
{
    const auto s = sine (2822400.0, seconds, 0.5 * amplitude, freq);
    std::vector<uint8_t> bytes (s.size() / 8);
    CSdm5thCIFB m (1);
    const float* x[1] = {s.data()};
    unsigned char* y[1] = {bytes.data()};
    m.process (x, y, static_cast<int> (s.size()));
    return bytes;
}
} // namespace

TEST (CAudioFileConverterPcmOutput, RateChangeIsTimeAlignedWithFadedEnds)
{
    MemoryPcmInput in (44100, stereoSine (44100, 0.5, 0.5, 1000.0));
    MemoryOutput out (48000, 2, 24);
    CAudioFileConverterPcmOutput job (2);
    RecordingListener l;
    ASSERT_TRUE (job.addListener (&l));
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    EXPECT_EQ (job.getBlockFrames(), 3763u);
    const unsigned L = job.getConverter()->getLatency();
    EXPECT_EQ (L, 48u);
    job.convert();
    EXPECT_EQ (l.finished, 1);
    EXPECT_EQ (l.aborted, 0);
    // The first read is exactly the latency in input frames. It fills the filters before the
    // blocks start, which keeps the output from starting late.
    EXPECT_EQ (in.reads.front(), L);
    const auto& y = out.floats[0];
    EXPECT_NEAR (static_cast<double> (y.size()), 22050.0 * 160 / 147, 2.0);
    // The converted tone keeps the input's phase within one output sample: the latency is taken out
    // (the rest is where the first kept output falls between input samples).
    double best = 1.0, bestShift = 0.0;
    // Tries shifts from -1 to 1 output sample in steps of 0.01 and keeps the one whose worst error
    // is smallest. The sine moves at most 0.065 per sample, so half a step costs about 0.0003, far
    // below the 2e-3 bound.
    for (double shift = -1.0; shift <= 1.0; shift += 0.01)
    {
        double worst = 0.0;
        // The range keeps clear of the faded ends. A period is 48 samples and 97 is 2 * 48 + 1, so
        // the test points walk through all 48 positions of the period.
        for (size_t n = 1000; n < 20000; n += 97)
            worst = std::max (worst, std::fabs (y[n] - 0.5 * std::sin (2 * M_PI * 1000.0 * (static_cast<double> (n) + shift) / 48000.0)));
        if (worst < best)
            best = worst, bestShift = shift;
    }
    EXPECT_LT (best, 2e-3) << bestShift;
    // Faded in over the latency and out over the tail.
    EXPECT_LT (std::fabs (y[0]), 1e-3);
    EXPECT_LT (std::fabs (y.back()), 0.05);
    EXPECT_FALSE (l.progress.empty());
    EXPECT_NEAR (l.progress.back().percent, 100.0f, 0.01f);
}

TEST (CAudioFileConverterPcmOutput, DsdInputPrimesAndFlushesInWholeBytes)
{
    MemoryDsdInput in (2822400, {modulatedSine (0.25, 0.5, 1000.0)});
    MemoryOutput out (44100, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    EXPECT_EQ (job.getBlockFrames(), 8192u);
    const unsigned L = job.getConverter()->getLatency();
    EXPECT_EQ (L, 3332u);
    job.convert();
    // DSD is read in whole bytes, so a latency of 3332 samples is primed with 3328, leaving 4
    // samples out.
    EXPECT_EQ (in.reads.front(), L / 8 * 8);
    const size_t frames = out.floats[0].size();
    EXPECT_NEAR (static_cast<double> (frames), 0.25 * 44100, 2.0);
    // Level restored to that of the PCM the stream stands for.
    double peak = 0.0;
    for (size_t n = frames / 4; n < 3 * frames / 4; ++n)
        peak = std::max (peak, static_cast<double> (std::fabs (out.floats[0][n])));
    // modulatedSine fed the modulator 0.25 for an amplitude of 0.5; the converter has to undo that
    // halving, giving -6.02 dB and not -12.04.
    EXPECT_NEAR (20 * std::log10 (peak), 20 * std::log10 (0.5), 0.1);
}

TEST (CAudioFileConverterPcmOutput, EqualRatesCopyIntegerWordsUnchanged)
{
    std::vector<std::vector<float>> s = stereoSine (44100, 0.3, 0.4, 440.0);
    MemoryPcmInput in (44100, s, 16);
    in.words.assign (2, std::vector<int32_t> (s[0].size()));
    // The 16-bit values are placed in the top half of the word. Multiplying by 65536 does that for
    // negative samples too, where a left shift was undefined before C++20.
    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < s[0].size(); ++i)
            in.words[c][i] = static_cast<int32_t> (std::lround (s[c][i] * 32767.0)) * 65536;
    MemoryOutput out24 (44100, 2, 24);
    CAudioFileConverterPcmOutput job (2);
    ASSERT_TRUE (job.setInputOutput (&in, &out24));
    job.convert();
    ASSERT_FALSE (out24.ints.empty());
    const size_t copied = out24.ints[0].size();
    // Fewer than two blocks may be missing from the integer copy; the size check further down
    // makes the float part supply exactly the remainder.
    EXPECT_GT (copied, s[0].size() - 2 * job.getBlockFrames());
    for (size_t i = 0; i < copied; ++i)
        ASSERT_EQ (out24.ints[1][i], in.words[1][i]) << i;
    // The last block passes the dynamic control as floats, still the same values.
    ASSERT_EQ (copied + out24.floats[0].size(), s[0].size());
    for (size_t i = 0; i < out24.floats[0].size(); ++i)
        ASSERT_EQ (out24.floats[0][i], static_cast<float> (in.words[0][copied + i] * 4.656612873077393e-10));

    // A 32-bit output takes the float path throughout.
    in.setPositionFrames (0);
    MemoryOutput out32 (44100, 2, 32);
    ASSERT_TRUE (job.setInputOutput (&in, &out32));
    job.convert();
    EXPECT_TRUE (out32.ints.empty());
    EXPECT_EQ (out32.floats[0].size(), s[0].size());
}

TEST (CAudioFileConverterPcmOutput, CompressedInputAtTheOutputRateGoesThroughTheConverter)
{
    MemoryPcmInput in (48000, {sine (48000, 0.2, 0.3, 500.0)});
    in.compressed = true;
    MemoryOutput out (48000, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    // Compressed input rules out the integer copy even at equal rates, so the same-rate converter
    // delivers floats and ints stays empty.
    EXPECT_NE (dynamic_cast<CConverterPcmOutputSameRate*> (job.getConverter()), nullptr);
    job.convert();
    EXPECT_TRUE (out.ints.empty());
    ASSERT_EQ (out.floats[0].size(), 9600u);
    for (size_t i = 0; i < 9600; i += 101)
        ASSERT_EQ (out.floats[0][i], sine (48000, 0.2, 0.3, 500.0)[i]);
}

TEST (CAudioFileConverterPcmOutput, MonoInputFillsBothOutputChannelsAndLevels)
{
    MemoryPcmInput in (96000, {sine (96000, 0.2, 0.7, 2000.0)});
    MemoryOutput out (44100, 2, 24);
    CAudioFileConverterPcmOutput job (2);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (out.floats[0], out.floats[1]);
    ASSERT_FALSE (l.progress.empty());
    for (const auto& p : l.progress)
        ASSERT_EQ (p.levels[1], p.levels[0]);
    EXPECT_NEAR (l.progress[l.progress.size() / 2].levels[0], -3.0f, 0.6f);
}

TEST (CAudioFileConverterPcmOutput, InputShorterThanTheLatencyStillFinishes)
{
    // This pair has a latency of 48 frames, so 20 frames cannot even fill the priming read, and
    // the job still has to report a finish.
    MemoryPcmInput in (44100, {std::vector<float> (20, 0.25f)});
    MemoryOutput out (48000, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (l.finished, 1);
}

TEST (CAudioFileConverterPcmOutput, RollOffChoosesTheVariantAndReusesOtherwise)
{
    MemoryDsdInput in (2822400, {std::vector<uint8_t> (4096, 0x96)});
    MemoryOutput out176 (176400, 1, 24), out48 (48000, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    ASSERT_TRUE (job.setInputOutput (&in, &out176));
    EXPECT_EQ (job.getConverterIndex(), 40);
    auto* first = job.getConverter();
    EXPECT_EQ (stagesOf (*first).stage[1]->getDesigner()->getCutoff(), 44000); // fast by default
    job.setRollOff (CAudioFileConverterPcmOutput::rollOffFast);
    EXPECT_EQ (job.getConverter(), first);
    ASSERT_TRUE (job.setInputOutput (&in, &out176));
    EXPECT_EQ (job.getConverter(), first); // same pair and channels: reset and reused
    // A changed roll-off drops the converter at once and its index goes to -1; until the next
    // setInputOutput the job has none to run.
    job.setRollOff (CAudioFileConverterPcmOutput::rollOffSlow);
    EXPECT_EQ (job.getConverter(), nullptr);
    EXPECT_EQ (job.getConverterIndex(), -1);
    ASSERT_TRUE (job.setInputOutput (&in, &out176));
    EXPECT_EQ (stagesOf (*job.getConverter()).stage[1]->getDesigner()->getCutoff(), 54500);
    job.setRollOff (CAudioFileConverterPcmOutput::rollOffPlain);
    ASSERT_TRUE (job.setInputOutput (&in, &out176));
    EXPECT_EQ (stagesOf (*job.getConverter()).stage[1]->getDesigner()->getLength(), 193);
    // An unknown roll-off is accepted by the setter and refused by setInputOutput, which leaves no
    // converter behind.
    job.setRollOff (7);
    EXPECT_FALSE (job.setInputOutput (&in, &out176));
    EXPECT_EQ (job.getConverter(), nullptr);
    // Other pairs keep their converter when the roll-off changes.
    ASSERT_TRUE (job.setInputOutput (&in, &out48));
    // The unknown roll-off is still in force here, yet the 48000 output was accepted: this pair
    // does not depend on the roll-off.
    auto* kept = job.getConverter();
    job.setRollOff (CAudioFileConverterPcmOutput::rollOffFast);
    EXPECT_EQ (job.getConverter(), kept);
}

TEST (CAudioFileConverterPcmOutput, PairIndexAndBlockSizes)
{
    EXPECT_EQ (CAudioFileConverterPcmOutput::pairIndex (44100, 44100), 0);
    EXPECT_EQ (CAudioFileConverterPcmOutput::pairIndex (2822400, 176400), 40);
    EXPECT_EQ (CAudioFileConverterPcmOutput::pairIndex (2822400, 192000), 41);
    EXPECT_EQ (CAudioFileConverterPcmOutput::pairIndex (11289600, 48000), 49);
    EXPECT_EQ (CAudioFileConverterPcmOutput::pairIndex (22050, 44100), -1);
    EXPECT_EQ (CAudioFileConverterPcmOutput::pairIndex (44100, 2822400), -1);
    MemoryPcmInput in (22050, {std::vector<float> (100)});
    MemoryOutput out (44100, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    EXPECT_FALSE (job.setInputOutput (&in, &out));
}

TEST (CAudioFileConverterPcmOutput, CancelBeforeConvertIsForgottenAndCancelDuringItAborts)
{
    MemoryPcmInput in (44100, {sine (44100, 1.0, 0.5, 1000.0)});
    MemoryOutput out (48000, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    // convert() forgets a cancel that came before it, so the run finishes.
    job.cancel();
    job.convert();
    EXPECT_EQ (l.finished, 1);
    in.setPositionFrames (0);
    l.cancelAt = 3;
    l.progress.clear();
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (l.aborted, 1);
    // The third report asks for the cancel and no fourth one may follow, so the cancel takes
    // effect before another block is reported.
    EXPECT_EQ (l.progress.size(), 3u);
}

TEST (CAudioFileConverterPcmOutput, ClippingIsReportedForIntegerOutputsOnly)
{
    // A peak of 1.5 lies past full scale. A 16-bit output has to clip it and report status 2,
    // while a 32-bit output stores floats and must not report clipping.
    for (const uint16_t bits : {uint16_t {16}, uint16_t {32}})
    {
        MemoryPcmInput in (44100, {sine (44100, 0.3, 1.5, 1000.0)});
        MemoryOutput out (48000, 1, bits);
        CAudioFileConverterPcmOutput job (1);
        RecordingListener l;
        job.addListener (&l);
        ASSERT_TRUE (job.setInputOutput (&in, &out));
        job.convert();
        const bool clipped = std::any_of (l.progress.begin(), l.progress.end(), [] (const Progress& p) { return p.status == 2; });
        EXPECT_EQ (clipped, bits == 16);
    }
}

TEST (CAudioFileConverterPcmOutput, RefusedWritesAndReadErrorsAbort)
{
    {
        MemoryPcmInput in (44100, {sine (44100, 1.0, 0.5, 1000.0)});
        MemoryOutput out (48000, 1, 24);
        out.refuseAfter = 5000;
        CAudioFileConverterPcmOutput job (1);
        RecordingListener l;
        job.addListener (&l);
        ASSERT_TRUE (job.setInputOutput (&in, &out));
        job.convert();
        EXPECT_EQ (l.aborted, 1);
        EXPECT_EQ (l.finished, 0);
        // The job stops at the refused write; it does not go on reading the input with nowhere to
        // put the result.
        EXPECT_LT (in.getPositionFrames(), in.getLengthFrames());
    }
    // Both routes are tried, with and without a rate change. The input fails at frame 20000 of
    // 44100, and the job must not take that for the end of the sound.
    for (const bool sameRate : {false, true})
    {
        MemoryPcmInput in (44100, {sine (44100, 1.0, 0.5, 1000.0)});
        in.failAt = 20000;
        MemoryOutput out (sameRate ? 44100 : 48000, 1, 24);
        CAudioFileConverterPcmOutput job (1);
        RecordingListener l;
        job.addListener (&l);
        ASSERT_TRUE (job.setInputOutput (&in, &out));
        job.convert();
        EXPECT_EQ (l.aborted, 1) << sameRate;
        EXPECT_EQ (l.finished, 0) << sameRate;
    }
}

TEST (CAudioFileConverterPcmOutput, ChannelCountsOutsideTheJobAreRefused)
{
    MemoryPcmInput mono (44100, {std::vector<float> (100)});
    MemoryPcmInput stereo (44100, {std::vector<float> (100), std::vector<float> (100)});
    MemoryPcmInput three (44100, {std::vector<float> (100), std::vector<float> (100), std::vector<float> (100)});
    MemoryOutput out1 (48000, 1, 24), out2 (48000, 2, 24), out3 (48000, 3, 24);
    // The constructor accepts 0 and 3 channels; the refusal comes from setInputOutput.
    CAudioFileConverterPcmOutput none (0), big (3), one (1), two (2);
    EXPECT_FALSE (none.setInputOutput (&mono, &out1));
    EXPECT_FALSE (big.setInputOutput (&mono, &out1));
    EXPECT_FALSE (one.setInputOutput (&stereo, &out1));
    EXPECT_FALSE (one.setInputOutput (&mono, &out2));
    EXPECT_FALSE (two.setInputOutput (&three, &out2));
    EXPECT_FALSE (two.setInputOutput (&mono, &out3));
    EXPECT_FALSE (two.setInputOutput (nullptr, &out2));
    EXPECT_TRUE (two.setInputOutput (&mono, &out2));
    RecordingListener l;
    big.addListener (&l);
    // No pair was accepted, so convert() reports an abort to the listener and converts nothing.
    big.convert();
    EXPECT_EQ (l.aborted, 1);
}

TEST (CAudioFileConverterPcmOutput, ListenersCannotChangeWhileConverting)
{
    MemoryPcmInput in (44100, {sine (44100, 0.2, 0.5, 1000.0)});
    MemoryOutput out (48000, 1, 24);
    CAudioFileConverterPcmOutput job (1);
    RecordingListener l;
    // Makes the listener try to add and remove listeners during the conversion. Both must fail
    // while it runs, and removal works again once convert() has returned.
    l.meddle = true;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_TRUE (l.addRefused);
    EXPECT_TRUE (l.removeRefused);
    EXPECT_EQ (l.finished, 1);
    EXPECT_TRUE (job.removeListener (&l));
}

TEST (CAudioFileConverterPcmOutput, SettingsCarryOverWhenTheControlIsRebuilt)
{
    MemoryPcmInput in (44100, {sine (44100, 0.3, 0.25, 1000.0)});
    MemoryOutput out (48000, 2, 24);
    CAudioFileConverterPcmOutput job (2);
    // The gain is set before the job knows the output's rate and channels. setInputOutput rebuilds
    // the control and has to carry the setting over.
    job.getDynamicControl().setGainDb (6.0f);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    EXPECT_EQ (job.getDynamicControl().getGainDb(), 6.0f);
    job.convert();
    double peak = 0.0;
    for (size_t n = 3000; n < 10000; ++n)
        peak = std::max (peak, static_cast<double> (std::fabs (out.floats[0][n])));
    // 6 dB is a factor of 1.995, so the peak goes from 0.25 to 0.499, well short of clipping.
    EXPECT_NEAR (20 * std::log10 (peak / 0.25), 6.0, 0.1);
}
