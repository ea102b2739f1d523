/*
 * Tests the compact amplifier family through its host interface and its designed tone-stack state.
 * Small helpers wrap the vendorSpecific selectors, build a repeatable test signal and feed it
 * through a unit in blocks. The design tests set a knob and look at the resulting coefficients, or
 * hand them to a Python script for an independent check. The audio tests compare or bound whole
 * output buffers, and the remaining ones pin names, texts and the parameter layout. Knobs are
 * addressed by plain index, and the layout table in the last test shows which index is which.
 */
#include "effects/amp/CRZFXAmpAtelierClVst.h"
#include "effects/amp/CRZFXAmpEbon2X12Vst.h"
#include "effects/amp/CRZFXAmpFennelVst.h"
#include "effects/amp/CRZFXAmpIsle68PVst.h"
#include "effects/amp/CRZFXAmpIsle80SVst.h"
#include "effects/amp/CRZFXAmpIsleModernVst.h"
#include "effects/amp/CRZFXAmpJuniperTbVst.h"
#include "effects/amp/CRZFXAmpPrairieModernVst.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string kPython = "/usr/bin/python3";

// Maps a test index to a model class. These indices are local to this file: JuniperTB is 1 here.
// Anything outside 0 to 6 yields the Prairie model, so kNumModels has to grow together with the
// cases.
std::unique_ptr<CRZFXAmpVst> make (int model)
{
    switch (model)
    {
        case 0: return std::make_unique<CRZFXAmpFennelVst> (nullptr);
        case 1: return std::make_unique<CRZFXAmpJuniperTbVst> (nullptr);
        case 2: return std::make_unique<CRZFXAmpEbon2X12Vst> (nullptr);
        case 3: return std::make_unique<CRZFXAmpAtelierClVst> (nullptr);
        case 4: return std::make_unique<CRZFXAmpIsle68PVst> (nullptr);
        case 5: return std::make_unique<CRZFXAmpIsle80SVst> (nullptr);
        case 6: return std::make_unique<CRZFXAmpIsleModernVst> (nullptr);
        default: return std::make_unique<CRZFXAmpPrairieModernVst> (nullptr);
    }
}
constexpr int kNumModels = 8;

// Takes the value in the parameter's own units, such as 0 to 10 for a knob or Hz for a frequency,
// unlike setParameter, which takes a 0 to 1 position.
void setValue (CNQFXVst& unit, int index, float v)
{
    unit.vendorSpecific (kSelectorSetValue, index, &v, 0.0f);
}

float getValue (CNQFXVst& unit, int index)
{
    // A sentinel outside every parameter range, so an unanswered request shows up as a mismatch.
    float v = -12345.0f;
    unit.vendorSpecific (kSelectorGetValue, index, &v, 0.0f);
    return v;
}

std::string valueText (CNQFXVst& unit, int index)
{
    char out[64];
    std::memset (out, 0, sizeof (out));
    unit.vendorSpecific (kSelectorValueText, index, out, 0.0f);
    return out;
}

// Makes a 110 Hz sine with some noise, peaking at no more than level. The seed is fixed, so equal
// arguments give identical samples, which the bit-exact comparison between two units relies on.
std::vector<float> guitar (long frames, float level)
{
    std::vector<float> x (static_cast<std::size_t> (frames));
    std::uint32_t seed = 99u;
    for (long n = 0; n < frames; ++n)
    {
        // Unsigned arithmetic wraps modulo 2^32, which is what this generator needs; a signed seed
        // would overflow with undefined behaviour.
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^23, less 1, give noise from -1 up to just below 1.
        const double noise = static_cast<double> (seed >> 8) / 8388608.0 - 1.0;
        x[static_cast<std::size_t> (n)] = level * static_cast<float> (0.7 * std::sin (n * 2.0 * M_PI * 110.0 / 44100.0) + 0.3 * noise);
    }
    return x;
}

// Takes the signal by value because processReplacing wants non-const input pointers. The unit
// keeps its state between calls, so a caller can run silence first and the real signal afterwards.
std::vector<float> run (CNQFXVst& unit, std::vector<float> x)
{
    std::vector<float> out (x.size());
    for (std::size_t at = 0; at < x.size(); at += 256)
    {
        // The last block may be short: 4410 frames make 17 blocks of 256 and one of 58.
        const auto n = static_cast<VstInt32> (std::min<std::size_t> (256, x.size() - at));
        float* in[1] = {x.data() + at};
        float* o[1] = {out.data() + at};
        unit.processReplacing (in, o, n);
    }
    return out;
}

