/*
 * Runs reverb and echo units on noise and impulses and checks the sound itself: against a Python
 * reference, by measured onset, decay and stereo correlation, and after resets. Tests set knobs by
 * index through vendorSpecific and push whole signals through run, which cuts them into blocks;
 * the scripts receive signals as text and answer with numbers. Where no signal is needed, designed
 * targets or coefficients are read straight from the unit. Indices differ by model: MIX is 4 on
 * the plain reverbs, 5 on GATE and the HD models and 0 on the echo.
 */
#include "effects/delay/CNQFXEchoVst.h"
#include "effects/reverb/CNQFXRvbCalyxHallVst.h"
#include "effects/reverb/CNQFXRvbCalyxRoomVst.h"
#include "effects/reverb/CNQFXRvbGateVst.h"
#include "effects/reverb/CNQFXRvbReverbVst.h"
#include "effects/reverb/ReverbModelFactory.h"
#include "tests/effects/reverb/ModelTableTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int kBlock = 256;
const std::string kPython = "/usr/bin/python3";

using modeltest::setValue;

float getValue (CNQFXVst& unit, int index)
{
    float v = -12345.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, 0.0f);
    return v;
}

// A knob turn due before a frame (always a block start here).
struct Change
{
    // run compares this for equality with each block start, so a frame that is not a multiple of
    // kBlock is passed over silently; 25600 is 100 blocks.
    long frame;
    int index;
    float value;
};

struct Stereo
{
    // Both sides must have the same length: run takes the frame count from left and copies as many
    // samples from right.
    std::vector<float> left, right;
};

// Runs the unit in blocks of kBlock frames over the given inputs, applying the changes as they fall due.
Stereo run (CNQFXVst& unit, const Stereo& input, const std::vector<Change>& changes = {})
{
    const long frames = static_cast<long> (input.left.size());
    Stereo out {std::vector<float> (input.left.size()), std::vector<float> (input.left.size())};
    // A unit may write to its input, since tiny samples are cleared there, so each block is copied
    // here and the caller's signal stays as it was.
    std::vector<float> l (kBlock), r (kBlock);
    for (long start = 0; start < frames; start += kBlock)
    {
        for (const Change& c : changes)
            if (c.frame == start)
                setValue (unit, c.index, c.value);
        // The last block may be short: 88200 frames are 344 full blocks and one of 136.
        const long n = std::min<long> (kBlock, frames - start);
        std::copy_n (input.left.begin() + start, n, l.begin());
        std::copy_n (input.right.begin() + start, n, r.begin());
        float* ins[2] = {l.data(), r.data()};
        float* outs[2] = {out.left.data() + start, out.right.data() + start};
        unit.processReplacing (ins, outs, static_cast<VstInt32> (n));
    }
    return out;
}

// Uniform noise from -level to just under level. The seed is fixed, so the same arguments give the
// same signal. Left and right take alternate draws and therefore differ; the first left sample at
// level 0.4 is about -0.384.
Stereo noise (long frames, float level)
{
    Stereo s {std::vector<float> (static_cast<std::size_t> (frames)), std::vector<float> (static_cast<std::size_t> (frames))};
    std::uint32_t x = 12345u;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<double> (x >> 8) / 8388608.0 - 1.0);
    };
    for (long n = 0; n < frames; ++n)
    {
        s.left[static_cast<std::size_t> (n)] = level * next();
        s.right[static_cast<std::size_t> (n)] = level * next();
    }
    return s;
}

std::string joined (const std::vector<float>& v)
{
    std::ostringstream s;
    // Nine significant digits are enough for any finite float to survive the trip through decimal
    // text.
    s.precision (9);
    for (float x : v)
        s << x << ' ';
    return s.str();
}

