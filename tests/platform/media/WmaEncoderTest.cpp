/*
 * Encodes generated sine tones to WMA files, decodes them again with ffmpeg and compares the
 * result with the input. The codec is lossy and delays the signal, so likeness is the best
 * correlation over a range of lags, not a sample by sample match. The encoder is driven in the
 * order open, write, finish, and the file is probed or decoded only after finish. The last test
 * covers an open that fails.
 */
#include "platform/media/MediaDecoder.h"
#include "platform/media/WmaEncoder.h"

#include "tests/platform/media/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plektra::media;
namespace fx = plektra::test::media;

namespace
{
// Best normalised correlation of b against a over lags 0 … maxLag (the codec's delay), leaving out
// the codec's first and last frames, which only prime and drain it.
double bestCorrelation (const std::vector<float>& a, const std::vector<float>& b, int maxLag)
{
    double best = -1;
    const size_t edge = 4096;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double ab = 0, aa = 0, bb = 0;
        // n is an end index, not a count: with 89434 samples in a and enough in b, i runs from
        // 4096 to 85337. The subtractions are unsigned, so both signals must be longer than the
        // edge plus the largest lag.
        const size_t n = std::min (a.size(), b.size() - lag) - edge;
        for (size_t i = edge; i < n; ++i)
        {
            ab += double (a[i]) * b[i + lag];
            aa += double (a[i]) * a[i];
            bb += double (b[i + lag]) * b[i + lag];
        }
        // Dividing by both energies makes the result independent of level; the tiny term makes
        // silence give 0 instead of a division by zero.
        best = std::max (best, ab / std::sqrt (aa * bb + 1e-30));
    }
    return best;
}

// Channel 0 carries 440 Hz and any other 554 Hz, so swapped channels would fail the correlation
// check. The peak stays within 1.1 times the gain: 0.55 by default, 1.76 for a gain of 1.6.
std::vector<float> testSignal (int frames, int channel, float gain = 0.5f)
{
    std::vector<float> v (frames);
    for (int i = 0; i < frames; ++i)
        v[i] = gain * std::sin (2 * M_PI * (channel == 0 ? 440.0 : 554.0) * i / 44100.0)
               + 0.1f * gain * std::sin (2 * M_PI * 2500.0 * i / 44100.0);
    return v;
}
} // namespace

TEST (WmaEncoder, EncodesAtEveryOfferedBitRateAndDecodesBackCorrelated)
{
    const auto dir = plektra::test::freshDir ("wma");
    const int frames = 44100 * 2 + 1234; // not a whole number of codec frames
    const auto left = testSignal (frames, 0), right = testSignal (frames, 1);
    for (const int kbits : { 64, 96, 128, 160, 192, 256, 320 })
    {
        SCOPED_TRACE (kbits);
        const auto path = dir / ("out" + std::to_string (kbits) + ".wma");
        WmaEncoder enc;
        ASSERT_TRUE (enc.open (path.string(), 44100, 2, kbits * 1000)) << enc.getError();
        // Blocks of uneven sizes, as the recorder and the converter hand them over.
        for (int done = 0, step = 1000; done < frames; done += step, step = step == 1000 ? 333 : 1000)
        {
            // The last block is cut to what is left: 67 pairs of 1333 frames reach 89311, which
            // leaves 123 of the 89434.
            const int n = std::min (step, frames - done);
            const float* ch[] = { left.data() + done, right.data() + done };
            ASSERT_TRUE (enc.write (ch, n));
        }
        ASSERT_TRUE (enc.finish()) << enc.getError();
        EXPECT_EQ (enc.getFramesWritten(), frames);
        const auto probe = fx::probe (path);
        EXPECT_EQ (probe.at ("stream.codec_name"), "wmav2");
        EXPECT_EQ (probe.at ("stream.bit_rate"), std::to_string (kbits * 1000));
        // Whole codec frames, one of them the drain.
        EXPECT_NEAR (std::stod (probe.at ("format.duration")), double (frames) / 44100, 0.11);
        const auto decoded = fx::decodeFloat (path);
        std::vector<float> l, r;
        for (size_t i = 0; i + 1 < decoded.size(); i += 2)
        {
            l.push_back (decoded[i]);
            r.push_back (decoded[i + 1]);
        }
        // Fatal, because bestCorrelation needs a minimum length.
        ASSERT_GE (l.size(), size_t (frames) - 2048);
        EXPECT_GE (bestCorrelation (left, l, 400), 0.99);
        EXPECT_GE (bestCorrelation (right, r, 400), 0.99);
    }
}

TEST (WmaEncoder, ClipsHotSamplesInsteadOfWrappingThem)
{
    const auto dir = plektra::test::freshDir ("wma-clip");
    const auto path = dir / "hot.wma";
    const int frames = 44100;
    auto hot = testSignal (frames, 0, 1.6f); // peaks far above full scale
    WmaEncoder enc;
    ASSERT_TRUE (enc.open (path.string(), 44100, 1, 128000));
    const float* ch[] = { hot.data() };
    ASSERT_TRUE (enc.write (ch, frames));
    ASSERT_TRUE (enc.finish());
    std::vector<float> clipped (frames);
    for (int i = 0; i < frames; ++i)
        clipped[i] = std::clamp (hot[i], -1.0f, 1.0f);
    const auto decoded = fx::decodeFloat (path);
    // Wrapped 16-bit samples would flip sign at every peak and ruin the likeness.
    EXPECT_GE (bestCorrelation (clipped, decoded, 400), 0.98);
}

TEST (WmaEncoder, ReportsAFileThatCannotBeCreated)
{
    WmaEncoder enc;
    EXPECT_FALSE (enc.open ("/nonexistent-folder/x.wma", 44100, 2, 128000));
    EXPECT_FALSE (enc.getError().empty());
    // With null channels, write has to refuse after the failed open without reading a sample.
    const float* ch[] = { nullptr, nullptr };
    EXPECT_FALSE (enc.write (ch, 10));
}