TEST (CRZFXAmpVst, WorkedBassValuesSwitchesAndTexts)
{
    auto fennel = make (0);
    // A reference and not a copy, so it shows later knob changes without being fetched again.
    const auto& f = fennel->designedState();
    EXPECT_NEAR (f.bass[0], 0.01981765f, 2e-8f);
    EXPECT_NEAR (f.bass[3], 1.847327f, 2e-6f);
    EXPECT_NEAR (f.bass[4], -0.8489694f, 2e-7f);
    // Outer terms of opposite sign around a zero middle term form a band-pass numerator, which
    // blocks DC and half the sample rate.
    EXPECT_EQ (f.bass[2], -f.bass[0]);
    EXPECT_EQ (f.bass[1], 0.0f);
    // At knob position 5 this model gives 0.25, the square of one half, whereas the Isle model
    // below gives 0.5. The law from knob to gain depends on the model.
    EXPECT_FLOAT_EQ (f.trebleGain, 0.25f);
    EXPECT_FLOAT_EQ (f.middleGain, 0.25f);
    for (int i : {2, 3, 4, 6})
        EXPECT_FLOAT_EQ (getValue (*fennel, i), 5.0f) << i;

    auto isle = make (4);
    const auto& s = isle->designedState();
    EXPECT_NEAR (s.bass[0], 0.01361665f, 2e-8f);
    EXPECT_NEAR (s.bass[3], 1.961737f, 2e-6f);
    EXPECT_NEAR (s.bass[4], -0.9618539f, 2e-7f);
    EXPECT_FLOAT_EQ (s.trebleGain, 0.5f);
    EXPECT_FLOAT_EQ (s.middleGain, 0.5f);
    EXPECT_EQ (valueText (*isle, 8), "170Hz");
    EXPECT_FLOAT_EQ (getValue (*isle, 8), 170.0f);
    EXPECT_EQ (valueText (*isle, 0), "5.000000");
    char display[64] = {};
    // The host display has no unit; the value text for the same parameter appends dB.
    isle->getParameterDisplay (12, display);
    EXPECT_STREQ (display, "0.000000");
    EXPECT_EQ (valueText (*isle, 12), "0.000000dB");

    // The two-position switches turn at 0.625.
    for (int index : {7, 33, 34, 35})
    {
        // setParameter takes the normalised position, and reading back must give a clean 0 or 1,
        // never the position itself.
        isle->setParameter (index, 0.624f);
        EXPECT_EQ (getValue (*isle, index), 0.0f) << index;
        isle->setParameter (index, 0.625f);
        EXPECT_EQ (getValue (*isle, index), 1.0f) << index;
    }
    VstInt32 count = 0;
    isle->vendorSpecific (kSelectorCount, kCountProgramParameters, &count, 0.0f);
    EXPECT_EQ (count, 7);
    isle->vendorSpecific (kSelectorCount, kCountAllParameters, &count, 0.0f);
    EXPECT_EQ (count, 36);
    EXPECT_EQ (isle->getVendorVersion(), 0x50000);
    EXPECT_EQ (isle->getAeffect()->uniqueID, makeFourCC ('A', 'I', 'L', 'M'));
}