// The unit's response to a unit impulse on both inputs, after a second of silence has let its
// smoothers settle (the lines stay empty meanwhile).
Stereo impulseResponse (CNQFXVst& unit, long frames)
{
    // The output of this first second is dropped; only the state it leaves in the unit matters,
    // and frame 0 of the returned response is the impulse.
    run (unit, {std::vector<float> (44100), std::vector<float> (44100)});
    Stereo in {std::vector<float> (static_cast<std::size_t> (frames)), std::vector<float> (static_cast<std::size_t> (frames))};
    in.left[0] = in.right[0] = 1.0f;
    return run (unit, in);
}

struct Measured
{
    long onset = -1;
    double t30 = 0.0;
    double correlation = 0.0;
};

// Passes the response on as one line per channel and reads back three numbers: onset in frames,
// T30 in seconds and the left-right correlation. A failing script is recorded with EXPECT, because
// ASSERT cannot be used in a function that returns a value. An empty reply leaves onset at -1,
// which matches no expected onset.
Measured measure (const Stereo& ir)
{
    const auto script = plektra::test::sourceDir() / "tests/effects/reverb/reverb_ir.py";
    std::string reply;
    EXPECT_EQ (0, plektra::test::runProgram ({kPython, script.string()}, &reply, joined (ir.left) + "\n" + joined (ir.right) + "\n"));
    Measured m;
    std::istringstream (reply) >> m.onset >> m.t30 >> m.correlation;
    return m;
}

std::unique_ptr<CNQFXVst> reverb (int type)
{
    return createReverbModel (type, nullptr);
}

// ---------------------------------------------------------------- the numpy reference

struct OracleCase
{
    // Heads the request and also becomes the test's name suffix, so it must be unique and hold
    // only characters GoogleTest accepts there, as in PLATE1 without a space.
    const char* oracleName;
    int type; // reverb factory type, or -1 for the echo unit
    std::vector<Change> changes;
};

class ReverbOracle : public ::testing::TestWithParam<OracleCase>
{
};

TEST_P (ReverbOracle, MatchesTheReferenceOverTwoSecondsOfNoiseWithKnobsTurned)
{
    // A missing interpreter fails the test rather than skipping it, so the comparison cannot drop
    // out unnoticed.
    if (! std::filesystem::exists (kPython))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const OracleCase& c = GetParam();
    std::unique_ptr<CNQFXVst> unit = c.type >= 0 ? reverb (c.type) : std::make_unique<CNQFXEchoVst> (nullptr);
    if (c.type < 0)
        setValue (*unit, 0, 60.0f); // the echo unit starts dry
    VstInt32 count = 0;
    unit->vendorSpecific (kSelectorCount, kCountAllParameters, &count, 0.0f);

    const long frames = 88200;
    const Stereo input = noise (frames, 0.4f);
    std::ostringstream request;
    // The request has five lines: the name, the starting values in index order, the changes as
    // frame, index and value, then the left and the right input. The values must be read before
    // run, which turns the knobs on this same unit.
    request << c.oracleName << "\n";
    for (int i = 0; i < count; ++i)
        request << getValue (*unit, i) << ' ';
    request << "\n";
    for (const Change& ch : c.changes)
        request << ch.frame << ' ' << ch.index << ' ' << ch.value << ' ';
    request << "\n" << joined (input.left) << "\n" << joined (input.right) << "\n";

    const auto script = plektra::test::sourceDir() / "tests/effects/reverb/reverb_oracle.py";
    std::string reply;
    ASSERT_EQ (0, plektra::test::runProgram ({kPython, script.string()}, &reply, request.str()));
    const Stereo out = run (*unit, input, c.changes);

    std::istringstream lines (reply);
    double worst = 0.0, wetEnergy = 0.0;
    for (long n = 0; n < frames; ++n)
    {
        double l = 0.0, r = 0.0;
        // The reply holds one left and right pair per frame; a reply that is too short stops the
        // test here.
        ASSERT_TRUE (static_cast<bool> (lines >> l >> r)) << n;
        const auto k = static_cast<std::size_t> (n);
        worst = std::max ({worst, std::fabs (l - out.left[k]), std::fabs (r - out.right[k])});
        // Taken from the reference output, left side only, with the dry input subtracted. Without
        // this check two nearly dry signals would agree and pass; the 0.01 required below is a
        // thousand times the allowed error.
        wetEnergy += (l - input.left[k]) * (l - input.left[k]);
    }
    EXPECT_LT (worst, 1e-5);
    EXPECT_GT (std::sqrt (wetEnergy / frames), 0.01) << "the comparison needs reverberation well above the tolerance";
}

