/*
 * Drives processReplacing with noise, tones, silence and damaged samples to pin down its behaviour
 * on a stream: latency, independence from call sizes, smoothing, resume, floating-point state and
 * freedom from allocation. Several tests feed a second unit an equivalent input and require the
 * same output bit by bit. The global allocation operators are replaced for the whole program, but
 * they count only on a thread that has raised its flag. The helpers set parameters, cut a signal
 * into calls and measure the level of a tone.
 */
#include "DizezuZovevavo/src/CDizezuZovevavo.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <random>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

// Counts allocations made on a thread that asked for it, so a block can be checked for any.
namespace
{
// One flag per thread, so allocations made elsewhere at the same time do not disturb the count;
// the total is shared and therefore atomic.
thread_local bool countingThisThread = false;
std::atomic<int> allocationsSeen {0};
} // namespace

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new (std::size_t size)
{
    if (countingThisThread)
        allocationsSeen.fetch_add (1);
    // malloc may answer a request for zero bytes with null, which would look like a failure here,
    // while operator new must return a usable pointer; one byte is requested instead.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size)
{
    // Passing on to the single-object form counts an array allocation exactly once.
    return operator new (size);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
// The compiler may call the sized forms instead of the plain ones, so they must also end in free;
// the size itself is not needed.
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

// Gives the tests the gains a unit keeps from one frame to the next. With silent input the output
// is zero whatever the gains are, so smoothing can only be observed here.
class SieveProcessingProbe
{
public:
    static double previousGain (const CDizezuZovevavo& unit, int bin) { return unit.previousGain[bin]; }
};

namespace
{
using Stereo = std::vector<float>[2];

// Every index except kVersion also puts the unit back to version 2, so version 1 has to be stored
// after all other settings.
void store (CDizezuZovevavo& unit, int index, float v)
{
    unit.vendorSpecific (kSelectorSetValue, index, &v, 0.0f);
}

// Runs the whole input through the unit in calls of the given sizes (repeated), in place when asked.
void run (CDizezuZovevavo& unit, const Stereo& in, Stereo& out, const std::vector<int>& sizes, bool inPlace = false)
{
    // The left channel sets the length for both, so the two channels must be equally long. The
    // list of sizes must not be empty and its entries must be positive, or the loop below would
    // not advance.
    const std::size_t total = in[0].size();
    // The filler -7 lies far outside the test signals, so a sample that a call leaves unwritten
    // shows up in the comparison. For in-place runs the output starts as a copy, which leaves the
    // input intact for later runs.
    for (int c = 0; c < 2; ++c)
        out[c] = inPlace ? in[c] : std::vector<float> (total, -7.0f);
    std::size_t done = 0;
    std::size_t which = 0;
    while (done < total)
    {
        // The sizes are used in a cycle and the last call is cut to what remains. With 1, 100,
        // 4096, 9216, 7 and 31969 frames, two full cycles take 26840, then come 1, 100 and 4096,
        // and the next 9216 shrinks to 932.
        const auto frames = std::min<std::size_t> (static_cast<std::size_t> (sizes[which++ % sizes.size()]), total - done);
        float* inputs[2] = {const_cast<float*> (in[0].data()) + done, const_cast<float*> (in[1].data()) + done};
        float* outputs[2] = {out[0].data() + done, out[1].data() + done};
        if (inPlace)
            unit.processReplacing (outputs, outputs, static_cast<VstInt32> (frames));
        else
            unit.processReplacing (inputs, outputs, static_cast<VstInt32> (frames));
        done += frames;
    }
}

void noise (Stereo& s, std::size_t frames, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    // The left channel is filled completely before the right one from the same generator, so the
    // channels differ, yet one seed always gives the same pair.
    for (auto& channel : s)
    {
        channel.resize (frames);
        for (auto& x : channel)
            x = uniform (rng);
    }
}

double window (int k)
{
    // A Hann window over 8192 points that is zero at both ends. Because the divisor is 8191 and
    // not 8192, two values half a frame apart do not add up to exactly 1.
    return 0.5 - 0.5 * std::cos (2.0 * M_PI * k / 8191.0);
}

// Level in dB (re 1) of a tone at f Hz in x[from, from + count), by a single-bin DFT.
double toneLevelDb (const std::vector<float>& x, std::size_t from, std::size_t count, double f)
{
    // The phase starts at zero wherever the stretch begins; only the magnitude is used, so
    // stretches at different offsets can be compared. Over 44100 samples a tone of whole hertz
    // completes whole cycles and other such tones cancel out.
    double re = 0.0, im = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const double phase = 2.0 * M_PI * f * static_cast<double> (i) / 44100.0;
        re += x[from + i] * std::cos (phase);
        im += x[from + i] * std::sin (phase);
    }
    // A sine of amplitude A gives a sum of magnitude A * count / 2, hence the factor 2.
    const double amplitude = 2.0 * std::sqrt (re * re + im * im) / static_cast<double> (count);
    // The floor turns complete silence into -600 dB instead of the logarithm of zero.
    return 20.0 * std::log10 (std::max (amplitude, 1e-30));
}
} // namespace

TEST (SieveProcessing, FirstHopIsExactlyZeroAndAnEmptyCallChangesNothing)
{
    CDizezuZovevavo unit (nullptr);
    CDizezuZovevavo reference (nullptr);
    Stereo in, out, expected;
    noise (in, 20000, 1);
    // With a count of zero or less the unit must return before it looks at the channel pointers,
    // which are null here. The comparison with the untouched reference then shows that these calls
    // did not move the stream position either.
    float* none[2] = {nullptr, nullptr};
    unit.processReplacing (none, none, 0);
    unit.processReplacing (none, none, -5);
    run (unit, in, out, {20000});
    run (reference, in, expected, {20000});
    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (out[c][i], 0.0f) << i;
        EXPECT_EQ (out[c], expected[c]);
    }
}

