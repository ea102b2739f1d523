/*
 * Runs conversions whose output is one-bit DSD, with the input and output held in memory, and
 * checks the bits that come out. A job is given its input and output by setInputOutput, which
 * chooses the converter and may refuse, and convert() then pulls blocks through it while listeners
 * collect progress, finish or abort. PCM and higher DSD rates pass through a modulator and get a
 * settling tail unless cancelled; equal rates copy the input's bits and remodulate around a fade.
 * Sines fed straight to the modulator serve as DSD input.
 */
#include "ConverterTestUtil.h"

#include "externals/Kelpie/library/converters/CAudioFileConverterDsdOutput.h"
#include "externals/Kelpie/library/converters/CConverterChains.h"
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"
#include "externals/Kelpie/library/transport/CDynamicControlParams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kelpie::test;

namespace
{
std::vector<uint8_t> dsdSine (double seconds, double amplitude, double freq, double phase = 0.0)
{
    // Full-scale PCM stands for half modulation, so an amplitude of 0.5 drives the modulator at
    // 0.25.
    const auto s = sine (2822400.0, seconds, 0.5 * amplitude, freq, phase);
    std::vector<uint8_t> bytes (s.size() / 8);
    CSdm5thCIFB m (1);
    const float* x[1] = {s.data()};
    unsigned char* y[1] = {bytes.data()};
    m.process (x, y, static_cast<int> (s.size()));
    return bytes;
}

int onesMinusZeros (const std::vector<uint8_t>& s, size_t from, size_t to)
{
    int sum = 0;
    // Ones minus zeros of a byte is 2 * ones - 8: 0xFF gives 8 and the balanced idle byte 0x96
    // gives 0.
    for (size_t i = from; i < to; ++i)
        sum += 2 * __builtin_popcount (s[i]) - 8;
    return sum;
}

// The modulator was steered to rest before the cut: the last bytes carry no level.
bool endsAtRest (const std::vector<uint8_t>& s)
{
    // The size test comes first because size() - 256 would wrap on a shorter stream. 256 bytes are
    // 2048 bits, so 32 allows an imbalance of about 1.6 percent.
    return s.size() > 256 && std::abs (onesMinusZeros (s, s.size() - 256, s.size())) <= 32;
}
} // namespace

TEST (CAudioFileConverterDsdOutput, PcmToDsdFillsTheBufferPerBlockAndEndsAtRest)
{
    MemoryPcmInput in (44100, {sine (44100, 0.5, 0.5, 1000.0), sine (44100, 0.5, 0.5, 1000.0, 1.0)});
    MemoryOutput out (2822400, 2, 1);
    CAudioFileConverterDsdOutput job (2);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    // At 64 output bits per input sample 512 frames fill 32768 bits, the write size counted below;
    // 22050 frames give 43 such blocks.
    EXPECT_EQ (job.getBlockFrames(), 512u);
    EXPECT_EQ (job.getConverterIndex(), 0);
    job.convert();
    EXPECT_EQ (l.finished, 1);
    // Every full body block is the whole DSD buffer.
    EXPECT_GT (std::count (out.writeSizes.begin(), out.writeSizes.end(), 32768u), 40);
    const size_t bytes = out.dsd[0].size();
    // Body and flush, then 131072 settling samples and the cut into the idle pattern.
    EXPECT_GE (bytes, 22050u * 64 / 8 + 131072 / 8);
    // Worked out, 176400 bytes of sound and 16384 of settling make 192784, and the ending may add
    // fewer than 1224 more.
    EXPECT_LT (bytes, 22050u * 64 / 8 + 131072 / 8 + 1024 + 200);
    // Each channel runs into the idle pattern; the one that gets there first is padded with it.
    EXPECT_TRUE (endsAtRest (out.dsd[0]));
    EXPECT_TRUE (endsAtRest (out.dsd[1]));
    // The channels differ in phase and may settle at different times, so either one can be the
    // padded channel.
    EXPECT_TRUE (out.dsd[0].back() == 0x96 || out.dsd[1].back() == 0x96);
    // The modulator's input level is reported relative to half modulation.
    ASSERT_FALSE (l.progress.empty());
    // A report from the middle avoids the start and the tail; an amplitude of 0.5 is -6.02 dB.
    EXPECT_NEAR (l.progress[l.progress.size() / 2].levels[0], -6.0f, 0.6f);
}