// TIME (and SIZE, PRE DELAY, SHAPE) turned while the tail rings.
INSTANTIATE_TEST_SUITE_P (
    Models, ReverbOracle,
    ::testing::Values (OracleCase {"GATE", 1, {{25600, 0, 40.0f}, {51200, 4, 1.0f}, {64000, 3, 20.0f}, {76800, 0, 7.0f}}},
                       OracleCase {"PLATE1", 4, {{25600, 0, 80.0f}, {51200, 2, 0.0f}, {64000, 3, 70.0f}, {76800, 0, 10.0f}}},
                       OracleCase {"HALL2", 11, {{25600, 0, 90.0f}, {51200, 1, 60.0f}, {76800, 0, 20.0f}}},
                       OracleCase {"ECHO", -1, {{25600, 1, 80.0f}, {51200, 4, 5.0f}, {76800, 1, 10.0f}}},
                       OracleCase {"CALYX", 14,
                                   {{25600, 17, 40.0f}, {38400, 2, 95.0f}, {51200, 17, 100.0f}, {64000, 21, 60.0f},
                                    {64000, 20, 120.0f}, {76800, 17, 5.0f}}}),
    [] (const ::testing::TestParamInfo<OracleCase>& info) { return std::string (info.param.oracleName); });

// ---------------------------------------------------------------- impulse responses

TEST (ReverbImpulse, ReverberationStartsFiveSamplesAfterThePreDelay)
{
    // The onset is the pre-delay cut to whole samples, plus 5: 55 ms is 2425.5 samples, so 2425 +
    // 5 = 2430.
    const struct
    {
        int type;
        int preDelay;
        long onset;
    } cases[] = {{4, 0, 5}, {4, 100, 4415}, {11, 30, 1328}, {0, 0, 5}, {8, 55, 2430}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " pre-delay " << c.preDelay);
        auto unit = reverb (c.type);
        setValue (*unit, 3, static_cast<float> (c.preDelay));
        setValue (*unit, 4, 100.0f);
        const Stereo ir = impulseResponse (*unit, 8000);
        EXPECT_EQ (measure (ir).onset, c.onset);
    }
}

TEST (ReverbImpulse, PreDelayBeyondItsRangeIsHeldThereNotWrapped)
{
    // 300 ms would wrap round the 8192-sample line to 5036 samples; it is held to 100 ms (4415).
    for (float v : {300.0f, 100.0f})
    {
        auto unit = reverb (4);
        setValue (*unit, 3, v);
        setValue (*unit, 4, 100.0f);
        // This model keeps the raw 300 and applies the limit only when the delay is worked out,
        // whereas HD-ROOM limits the stored value.
        EXPECT_EQ (getValue (*unit, 3), v) << "the stored value stays as given";
        EXPECT_EQ (measure (impulseResponse (*unit, 8000)).onset, 4415);
    }
    auto echo = std::make_unique<CNQFXEchoVst> (nullptr);
    setValue (*echo, 0, 100.0f);
    setValue (*echo, 4, -50.0f);
    EXPECT_EQ (measure (impulseResponse (*echo, 8000)).onset, 5);
}