TEST (SieveProcessing, NeutralSettingDelaysByTheLatencyTimesTheWindowPair)
{
    // Reduction, Dip with gain 0, Strong: every band bin gets gain 1 and the rest passes.
    CDizezuZovevavo unit (nullptr);
    store (unit, CDizezuZovevavo::kBeamType, 1.0f);
    store (unit, CDizezuZovevavo::kBeamGain, 0.0f);
    store (unit, CDizezuZovevavo::kSmooth, 0.0f);
    Stereo in, out;
    // Six hops and 123 samples, so the signal covers every position within a hop and ends in the
    // middle of one.
    noise (in, 6 * 4096 + 123, 2);
    run (unit, in, out, {9216});
    const std::size_t delay = 8192;
    double smallest = 2.0, largest = 0.0;
    for (int c = 0; c < 2; ++c)
        for (std::size_t t = 0; t + delay < in[c].size(); ++t)
        {
            // Each sample is covered by two frames that start 4096 apart, so its weight is the sum
            // of two window values. At k = 2047 they are about 0.49971 and 0.50010, together
            // 0.99981.
            const int k = static_cast<int> (t % 4096);
            const double weight = window (k) + window (k + 4096);
            smallest = std::min (smallest, weight);
            largest = std::max (largest, weight);
            ASSERT_NEAR (out[c][t + delay], in[c][t] * weight, 1e-6) << "channel " << c << " sample " << t;
        }
    // The pair sums to 0.9998082 at its lowest (k = 2047), 0.99981 to five places, and stays below 1.
    EXPECT_NEAR (smallest, 0.9998082, 1e-7);
    EXPECT_LT (largest, 1.0);
}

TEST (SieveProcessing, CallSizesDoNotChangeTheOutput)
{
    Stereo in, whole;
    noise (in, 3 * 9216 + 4321, 3);
    CDizezuZovevavo reference (nullptr);
    run (reference, in, whole, {static_cast<int> (in[0].size())});
    // Covers calls within a hop, of exactly one hop and of two and a quarter hops, and a mixture
    // whose boundaries drift against the hops.
    const std::vector<std::vector<int>> splits = {{1}, {100}, {4096}, {9216}, {1, 100, 4096, 9216, 7}};
    for (const auto& sizes : splits)
        for (bool inPlace : {false, true})
        {
            SCOPED_TRACE (testing::Message() << "first size " << sizes[0] << " of " << sizes.size() << (inPlace ? " in place" : ""));
            CDizezuZovevavo unit (nullptr);
            Stereo out;
            run (unit, in, out, sizes, inPlace);
            // Compares bytes, which is stricter than comparing values: 0 and -0 would count as
            // different.
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (0, std::memcmp (out[c].data(), whole[c].data(), sizeof (float) * whole[c].size()));
        }
}