TEST (CRZFXAmpVst, BassKnobInterpolatesBetweenTheRows)
{
    auto fennel = make (0);
    const auto& f = fennel->designedState();
    // At zero this model's first table row is all zeros, so step 1 is simply half of row 2:
    // 0.000584371 / 2 = 0.000292185.
    fennel->setParameterImpl (4, 0.0f, 0);
    EXPECT_EQ (f.bass[0], 0.0f);
    EXPECT_EQ (f.bass[3], 0.0f);
    EXPECT_EQ (f.bass[4], 0.0f);
    fennel->setParameterImpl (4, 0.01f, 0); // step 1: half of row 2
    EXPECT_NEAR (f.bass[0], 0.000292185f, 1e-9f);
    EXPECT_NEAR (f.bass[3], 0.0165047f, 1e-7f);
    EXPECT_NEAR (f.bass[4], 0.467062f, 1e-6f);
    // A knob that lands on a table row must return that row exactly, hence EXPECT_EQ; only values
    // between rows get a tolerance.
    fennel->setParameterImpl (4, 0.02f, 0);
    EXPECT_EQ (f.bass[0], 0.000584370981f);
    fennel->setParameterImpl (4, 1.0f, 0);
    EXPECT_EQ (f.bass[3], 1.92579532f);
    fennel->setParameterImpl (4, 5.0f, 0); // beyond the knob: held at step 100
    EXPECT_EQ (f.bass[3], 1.92579532f);

    auto isle = make (4);
    const auto& s = isle->designedState();
    isle->setParameterImpl (4, 0.0f, 0);
    EXPECT_EQ (s.bass[0], 0.0131323542f);
    isle->setParameterImpl (4, 0.16f, 0);
    EXPECT_EQ (s.bass[3], 1.9299196f);
    // Step 79 is 15 of the 16 steps from row 64 to row 80, so the expected value is 1.96458638 +
    // 0.00161206 * 15/16, about 1.966098.
    isle->setParameterImpl (4, 0.79f, 0); // t = 15/16 between 64 and 80
    EXPECT_NEAR (s.bass[3], 1.96458638f + (1.96619844f - 1.96458638f) * 15.0f / 16.0f, 1e-6f);
    // A ramp changes what is stored, not what plays.
    const float before = s.bass[0];
    // The last argument marks the change as part of a ramp: the new position can be read back, but
    // the coefficients stay as they were.
    isle->setParameterImpl (4, 1.0f, 1);
    EXPECT_EQ (s.bass[0], before);
    EXPECT_FLOAT_EQ (isle->getParameterImpl (4), 1.0f);

    auto juniper = make (1);
    juniper->setParameterImpl (3, 0.3f, 0);
    juniper->setParameterImpl (2, 0.3f, 0);
    // Within one model the two knobs can follow different laws: 0.3 stays 0.3 for middle but
    // becomes 0.3 * 0.3 = 0.09 for treble.
    EXPECT_FLOAT_EQ (juniper->designedState().middleGain, 0.3f);
    EXPECT_FLOAT_EQ (juniper->designedState().trebleGain, 0.09f);
    isle->setParameterImpl (2, 0.3f, 0);
    EXPECT_FLOAT_EQ (s.trebleGain, 0.3f);
}