TEST (GateImpulse, TapsFollowTimeAndTheTailStopsAfterIt)
{
    // The eight taps of TIME 13 (65 ms) in samples; the wet path adds five register delays.
    auto gate = std::make_unique<CNQFXRvbGateVst> (nullptr);
    const auto t = gate->designedTargets();
    // The figures follow T * ln(j + 2) / ln 9, cut to whole samples, where T is 65 ms or 2866.5
    // samples. Tap 0 falls at 904.27, so 904; tap 1 at half of T, so 1433; the last tap at T
    // itself, so 2866.
    const std::int32_t expected[8] = {904, 1433, 1808, 2099, 2337, 2538, 2712, 2866};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ (t.tapDelays[j], expected[j]) << j;

    // Only the first tap shows as the onset, at about 0.3155 of the gate time: TIME 1 is 5 ms or
    // 220.5 samples and gives 69, TIME 100 is 22050 samples and gives 6956. The 30000 frames below
    // outlast the longest gate.
    const struct
    {
        float time;
        long first;
    } cases[] = {{13.0f, 904}, {1.0f, 69}, {100.0f, 6956}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.time);
        auto unit = reverb (1);
        setValue (*unit, 0, c.time);
        setValue (*unit, 5, 100.0f);
        const Stereo ir = impulseResponse (*unit, 30000);
        EXPECT_EQ (measure (ir).onset, c.first + 5);
    }
}

TEST (GateImpulse, ShapeOutsideItsRangeTakesTheNearerEnvelope)
{
    auto gate = std::make_unique<CNQFXRvbGateVst> (nullptr);
    // 7 acts as the rising envelope, whose weights run from about -38 dB to -10 dB, and -3 as the
    // flat one, with every weight near -18 dB. The stored value is not limited, so the text, which
    // shows the value plus one, reads -2.
    setValue (*gate, 4, 7.0f);
    const auto rising = gate->designedTargets();
    EXPECT_FLOAT_EQ (rising.weights[0], 0.0125892181f);
    EXPECT_FLOAT_EQ (rising.weights[7], 0.316227704f);
    setValue (*gate, 4, -3.0f);
    const auto flat = gate->designedTargets();
    for (float w : flat.weights)
        EXPECT_FLOAT_EQ (w, 0.125892535f);
    EXPECT_EQ (getValue (*gate, 4), -3.0f);
    char text[64] = {};
    gate->vendorSpecific (kSelectorValueText, 4, text, 0.0f);
    EXPECT_STREQ (text, "-2");
}

TEST (CalyxNetwork, SizeScalesTheTwentyTwoLengths)
{
    const std::int32_t at100[22] = {6614, 6263, 5511, 4673, 995, 1345, 2668, 3674, 394, 4407, 2957,
                                    2949, 1579, 2834, 277,  522,  5374, 3960, 3128, 179,  1820, 496};
    // Each entry is 5% of the one above with the fraction dropped: 6614 gives 330.7, so 330, and
    // 179 gives 8.95, so 8.
    const std::int32_t at5[22] = {330, 313, 275, 233, 49, 67, 133, 183, 19, 220, 147, 147, 78, 141, 13, 26, 268, 198, 156, 8, 91, 24};
    auto unit = std::make_unique<CNQFXRvbCalyxHallVst> (nullptr);
    setValue (*unit, 17, 100.0f);
    // The coefficients follow the current settings without a block being run. Entries 4 and 5 stay
    // out of the integer comparison because these two lines have fractional lengths, checked
    // separately to within 0.001.
    auto c = unit->designedCoefficients();
    for (int k = 0; k < 22; ++k)
        if (k != 4 && k != 5)
        {
            EXPECT_EQ (c.lengths[k], at100[k]) << k;
        }
    EXPECT_NEAR (c.modulatedLengthLeft, 995.9094f, 1e-3f);
    EXPECT_NEAR (c.modulatedLengthRight, 1345.0343f, 1e-3f);
    setValue (*unit, 17, 0.0f); // limited to 5
    c = unit->designedCoefficients();
    for (int k = 0; k < 22; ++k)
        if (k != 4 && k != 5)
        {
            EXPECT_EQ (c.lengths[k], at5[k]) << k;
        }
    EXPECT_NEAR (c.modulatedLengthLeft, 49.7806f, 1e-3f);
    EXPECT_NEAR (c.modulatedLengthRight, 67.2369f, 1e-3f);
    EXPECT_EQ (c.inputLengths[0], 410);
    EXPECT_EQ (c.inputLengths[3], 210);
}