TEST (SieveProcessing, DipAtTheLeftRemovesOrKeepsTheLeftGuitarByMode)
{
    ASSERT_TRUE (plektra::test::hasProgram ("sox")) << "the position test needs sox";
    const auto dir = plektra::test::freshDir ("sieve-tones");
    const auto file = (dir / "tones.f32").string();
    // 1 kHz hard left, 1.5 kHz hard right.
    ASSERT_EQ (0, plektra::test::runProgram ({"sox", "-n", "-r", "44100", "-c", "2", "-e", "floating-point", "-b", "32",
                                              "-t", "raw", file, "synth", "3", "sine", "1000", "sine", "1500",
                                              "remix", "1", "2", "gain", "-6"}));
    std::ifstream stream (file, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    // A frame is two floats of four bytes, left before right.
    const std::size_t frames = bytes.size() / 8;
    ASSERT_GE (frames, 3u * 44100u - 10u);
    Stereo in;
    in[0].resize (frames);
    in[1].resize (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        std::memcpy (&in[0][i], bytes.data() + 8 * i, 4);
        std::memcpy (&in[1][i], bytes.data() + 8 * i + 4, 4);
    }
    // Starts one full frame after the latency of 8192, so the start-up is not measured. The input
    // is measured 8192 samples earlier, which makes both levels refer to the same stretch of
    // signal.
    const std::size_t from = 8192 + 8192, count = 44100;
    const double leftIn = toneLevelDb (in[0], from - 8192, count, 1000.0);
    const double rightIn = toneLevelDb (in[1], from - 8192, count, 1500.0);
    for (bool extracting : {false, true})
        for (int version : {2, 1})
        {
            SCOPED_TRACE (testing::Message() << (extracting ? "Extraction" : "Reduction") << " version " << version);
            CDizezuZovevavo unit (nullptr);
            // Both tones, near bins 186 and 279, lie inside the default band of 80 to 1600;
            // outside it the position in the image would not decide what happens to them.
            store (unit, CDizezuZovevavo::kExtraction, extracting ? 1.0f : 0.0f);
            store (unit, CDizezuZovevavo::kBeamType, 1.0f);
            store (unit, CDizezuZovevavo::kBeamDirection, -1.0f);
            store (unit, CDizezuZovevavo::kSmooth, 0.0f);
            if (version == 1)
            {
                // A level difference in bels puts a hard-left bin several units left, beyond a dip's
                // reach: the left shelf from -1 down takes it instead.
                store (unit, CDizezuZovevavo::kBeamType, 2.0f);
                store (unit, CDizezuZovevavo::kVersion, 1.0f);
            }
            Stereo out;
            run (unit, in, out, {9216});
            const double leftOut = toneLevelDb (out[0], from, count, 1000.0);
            const double rightOut = toneLevelDb (out[1], from, count, 1500.0);
            // Extraction keeps what the curve selects and Reduction removes it, so the
            // expectations for the two tones change places. A drop of 30 dB leaves about 3 percent
            // of the amplitude.
            if (extracting)
            {
                EXPECT_NEAR (leftOut, leftIn, 1.0);
                EXPECT_LE (rightOut, rightIn - 30.0);
            }
            else
            {
                EXPECT_LE (leftOut, leftIn - 30.0);
                EXPECT_NEAR (rightOut, rightIn, 1.0);
            }
        }
}

TEST (SieveProcessing, SilenceGivesExactZerosAndHalfGainsAfterOneSmoothFrame)
{
    CDizezuZovevavo unit (nullptr); // version 2, Beam, Smooth, band 80..1600
    Stereo in, out;
    // A single sample is enough, because a new unit computes its first frame as soon as the first
    // sample arrives.
    in[0].assign (1, 0.0f);
    in[1].assign (1, 0.0f);
    run (unit, in, out, {1});
    // Smoothing averages the previous gain, initially 0, with the new one, which is 1 for a silent
    // bin in the band: (0 + 1) / 2 = 0.5.
    for (int bin : {80, 500, 1599})
        EXPECT_EQ (SieveProcessingProbe::previousGain (unit, bin), 0.5) << bin;
    // Bins 79 and 1600 are both outside, so Band Min belongs to the band and Band Max does not.
    EXPECT_LT (SieveProcessingProbe::previousGain (unit, 79), 1e-300);
    EXPECT_LT (SieveProcessingProbe::previousGain (unit, 1600), 1e-300);
    // 4096 more samples reach the second frame, where bin 80 moves to (0.5 + 1) / 2 = 0.75.
    in[0].assign (4096, 0.0f);
    in[1].assign (4096, 0.0f);
    run (unit, in, out, {4096});
    EXPECT_EQ (SieveProcessingProbe::previousGain (unit, 80), 0.75);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (std::all_of (out[c].begin(), out[c].end(), [] (float v) { return v == 0.0f; }));
}

TEST (SieveProcessing, ResumeClearsTheStateButKeepsTheFramePhase)
{
    // Strong, so that a silent run leaves nothing behind: after the resume the unit must sound
    // exactly like one that heard silence for the same number of samples.
    Stereo first, silence, second;
    // 5000 samples are one hop and 904 more, so the resume falls inside a hop. The next frame is
    // due after 3192 samples; a resume that also reset the phase would delay it to 4096 and the
    // outputs would differ.
    noise (first, 5000, 4);
    silence[0].assign (5000, 0.0f);
    silence[1].assign (5000, 0.0f);
    noise (second, 30000, 5);
    CDizezuZovevavo resumed (nullptr), quiet (nullptr);
    for (auto* unit : {&resumed, &quiet})
        store (*unit, CDizezuZovevavo::kSmooth, 0.0f);
    Stereo out, expected;
    run (resumed, first, out, {1000});
    resumed.suspend();
    resumed.resume();
    run (quiet, silence, expected, {5000});
    // The two units get different call sizes, which is allowed because the output does not depend
    // on them.
    run (resumed, second, out, {777});
    run (quiet, second, expected, {9216});
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (0, std::memcmp (out[c].data(), expected[c].data(), sizeof (float) * out[c].size()));
}

TEST (SieveProcessing, NonFiniteInputEntersAsSilenceAndDenormalsAreFlushed)
{
    Stereo in, clean, out, expected;
    noise (in, 30000, 6);
    clean[0] = in[0];
    clean[1] = in[1];
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    // The bad values go to samples 1000, 4000 and 7000 of left, right and left. The clean copy has
    // zero at just these places, so the other channel must keep its sample.
    for (int i = 0; i < 3; ++i)
    {
        in[i % 2][1000 + 3000 * static_cast<std::size_t> (i)] = bad[i];
        clean[i % 2][1000 + 3000 * static_cast<std::size_t> (i)] = 0.0f;
    }
    CDizezuZovevavo unit (nullptr), reference (nullptr);
    run (unit, in, out, {4096});
    run (reference, clean, expected, {4096});
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (std::all_of (out[c].begin(), out[c].end(), [] (float v) { return std::isfinite (v); }));
        EXPECT_EQ (0, std::memcmp (out[c].data(), expected[c].data(), sizeof (float) * out[c].size()));
    }

#if defined(__SSE2__)
    // Denormal input is read as zero and the caller's floating-point mode comes back unchanged.
    const unsigned int before = _mm_getcsr();
    Stereo tiny;
    // Both magnitudes are below the smallest normal float, about 1.2e-38, and 20000 samples run
    // well past the latency.
    tiny[0].assign (20000, 1e-40f);
    tiny[1].assign (20000, -1e-41f);
    CDizezuZovevavo flushed (nullptr);
    run (flushed, tiny, out, {9216});
    EXPECT_EQ (_mm_getcsr(), before);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE (std::all_of (out[c].begin(), out[c].end(), [] (float v) { return v == 0.0f; }));
#endif
}

