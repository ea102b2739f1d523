/*
 * Checks the time stretchers by what comes out of them. Test signals go through a pull loop that
 * asks the stretcher how many input frames the next output block needs, feeds that many and
 * collects the block. Tempo and pitch results are written to a temporary file and measured by a
 * Python script, whose printed numbers are compared with the values worked out from the factors.
 * The plain copy, the changing factors and the fake stretcher are checked sample by sample in C++.
 */
#include "common/timepitch/CPKFakeTimeStretcher.h"
#include "common/timepitch/CPKRubberBandStretcher.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
constexpr double rate = 44100.0;
constexpr int block = 512;
const double twoPi = 2.0 * std::acos (-1.0);

// Runs a mono signal (copied to both channels) through the stretcher in blocks the way the
// player's callback does, and returns `outFrames` frames of the left channel.
std::vector<float> runStretch (CPKTimeStretcher& s, const std::vector<float>& input, double ratio, double pitch,
                               size_t outFrames, int blockFrames = block)
{
    // The input buffers hold 20000 frames, so a block's need must not exceed that.
    std::vector<float> inL (20000), inR (20000), outL (static_cast<size_t> (blockFrames)), outR (outL.size());
    std::vector<float> result;
    size_t read = 0;
    s.setFactors (static_cast<float> (ratio), static_cast<float> (pitch));
    while (result.size() < outFrames)
    {
        // The need is asked anew before each block, for the same frame count that process() then
        // gets. Past the end of the input, `read` goes on and zeros are fed, so the tail of the
        // music can still come out.
        const int need = s.getFramesNeeded (blockFrames);
        for (int i = 0; i < need; ++i, ++read)
            inL[static_cast<size_t> (i)] = inR[static_cast<size_t> (i)] = read < input.size() ? input[read] : 0.0f;
        const float* in[] = { inL.data(), inR.data() };
        float* out[] = { outL.data(), outR.data() };
        s.process (in, need, out, blockFrames);
        result.insert (result.end(), outL.begin(), outL.end());
        for (int i = 0; i < blockFrames; ++i)
            EXPECT_FLOAT_EQ (outL[static_cast<size_t> (i)], outR[static_cast<size_t> (i)]);
    }
    // Whole blocks were played, so the surplus is cut: 22050 frames asked in blocks of 512 take 44
    // blocks, 22528 frames. The stretcher's input position still counts those whole blocks.
    result.resize (outFrames);
    return result;
}

std::string measure (const char* mode, const std::vector<float>& signal)
{
    const std::string python = "/usr/bin/python3";
    if (! std::filesystem::exists (python))
        ADD_FAILURE() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    // The process id in the name keeps test processes running at once from overwriting each
    // other's signal.
    const auto path = std::filesystem::temp_directory_path() / ("plektra_stretch_" + std::to_string (::getpid()) + ".f32");
    {
        // The inner scope closes the stream, so the samples are on file before the script opens
        // it.
        std::ofstream f (path, std::ios::binary);
        f.write (reinterpret_cast<const char*> (signal.data()), static_cast<std::streamsize> (signal.size() * sizeof (float)));
    }
    const auto script = plektra::test::sourceDir() / "tests/common/timepitch/stretch_oracle.py";
    std::string reply;
    EXPECT_EQ (0, plektra::test::runProgram ({ python, script.string(), mode, path.string(), "44100" }, &reply));
    std::filesystem::remove (path);
    return reply;
}

// Reading stops at the first word that is not a number, so an error text gives an empty list and
// the callers' size checks fail.
std::vector<double> numbers (const std::string& text)
{
    std::istringstream in (text);
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back (x);
    return v;
}

// Two 1 kHz bursts of 60 ms, at 0.5 s and 3.5 s, in 5 s of silence.
std::vector<float> bursts()
{
    std::vector<float> x (static_cast<size_t> (5.0 * rate), 0.0f);
    for (double start : { 0.5, 3.5 })
        for (int i = 0; i < static_cast<int> (0.06 * rate); ++i)
            x[static_cast<size_t> (start * rate) + static_cast<size_t> (i)] = static_cast<float> (0.5 * std::sin (twoPi * 1000.0 * i / rate));
    return x;
}