TEST (CalyxNetwork, SizeChangeKeepsTheTailGoing)
{
    auto unit = std::make_unique<CNQFXRvbCalyxRoomVst> (nullptr);
    setValue (*unit, 5, 100.0f);
    // The noise ends at frame 22050 and SIZE turns at 24064, the start of block 94, so the energy
    // summed from there on is tail alone. If the change emptied the lines, that sum would
    // collapse.
    Stereo in = noise (22050, 0.4f);
    in.left.resize (44100, 0.0f);
    in.right.resize (44100, 0.0f);
    // SIZE turned a block after the input stops: the lines keep what they hold.
    const Stereo out = run (*unit, in, {{22016 + 2048, 17, 30.0f}});
    double after = 0.0;
    for (std::size_t n = 22016 + 2048; n < 22016 + 2048 + 4410; ++n)
        after += out.left[n] * out.left[n] + out.right[n] * out.right[n];
    EXPECT_GT (after, 1e-3);
}

TEST (CalyxNetwork, ZeroInputAfterResetGivesExactZero)
{
    auto unit = reverb (12);
    run (*unit, noise (8192, 0.5f));
    unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
    // The comparison is with exact zero, so even a trace of the earlier noise left in a line or
    // filter would fail.
    const Stereo out = run (*unit, {std::vector<float> (4096), std::vector<float> (4096)});
    for (std::size_t n = 0; n < out.left.size(); ++n)
        ASSERT_TRUE (out.left[n] == 0.0f && out.right[n] == 0.0f) << n;
}

// ---------------------------------------------------------------- decay and stereo image

// 60 dB over the loop's decay per round trip, in seconds. A round trip passes every line of the loop
// once: the delays, the all-passes' lines and the one-sample registers; the all-passes' own
// recirculation lengthens the real decay somewhat beyond that figure.
struct DecayCase
{
    int type;
    float time;
    // Must lie strictly between 0 and 1, because the decay figure is divided by its logarithm.
    double loopGainPerTrip; // what the loop multiplies by per round trip
    double tripSamples;
};

TEST (ReverbDecay, SchroederT30FollowsTheLoopGain)
{
    std::vector<DecayCase> cases;
    for (float time : {60.0f, 90.0f})
    {
        // At TIME 60, n is 2/3, so plate is 0.125 + 0.625 * 8/9 = 0.681 and hall is 0.694; at TIME
        // 90 both are 0.75.
        const double n = time / 90.0;
        // PLATE 1 and HALL 2: decay twice per trip through delays A and B (+ 2 register samples each).
        const double plate = 0.125 + 0.625 * (1.0 - (1.0 - n) * (1.0 - n));
        const double hall = 0.25 + 0.5 * (1.0 - (1.0 - n) * (1.0 - n));
        // Per branch: the delay (+2), two all-pass lines (+2 each) and two registers.
        cases.push_back ({4, time, plate * plate, 1738 + 1862 + 541 + 622 + 680 + 806 + 16});
        // The 16 in both sums is 2 samples for each of two delays and four all-pass lines, plus
        // four single registers.
        cases.push_back ({11, time, hall * hall, 3785 + 4033 + 807 + 1923 + 869 + 2141 + 16});
        // HD-HALL at SIZE 100: each half multiplies by g twice (the shelf, then after its second delay).
        const double g = 0.98 * (time / 100.0) + 0.01;
        // The lengths are entries 0 to 7 of the SIZE 100 table in the CalyxNetwork test, with
        // 995.9 rounded to 996. At TIME 60, g is 0.598 and one trip keeps g^4, about 0.128.
        cases.push_back ({14, time, std::pow (g, 4.0), 6614 + 6263 + 5511 + 4673 + 2668 + 3674 + 996 + 1345});
    }
    for (const DecayCase& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " TIME " << c.time);
        auto unit = reverb (c.type);
        // High damping would shorten the tail below the loop figure, so both branches turn it off.
        // On the HD units the low gain and the two bands, switched at 7 and 11, are made neutral
        // as well.
        if (c.type >= 12)
        {
            setValue (*unit, 3, 0.0f); // HI DAMP
            setValue (*unit, 4, 0.0f); // LO GAIN 0 dB
            setValue (*unit, 5, 100.0f);
            setValue (*unit, 7, 0.0f);
            setValue (*unit, 11, 0.0f);
        }
        else
        {
            setValue (*unit, 2, 0.0f); // HI DAMP
            setValue (*unit, 4, 100.0f);
        }
        setValue (*unit, c.type >= 12 ? 2 : 0, c.time);
        // Trips needed to lose 60 dB, times the length of a trip. For PLATE 1 at TIME 60, 0.681
        // squared loses 6.69 dB a trip, so about 8.97 trips of 6265 samples, or 1.27 s.
        const double loop = 60.0 / (-20.0 * std::log10 (c.loopGainPerTrip)) * c.tripSamples / 44100.0;
        // Long enough for the fit's -35 dB to lie well inside the response even at 1.5 times the figure.
        const Stereo ir = impulseResponse (*unit, static_cast<long> (44100.0 * (loop * 1.5 * 40.0 / 60.0 + 1.0)));
        const Measured m = measure (ir);
        std::printf ("type %d TIME %.0f: T30 %.3f s, loop figure %.3f s, ratio %.3f\n", c.type, c.time, m.t30, loop, m.t30 / loop);
        EXPECT_GE (m.t30, 1.0 * loop) << "loop figure " << loop;
        EXPECT_LE (m.t30, 1.5 * loop) << "loop figure " << loop;
    }
}