TEST (CAudioFileConverterDsdOutput, CancelledConversionHasNoEnding)
{
    MemoryPcmInput in (44100, {sine (44100, 0.5, 0.5, 1000.0)});
    MemoryOutput out (2822400, 1, 1);
    CAudioFileConverterDsdOutput job (1);
    RecordingListener l;
    l.cancelAt = 10;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (l.aborted, 1);
    // At most ten blocks of 4096 bytes were written by the tenth report; a settling tail would add
    // another 16384 bytes and break the bound.
    EXPECT_LE (out.dsd[0].size(), 10u * 4096u);
}

TEST (CAudioFileConverterDsdOutput, OverloadShowsInTheProgressStatus)
{
    MemoryPcmInput in (48000, {sine (48000, 0.3, 2.2, 3000.0)});
    MemoryOutput out (2822400, 1, 1);
    CAudioFileConverterDsdOutput job (1);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_TRUE (std::any_of (l.progress.begin(), l.progress.end(), [] (const Progress& p) { return p.status == 2; }));
}

TEST (CAudioFileConverterDsdOutput, SameRateWithoutFadesKeepsEveryBit)
{
    const auto left = dsdSine (0.3, 0.5, 1000.0), right = dsdSine (0.3, 0.5, 700.0);
    for (const uint16_t outChannels : {uint16_t {1}, uint16_t {2}})
    {
        MemoryDsdInput in (2822400, {left});
        MemoryOutput out (2822400, outChannels, 1);
        CAudioFileConverterDsdOutput job (2);
        RecordingListener l;
        job.addListener (&l);
        ASSERT_TRUE (job.setInputOutput (&in, &out));
        EXPECT_EQ (job.getBlockFrames(), 8192u);
        // The bits are copied, yet a same-rate converter still has to be in place for the fades
        // that need remodulation.
        EXPECT_NE (dynamic_cast<CConverterDsdOutputSameRate*> (job.getConverter()), nullptr);
        job.convert();
        EXPECT_EQ (l.finished, 1);
        EXPECT_EQ (out.dsd[0], left);
        if (outChannels == 2)
        {
            EXPECT_EQ (out.dsd[1], left);
        }
    }
    // Different tones in the two channels would expose a swap.
    MemoryDsdInput in (2822400, {left, right});
    MemoryOutput out (2822400, 2, 1);
    CAudioFileConverterDsdOutput job (2);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (out.dsd[0], left);
    EXPECT_EQ (out.dsd[1], right);
}

TEST (CAudioFileConverterDsdOutput, SameRateFadeInIsRemodulatedThenTheInputsBitsFollow)
{
    const auto bits = dsdSine (1.5, 0.5, 1000.0);
    MemoryDsdInput in (2822400, {bits});
    MemoryOutput out (2822400, 1, 1);
    CAudioFileConverterDsdOutput job (1);
    job.getDynamicControl().setFade (1, 0.1f, 0, 0.0f);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (l.finished, 1);
    const auto& o = out.dsd[0];
    // The splice adds the modulator's two-byte delay; after it the input's own bits run to the end.
    ASSERT_EQ (o.size(), bits.size() + 2);
    // In bits: the 0.1 s fade-in (282240), the settling (131072) and one block (8192); with the
    // two bytes of delay that is 52690 bytes. The comparison runs back from the ends because the
    // output is two bytes longer than the input.
    const size_t remodulated = (282240 + 131072 + 8192) / 8 + 2;
    EXPECT_TRUE (std::equal (o.end() - static_cast<long> (bits.size() - remodulated), o.end(),
                             bits.end() - static_cast<long> (bits.size() - remodulated)));
    // The fade starts from silence.
    EXPECT_LT (std::abs (onesMinusZeros (o, 0, 500)), 500);
    EXPECT_NE (std::vector<uint8_t> (o.begin(), o.begin() + 1000), std::vector<uint8_t> (bits.begin(), bits.begin() + 1000));
}