std::vector<float> tone (double hz, double seconds)
{
    std::vector<float> x (static_cast<size_t> (seconds * rate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float> (0.4 * std::sin (twoPi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

// Both the spacing (the duration at the tempo) and the place of the first burst (the start delay
// absorbed, so the heard music is where the position says) are measured from the output alone.
TEST (CPKRubberBandStretcher, DurationsFollowTheTempoAndStayOnThePosition)
{
    for (double tempo : { 0.5, 0.8, 1.0, 1.25, 2.0 })
    {
        SCOPED_TRACE (testing::Message() << "tempo " << tempo);
        CPKRubberBandStretcher s (2, rate, block);
        // The ratio stretches duration, hence the inverse of the tempo. At tempo 0.5 it is 2: the
        // bursts are due at 1.0 s and 7.0 s, 6.0 s apart, in 10.5 s of output.
        const auto out = runStretch (s, bursts(), 1.0 / tempo, 1.0, static_cast<size_t> ((5.0 / tempo + 0.5) * rate));
        const auto t = numbers (measure ("onsets", out));
        ASSERT_EQ (2u, t.size());
        EXPECT_NEAR (t[1] - t[0], 3.0 / tempo, 0.010);
        EXPECT_NEAR (t[0], 0.5 / tempo, 0.010);
        EXPECT_EQ (0, s.getShortfallFrames());
        // What was fed and not yet heard stays a bounded lead.
        EXPECT_NEAR (s.getInputPosition(), (5.0 / tempo + 0.5) * rate * tempo, block * tempo + 1);
    }
}

TEST (CPKRubberBandStretcher, PitchMovesByTheSemitonesAsked)
{
    for (int semitones : { -12, -7, -1, 1, 7, 12 })
    {
        SCOPED_TRACE (testing::Message() << semitones << " semitones");
        // Dividing by 12.0 keeps the fraction. Twelve semitones give 2.0, so 880 Hz is expected,
        // where 5 cents are about 2.5 Hz.
        const double factor = std::pow (2.0, semitones / 12.0);
        CPKRubberBandStretcher s (2, rate, block);
        const auto out = runStretch (s, tone (440.0, 3.0), 1.0, factor, static_cast<size_t> (3.0 * rate));
        const auto f = numbers (measure ("pitch", out));
        ASSERT_EQ (1u, f.size());
        const double cents = 1200.0 * std::log2 (f[0] / (440.0 * factor));
        EXPECT_LT (std::fabs (cents), 5.0) << f[0] << " Hz";
        EXPECT_EQ (0, s.getShortfallFrames());
    }
}

TEST (CPKRubberBandStretcher, PlainCopyAtUnityFactors)
{
    CPKRubberBandStretcher s (2, rate, block);
    const auto in = tone (440.0, 0.5);
    const auto out = runStretch (s, in, 1.0, 1.0, in.size());
    // Equality is exact, so even a one-frame delay or a rounding in the copy fails.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (in[i], out[i]) << i;
    // The input taken is rounded up to whole blocks: 22050 frames become 22528.
    EXPECT_EQ (static_cast<int> ((in.size() + block - 1) / block * block), s.getInputPosition());
}

// Blocks of every size up to the limit and factors changed while running keep the output whole,
// finite and on time; values that are not numbers and outside the range are refused or clamped.
TEST (CPKRubberBandStretcher, ChangingFactorsAndBlockSizesKeepsTheStreamWhole)
{
    CPKRubberBandStretcher s (2, rate, block);
    // The same constant input is offered from its start each round, which leaves the stream
    // without a seam.
    std::vector<float> inL (20000, 0.1f), inR (20000, 0.1f), outL (block), outR (block);
    const float* in[] = { inL.data(), inR.data() };
    float* out[] = { outL.data(), outR.data() };
    const float factors[][2] = { { 1.0f, 1.0f }, { 0.5f, 2.0f }, { 2.0f, 0.5f }, { NAN, NAN }, { 9.0f, 0.01f }, { 1.0f, 1.0f } };
    int outTotal = 0;
    for (int round = 0; round < 600; ++round)
    {
        const auto& f = factors[(round / 100) % 6];
        s.setFactors (f[0], f[1]);
        // Sizes run from 1 to 512. As 37 is odd, any 512 rounds in a row meet each size once.
        const int frames = 1 + (round * 37) % block;
        const int need = s.getFramesNeeded (frames);
        ASSERT_GE (need, 0);
        ASSERT_LE (need, 20000);
        // Filled with NaN beforehand, so a frame that process() leaves unwritten fails the check
        // below.
        for (auto& v : outL)
            v = NAN;
        s.process (in, need, out, frames);
        outTotal += frames;
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE (std::isfinite (outL[static_cast<size_t> (i)])) << "round " << round << " frame " << i;
    }
    EXPECT_EQ (0, s.getShortfallFrames());
    s.reset();
    EXPECT_EQ (0, s.getInputPosition());
    EXPECT_EQ (block, s.getFramesNeeded (block)) << "a reset returns to the plain copy";
}

TEST (CPKFakeTimeStretcher, ResamplesAtTheTempoWithoutDelay)
{
    // Each ramp sample equals its own index, so an output value names the input frame it was read
    // from. At ratio 0.5 output k must be 2k, and 2048 frames out take 4096 in, well inside the
    // ramp.
    CPKFakeTimeStretcher s (block);
    std::vector<float> ramp (10000);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i);
    const auto out = runStretch (s, ramp, 0.5, 1.0, 2048);
    for (size_t k = 0; k < out.size(); ++k)
        ASSERT_FLOAT_EQ (static_cast<float> (2 * k), out[k]) << k;
    EXPECT_EQ (4096, s.getInputPosition());
}