TEST (ReverbDecay, LeftAndRightTailsOfAMonoImpulseDiffer)
{
    for (int type = 0; type < kNumReverbModels; ++type)
    {
        if (type == 1)
            continue; // GATE splits one tap sum by two all-passes only
        SCOPED_TRACE (type);
        auto unit = reverb (type);
        setValue (*unit, type >= 12 ? 5 : 4, 100.0f);
        const Measured m = measure (impulseResponse (*unit, 44100));
        EXPECT_LT (std::fabs (m.correlation), 0.3);
    }
}

// ---------------------------------------------------------------- resets and defaults

TEST (ReverbFamily, ResetSilencesTheTailAtTheNextBlockAndKeepsTheSettings)
{
    for (int type : {1, 4, 14})
    {
        SCOPED_TRACE (type);
        auto unit = reverb (type);
        const float mixIndex = type == 1 ? 5.0f : (type >= 12 ? 5.0f : 4.0f);
        setValue (*unit, static_cast<int> (mixIndex), 100.0f);
        // The noise fills the lines first; a reset of an empty unit would prove nothing.
        run (*unit, noise (8192, 0.5f));
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        const Stereo out = run (*unit, {std::vector<float> (2048), std::vector<float> (2048)});
        for (std::size_t n = 0; n < out.left.size(); ++n)
            ASSERT_TRUE (out.left[n] == 0.0f && out.right[n] == 0.0f) << n;
        EXPECT_EQ (getValue (*unit, static_cast<int> (mixIndex)), 100.0f);
        // The network runs on after the clear.
        Stereo in {std::vector<float> (8192), std::vector<float> (8192)};
        in.left[0] = in.right[0] = 0.5f;
        const Stereo again = run (*unit, in);
        double e = 0.0;
        // Frame 0 is left out so that a dry impulse cannot count; the energy has to come out of
        // the network after the reset.
        for (std::size_t n = 1; n < again.left.size(); ++n)
            e += again.left[n] * again.left[n];
        EXPECT_GT (e, 0.0);
    }
}