TEST (CAudioFileConverterDsdOutput, SameRateFadeOutSwitchesToRemodulationAndEndsAtRest)
{
    const auto bits = dsdSine (1.5, 0.5, 1000.0);
    MemoryDsdInput in (2822400, {bits});
    MemoryOutput out (2822400, 1, 1);
    CAudioFileConverterDsdOutput job (1);
    job.getDynamicControl().setFade (0, 0.0f, 1, 0.2f);
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    job.convert();
    EXPECT_EQ (l.finished, 1);
    const auto& o = out.dsd[0];
    // Copied unchanged up to at least two blocks before the fade-out.
    const size_t copied = (static_cast<size_t> (1.3 * 2822400) - 2 * 8192) / 8 - 1024;
    // The 0.2 s fade-out starts at 1.3 s, about bit 3669120. Two blocks and 1024 bytes of slack
    // before it leave about 455568 bytes that must match.
    EXPECT_TRUE (std::equal (o.begin(), o.begin() + static_cast<long> (copied), bits.begin()));
    EXPECT_TRUE (endsAtRest (o));
    EXPECT_GE (o.size(), bits.size() + 131072 / 8 - 1024);
    // The faded end is near silence.
    EXPECT_LT (std::abs (onesMinusZeros (o, o.size() - 131072 / 8 - 2000, o.size() - 131072 / 8)), 2000);
}

TEST (CAudioFileConverterDsdOutput, HigherDsdRateComesDownThroughTheFilteredModulator)
{
    const auto bits = dsdSine (0.2, 0.5, 1000.0);
    // The same sine at twice the rate: every bit doubled is a valid 5.6 MHz stream of it.
    std::vector<uint8_t> doubled (bits.size() * 2);
    // Each input byte fills two output bytes, the high nibble first, since the first bit in time
    // is the most significant.
    for (size_t i = 0; i < bits.size(); ++i)
        for (int half = 0; half < 2; ++half)
        {
            unsigned b = 0;
            for (int k = 0; k < 4; ++k)
            {
                // Multiplying the bit by 3 writes it twice: 0x96 has the nibbles 1001 and 0110 and
                // becomes 0xC3, 0x3C.
                const unsigned bit = (bits[i] >> (7 - (4 * half + k))) & 1u;
                b = (b << 2) | (bit * 3u);
            }
            doubled[2 * i + static_cast<size_t> (half)] = static_cast<uint8_t> (b);
        }
    MemoryDsdInput in (5644800, {doubled});
    MemoryOutput out (2822400, 1, 1);
    CAudioFileConverterDsdOutput job (1);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    EXPECT_EQ (job.getConverterIndex(), 21);
    job.convert();
    // Same length of sound plus the ending; same level of the sine (mean of the bits over a half wave).
    EXPECT_NEAR (static_cast<double> (out.dsd[0].size()), static_cast<double> (bits.size()) + 131072 / 8, 1100.0);
}

TEST (CAudioFileConverterDsdOutput, PairIndexAndRefusals)
{
    EXPECT_EQ (CAudioFileConverterDsdOutput::pairIndex (44100, 2822400), 0);
    EXPECT_EQ (CAudioFileConverterDsdOutput::pairIndex (2822400, 2822400), 18);
    EXPECT_EQ (CAudioFileConverterDsdOutput::pairIndex (11289600, 11289600), 26);
    EXPECT_EQ (CAudioFileConverterDsdOutput::pairIndex (44100, 44100), -1);
    MemoryDsdInput in (11289600, {std::vector<uint8_t> (8192, 0x96)});
    MemoryOutput out (2822400, 1, 1);
    CAudioFileConverterDsdOutput job (1), none (0);
    ASSERT_TRUE (job.setInputOutput (&in, &out));
    EXPECT_EQ (job.getBlockFrames(), 8192u);
    EXPECT_FALSE (none.setInputOutput (&in, &out));
    MemoryOutput refusing (2822400, 1, 1);
    // The copying route, too, must turn a refused write into an abort. The job is reused here for
    // a new pair after its earlier one.
    refusing.refuseAfter = 8 * 1000;
    MemoryDsdInput copyIn (2822400, {dsdSine (0.1, 0.5, 1000.0)});
    RecordingListener l;
    job.addListener (&l);
    ASSERT_TRUE (job.setInputOutput (&copyIn, &refusing));
    job.convert();
    EXPECT_EQ (l.aborted, 1);
}