TEST (SieveProcessing, BlocksAllocateNothing)
{
    CDizezuZovevavo unit (nullptr);
    Stereo in, out;
    noise (in, 9216, 7);
    out[0].assign (9216, 0.0f);
    out[1].assign (9216, 0.0f);
    // The buffers are made before counting begins, so only the unit's own work can add to the
    // total.
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    unit.resume(); // the tables are rebuilt inside the next block, which must not allocate either
    allocationsSeen = 0;
    countingThisThread = true;
    // The first pass runs version 2 in Reduction, the second version 1 in Extraction.
    for (int version : {2, 1})
    {
        unit.processReplacing (inputs, outputs, 9216);
        unit.processReplacing (inputs, outputs, 1);
        unit.processReplacing (inputs, outputs, 4096);
        // Counting stops around the stores, since only the blocks are required not to allocate.
        countingThisThread = false;
        store (unit, CDizezuZovevavo::kExtraction, 1.0f);
        if (version == 2)
            store (unit, CDizezuZovevavo::kVersion, 1.0f);
        countingThisThread = true;
    }
    // Lowered before the check, because the test framework may allocate on this thread as well.
    countingThisThread = false;
    EXPECT_EQ (allocationsSeen.load(), 0);
    countingThisThread = true;
    // Calls the operator directly, because the compiler may remove a new expression whose result
    // is not used.
    void* p = ::operator new (16); // the counter itself works
    ::operator delete (p);
    countingThisThread = false;
    EXPECT_EQ (allocationsSeen.load(), 1);
}