TEST (ReverbFamily, LoadDefaultsClearsTheTailAndFadesInputBackIn)
{
    auto unit = reverb (4);
    setValue (*unit, 5, 20.0f);
    setValue (*unit, 4, 100.0f);
    run (*unit, noise (8192, 0.5f));
    // INPUT is a hidden setting and returns from 20 to 100; MIX is a program value and stays at
    // 100 instead of its default of 42. The silence that follows must give exact zeros although
    // noise filled the lines just before.
    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
    EXPECT_EQ (getValue (*unit, 5), 100.0f);
    EXPECT_EQ (getValue (*unit, 4), 100.0f);
    const Stereo out = run (*unit, {std::vector<float> (2048), std::vector<float> (2048)});
    for (std::size_t n = 0; n < out.left.size(); ++n)
        ASSERT_TRUE (out.left[n] == 0.0f && out.right[n] == 0.0f) << n;
}

TEST (EchoUnit, StartsDryAndEchoesAfterThePreDelay)
{
    auto echo = std::make_unique<CNQFXEchoVst> (nullptr);
    Stereo in {std::vector<float> (6000), std::vector<float> (6000)};
    in.left[0] = in.right[0] = 1.5f;
    // The input of 1.5 brings out the clipping, and the exact zeros after frame 0 show that no
    // echo is mixed in at the default setting.
    const Stereo dry = run (*echo, in);
    EXPECT_EQ (dry.left[0], 1.0f) << "clipped to -1..1";
    for (std::size_t n = 1; n < dry.left.size(); ++n)
        ASSERT_EQ (dry.left[n], 0.0f) << n;
    auto wet = std::make_unique<CNQFXEchoVst> (nullptr);
    setValue (*wet, 0, 50.0f);
    EXPECT_EQ (measure (impulseResponse (*wet, 8000)).onset, 1328); // 30 ms = 1323 samples, + 5
    const auto t = static_cast<CNQFXRvbReverbVst&> (*wet).designedTargets();
    EXPECT_FLOAT_EQ (t.mixTarget, 0.25f);
    EXPECT_NEAR (t.decayTarget, 0.49930555f, 1e-6f);
    EXPECT_EQ (t.preDelayLength, 1323);
}
} // namespace

namespace
{
// Knobs turned, resets and defaults asked for on one thread while another runs blocks: every change
// reaches the block routine whole, and the output stays bounded. Run under the thread sanitizer too.
TEST (ReverbThreads, KnobsTurnedWhileBlocksRunKeepTheOutputBounded)
{
    for (int type : {1, 4, 14})
    {
        SCOPED_TRACE (type);
        auto unit = reverb (type);
        std::atomic<bool> done {false};
        std::thread turner ([&]
        {
            VstInt32 count = 0;
            unit->vendorSpecific (kSelectorCount, kCountAllParameters, &count, 0.0f);
            for (int k = 0; k < 3000; ++k)
            {
                // Indices cycle through the parameters while the values range from -20 to 119, so
                // out-of-range settings are sent too: k = 4 gives 148 % 140 - 20 = -12.
                setValue (*unit, k % count, static_cast<float> ((k * 37) % 140) - 20.0f);
                if (k % 500 == 0)
                    unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
                if (k % 777 == 0)
                    unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
            }
            done = true;
        });
        const Stereo in = noise (kBlock, 0.5f);
        Stereo io = in;
        // The result is gathered in a flag because a failing ASSERT in the loop would return
        // before the join, and destroying a thread that is still joinable ends the program.
        bool bounded = true;
        while (! done.load())
        {
            // The block is processed in place, so the buffers are filled again from the same
            // noise; otherwise the unit would be fed its own output.
            io = in;
            float* ins[2] = {io.left.data(), io.right.data()};
            float* outs[2] = {io.left.data(), io.right.data()};
            unit->processReplacing (ins, outs, kBlock);
            // Once false the flag stays false, and a NaN fails the comparison just as a value
            // beyond 1 does.
            for (int n = 0; n < kBlock; ++n)
                bounded = bounded && std::fabs (io.left[static_cast<std::size_t> (n)]) <= 1.0f
                          && std::fabs (io.right[static_cast<std::size_t> (n)]) <= 1.0f;
        }
        turner.join();
        EXPECT_TRUE (bounded);
    }
}
} // namespace