// The generated table is what the rule gives today.
TEST (CRZFXAmpVst, CheckedInToneTableMatchesItsGenerator)
{
    if (! std::filesystem::exists (kPython))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "resources/generators/make_compact_amp_tables.py";
    // The generator writes into a separate directory, so the checked-in table is only read and a
    // failing run leaves it unchanged.
    const auto fresh = plektra::test::freshDir ("compact") / "CompactAmpToneTables.cpp";
    ASSERT_EQ (0, plektra::test::runProgram ({kPython, script.string(), fresh.string()}));
    auto slurp = [] (const std::filesystem::path& p)
    {
        // Binary mode keeps line endings as they are, so the two files have to agree byte for
        // byte. Editing the table by hand, or changing the generator without regenerating, fails
        // here.
        std::ifstream f (p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    EXPECT_EQ (slurp (fresh), slurp (plektra::test::sourceDir() / "effects/amp/CompactAmpToneTables.cpp"));
}

TEST (CRZFXAmpVst, EachToneStackMatchesScipyFreqzOfItsSections)
{
    // A missing interpreter fails the test instead of skipping it, so a setup without Python
    // cannot pass unnoticed.
    if (! std::filesystem::exists (kPython))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/amp/compact_tone_freqz.py";
    std::ostringstream req;
    // Nine significant digits identify a float uniquely, so ten carry the coefficients to the
    // script without loss.
    req.precision (10);
    int cases = 0;
    for (int m = 0; m < kNumModels; ++m)
        for (float bass : {0.05f, 0.5f, 1.0f})
        {
            auto unit = make (m);
            unit->setParameterImpl (4, bass, 0);
            // A copy, because toneStack takes the state along from sample to sample; the unit's
            // own state is not advanced.
            CRZFXAmpVst::CompactState s = unit->designedState();
            for (float c : s.bass)
                req << c << ' ';
            req << '\n' << s.middle[0] << ' ' << s.middle[1] << ' ' << s.middle[2] << '\n';
            req << s.treble[0] << ' ' << s.treble[1] << ' ' << s.treble[2] << '\n';
            req << s.middleGain << ' ' << s.trebleGain << '\n';
            // Feeds an impulse of 0.1 followed by zeros, which makes the output the stack's
            // impulse response scaled by 0.1. Together with the four coefficient lines this gives
            // five lines for each case.
            for (int n = 0; n < 16384; ++n)
                req << CRZFXAmpVst::toneStack (s, n == 0 ? 0.1 : 0.0) << ' ';
            req << '\n';
            ++cases;
        }
    std::string reply;
    ASSERT_EQ (0, plektra::test::runProgram ({kPython, script.string()}, &reply, req.str()));
    std::istringstream lines (reply);
    for (int c = 0; c < cases; ++c)
    {
        // Replies come back in the order of the requests, three bass settings to a model: case 7
        // is model 2 with bass case 1.
        SCOPED_TRACE (testing::Message() << "model " << c / 3 << " bass case " << c % 3);
        double worst = 1.0, peak = 0.0;
        ASSERT_TRUE (static_cast<bool> (lines >> worst >> peak));
        EXPECT_LT (worst, 1e-4);
        // The match alone would also hold for two silent responses, so the peak has to be clearly
        // above zero.
        EXPECT_GT (peak, 0.1);
    }
}

TEST (CRZFXAmpVst, LevelsAtZeroSilenceAndTheOutputStaysInRange)
{
    const auto x = guitar (8192, 0.8f);
    for (int m = 0; m < kNumModels; ++m)
    {
        // Indices 0, 1 and 5 are GAIN, VR GAIN and OUTPUT; any one of them at zero must silence
        // the unit by itself.
        for (int index : {0, 1, 5})
        {
            SCOPED_TRACE (testing::Message() << "model " << m << " index " << index);
            auto unit = make (m);
            setValue (*unit, index, 0.0f);
            // 4410 frames are 100 ms at 44.1 kHz, well past the glide. Without this run the first
            // samples of the signal would still be audible and the exact zero check would fail.
            run (*unit, std::vector<float> (4410)); // the 40 ms glide down
            const auto y = run (*unit, x);
            for (float v : y)
                ASSERT_EQ (v, 0.0f);
        }
        auto loud = make (m);
        setValue (*loud, 0, 10.0f);
        setValue (*loud, 9, 9.0f);
        setValue (*loud, 5, 10.0f);
        // These are the gains of the six equaliser bands, each at its upper limit of 18 dB. With
        // gain and output at maximum and an input of up to 4.0, the signal is pushed as hard as
        // the controls allow.
        for (int eq : {12, 15, 19, 22, 25, 28})
            setValue (*loud, eq, 18.0f);
        const auto y = run (*loud, guitar (8192, 4.0f));
        double energy = 0.0;
        for (float v : y)
        {
            ASSERT_TRUE (v >= -1.0f && v <= 1.0f) << v;
            energy += v * v;
        }
        // Guards against a pass by silence, since an output of all zeros would also lie within the
        // range.
        EXPECT_GT (energy, 1.0) << m;
    }
}

TEST (CRZFXAmpVst, InertKnobsLeaveTheOutputBitIdentical)
{
    const auto x = guitar (8192, 0.5f);
    for (int m = 0; m < kNumModels; ++m)
    {
        SCOPED_TRACE (m);
        auto plain = make (m);
        auto turned = make (m);
        // Presence, its frequency and gain, PreHPF and the three power switches are stored and
        // shown, as the text and value checks confirm, but must not reach the sound.
        setValue (*turned, 6, 0.0f);
        setValue (*turned, 30, 400.0f);
        setValue (*turned, 31, -40.0f);
        setValue (*turned, 32, 900.0f);
        setValue (*turned, 33, 0.0f);
        setValue (*turned, 34, 0.0f);
        setValue (*turned, 35, 0.0f);
        EXPECT_EQ (valueText (*turned, 30), "400Hz");
        EXPECT_EQ (getValue (*turned, 6), 0.0f);
        const auto a = run (*plain, x);
        const auto b = run (*turned, x);
        // Compares the bits, so even a zero of the other sign would count as a difference.
        ASSERT_EQ (0, std::memcmp (a.data(), b.data(), a.size() * sizeof (float)));
    }
}

TEST (CRZFXAmpVst, WildValuesKeepTheOutputFiniteAndNothingIsWrittenBeyondTheTable)
{
    auto unit = make (2);
    const float before = getValue (*unit, 13);
    unit->setParameter (13, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (getValue (*unit, 13), before) << "NaN is ignored";
    for (int index : {13, 16, 20, 23, 26, 29})
        unit->setParameter (index, -3.0f); // Q far below its range
    for (int index : {12, 15, 17, 19, 22, 25, 28})
        unit->setParameter (index, 40.0f); // gain far above its range
    unit->setParameter (10, 7.0f);
    // Treble follows the same rule with an extreme value; an unbounded gain of this size would
    // soon drive the output to infinity or NaN.
    unit->setParameter (2, 1e30f);
    const auto y = run (*unit, guitar (8192, 0.5f));
    for (float v : y)
        ASSERT_TRUE (std::isfinite (v) && v >= -1.0f && v <= 1.0f);

    for (int index = 36; index < 40; ++index)
    {
        unsigned char out[64];
        std::memset (out, 0xA5, sizeof (out));
        // Valid indices end at 35. An info request beyond them must leave all 64 pattern bytes
        // alone, whereas getParameterName answers with an empty string.
        unit->vendorSpecific (kSelectorParameterInfo, index, out, 7.0f);
        for (unsigned char b : out)
            ASSERT_EQ (b, 0xA5) << index;
        char name[40] = "untouched?";
        unit->getParameterName (index, name);
        EXPECT_STREQ (name, "");
    }
    // A display text never runs past the caller's buffer, however large the value.
    unit->setParameter (12, 1e30f);
    // The eight extra bytes act as a guard zone behind the allowed length. The pattern 0x5A stays
    // positive in a plain char; 0xA5 would be negative where char is signed and would never equal
    // the integer.
    char textOut[kValueTextBytes + 8];
    std::memset (textOut, 0x5A, sizeof (textOut));
    unit->vendorSpecific (kSelectorValueText, 12, textOut, 0.0f);
    for (std::size_t k = kValueTextBytes; k < sizeof (textOut); ++k)
        ASSERT_EQ (textOut[k], 0x5A);
}

TEST (CRZFXAmpVst, NamesAndDesignedToneStack)
{
    const char* names[kNumModels] = {"RZ Fennel", "RZ JuniperTB", "RZ EBON 2X12", "RZ ATELIER CL",
                                     "RZ ISLE 68P", "RZ ISLE 80S", "RZ ISLE MODERN", "RZ PRAIRIE MODERN"};
    for (int m = 0; m < kNumModels; ++m)
    {
        auto unit = make (m);
        char a[64] = {}, b[64] = {};
        unit->getEffectName (a);
        unit->getProductString (b);
        EXPECT_STREQ (a, names[m]);
        EXPECT_STREQ (b, names[m]);
    }
    // The analog design at the default knobs with the first group's divider gives the treble branch
    // the models carry (the carried one assumes TREBLE 5, i.e. RC / 4).
    auto fennel = make (0);
    FilterCoefficients bass, middle, treble;
    // Fills all three sections from the knob positions and the sample rate. Only the feedback
    // terms of middle and treble are compared.
    fennel->designToneStack (0, 44100.0, bass, middle, treble);
    EXPECT_NEAR (treble.a1, 0.761771321f, 1e-6f);
    EXPECT_NEAR (middle.a1, 0.984692693f, 1e-6f);
}
// The family's layout as its voicing sheet gives it: every model answers each field of every record
// so, the resolution column included (a tenth for the knobs, gains and Qs, whole steps elsewhere).
TEST (CRZFXAmpVst, EveryModelAnswersTheFamilysParameterLayout)
{
    // One row for each parameter, in index order, so moving a row changes which parameter it
    // describes. The steps column counts both ends of the range: HPF has 2000 - 10 + 1 = 1991.
    struct Row
    {
        const char* name;
        const char* unit;
        int kind, steps;
        float resolution, min, max;
        int pedal;
    };
    const Row layout[] = {
    {"GAIN", "", 0, 101, 0.1f, 0.0f, 10.0f, 1},
    {"VR GAIN", "", 0, 101, 0.1f, 0.0f, 10.0f, 1},
    {"TREBLE", "", 0, 101, 0.1f, 0.0f, 10.0f, 0},
    {"MIDDLE", "", 0, 101, 0.1f, 0.0f, 10.0f, 0},
    {"BASS", "", 0, 101, 0.1f, 0.0f, 10.0f, 0},
    {"OUTPUT", "", 0, 101, 0.1f, 0.0f, 10.0f, 0},
    {"PRESENCE", "", 0, 101, 0.1f, 0.0f, 10.0f, 0},
    {"TONE POSITION", "", 2, 2, 1.0f, 0.0f, 1.0f, 0},
    {"HPF", "Hz", 8, 1991, 1.0f, 10.0f, 2000.0f, 0},
    {"GainShift", "", 0, 10, 1.0f, 0.0f, 9.0f, 0},
    {"BriteCap", "", 0, 101, 0.1f, 0.0f, 10.0f, 0},
    {"PreEq1Fc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PreEq1Gain", "dB", 13, 370, 0.1f, -18.0f, 18.0f, 0},
    {"PreEq1Q", "", 0, 100, 0.1f, 0.1f, 10.0f, 0},
    {"PreEq2Fc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PreEq2Gain", "dB", 13, 370, 0.1f, -18.0f, 18.0f, 0},
    {"PreEq2Q", "", 0, 100, 0.1f, 0.1f, 10.0f, 0},
    {"Trim", "dB", 13, 601, 0.1f, -60.0f, 0.0f, 0},
    {"PstLowEqFc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PstLowEqGain", "dB", 13, 370, 0.1f, -18.0f, 18.0f, 0},
    {"PstLowEqQ", "", 0, 100, 0.1f, 0.1f, 10.0f, 0},
    {"PstEq1Fc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PstEq1Gain", "dB", 13, 370, 0.1f, -18.0f, 18.0f, 0},
    {"PstEq1Q", "", 0, 100, 0.1f, 0.1f, 10.0f, 0},
    {"PstEq2Fc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PstEq2Gain", "dB", 13, 370, 0.1f, -18.0f, 18.0f, 0},
    {"PstEq2Q", "", 0, 100, 0.1f, 0.1f, 10.0f, 0},
    {"PstEq3Fc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PstEq3Gain", "dB", 13, 370, 0.1f, -18.0f, 18.0f, 0},
    {"PstEq3Q", "", 0, 100, 0.1f, 0.1f, 10.0f, 0},
    {"PresFc", "Hz", 8, 19991, 1.0f, 10.0f, 20000.0f, 0},
    {"PresGain", "dB", 13, 790, 0.1f, -60.0f, 18.0f, 0},
    {"PreHPF", "Hz", 8, 991, 1.0f, 10.0f, 1000.0f, 0},
    {"PowerCls", "", 2, 2, 1.0f, 0.0f, 1.0f, 0},
    {"PowerRes", "", 2, 2, 1.0f, 0.0f, 1.0f, 0},
    {"PowerNfb", "", 2, 2, 1.0f, 0.0f, 1.0f, 0},
    };
    // The loop indexes the table by parameter number, so a shorter table would be read past its
    // end; the fatal assertion stops the test before that.
    ASSERT_EQ (std::size (layout), static_cast<std::size_t> (CRZFXAmpVst::kNumParameters));
    for (int m = 0; m < kNumModels; ++m)
    {
        auto unit = make (m);
        for (int i = 0; i < CRZFXAmpVst::kNumParameters; ++i)
        {
            const Row& row = layout[i];
            SCOPED_TRACE (std::string (row.name) + " of model " + std::to_string (m));
            // The field comes back through an untyped pointer, so the variable must have the
            // field's own type: a step count read into a float would show its bits as a
            // meaningless number. Hence one lambda each for float, integer and text.
            auto info = [&] (int f) { float v = -1.0f; unit->vendorSpecific (kSelectorParameterInfo, i, &v, static_cast<float> (f)); return v; };
            auto infoInt = [&] (int f) { std::int32_t v = -1; unit->vendorSpecific (kSelectorParameterInfo, i, &v, static_cast<float> (f)); return v; };
            auto infoText = [&] (int f) { char t[33] = {}; unit->vendorSpecific (kSelectorParameterInfo, i, t, static_cast<float> (f)); return std::string (t); };
            EXPECT_EQ (infoText (kFieldName), row.name);
            EXPECT_EQ (infoText (kFieldUnit), row.unit);
            EXPECT_EQ (infoInt (kFieldKind), row.kind);
            EXPECT_EQ (infoInt (kFieldSteps), row.steps);
            EXPECT_FLOAT_EQ (info (kFieldResolution), row.resolution);
            EXPECT_FLOAT_EQ (info (kFieldMin), row.min);
            EXPECT_FLOAT_EQ (info (kFieldMax), row.max);
            // This field is a single byte. Starting at 255 tells an unanswered request apart from
            // both valid answers, 0 and 1.
            std::uint8_t pedal = 255;
            unit->vendorSpecific (kSelectorParameterInfo, i, &pedal, static_cast<float> (kFieldExpressionTarget));
            EXPECT_EQ (pedal, row.pedal);
        }
    }
}
} // namespace
