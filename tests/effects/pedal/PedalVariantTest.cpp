// The earlier COMP and ACOUSTIC pedals beside their live models: what differs from COMP MK and
// ACOUSTIC MK, against references written apart in numpy and scipy.
#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlAcousticVst.h"
#include "effects/pedal/CNQFXPdlCompVst.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>

using namespace pedaltest;

namespace
{
std::unique_ptr<CNQFXVst> variant (const char* name)
{
    auto unit = createPedalVariant (name, nullptr);
    EXPECT_NE (unit, nullptr) << name;
    return unit;
}

float pluck (long n)
{
    const double t = static_cast<double> (n) / 44100.0;
    return static_cast<float> (0.5 * std::exp (-4.0 * t)
                               * (std::sin (2.0 * 3.141592653589793 * 147.0 * t) + 0.4 * std::sin (2.0 * 3.141592653589793 * 1320.0 * t)));
}

float zeros (long) { return 0.0f; }

// Runs the oracle script with a request and returns its reply lines as numbers.
std::vector<double> askOracle (const std::string& request)
{
    const std::string python = "/usr/bin/python3";
    EXPECT_TRUE (std::filesystem::exists (python)) << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/pedal/pedal_oracle.py";
    std::string reply;
    EXPECT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request));
    std::vector<double> values;
    std::istringstream lines (reply);
    for (double v; lines >> v;)
        values.push_back (v);
    return values;
}

std::string describe (CNQFXVst& unit, int type, const std::vector<float>& input)
{
    int numParams = 0;
    unit.vendorSpecific (kSelectorCount, 1, &numParams, -1.0f);
    std::ostringstream request;
    request.precision (9);
    request << 44100 << " " << type << "\n";
    for (int i = 0; i < numParams; ++i)
        request << getValue (unit, i) << " ";
    request << "\n";
    for (float x : input)
        request << x << " ";
    request << "\n";
    return request.str();
}
} // namespace

TEST (PedalVariants, IdentityRecordsAndTexts)
{
    struct Case
    {
        const char* name;
        const char* id;
        int params;
        std::vector<std::string> defaults;
        std::vector<float> positions;
    } cases[] = {
        {"COMP", "PCMP", 3, {"2.9", "5.4", "2.9"}, {1.9f / 9.0f, 0.54f, 1.9f / 9.0f}},
        {"ACOUSTIC", "PACT", 3, {"8.0", "5.6", "6.3"}, {7.0f / 9.0f, 0.56f, 0.63f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto unit = variant (c.name);
        ASSERT_NE (unit, nullptr);
        char name[64] = {}, product[64] = {};
        EXPECT_TRUE (unit->getEffectName (name));
        EXPECT_TRUE (unit->getProductString (product));
        EXPECT_STREQ (c.name, name);
        EXPECT_STREQ (c.name, product);
        EXPECT_EQ (c.id, fourCC (unit->getAeffect()->uniqueID));
        EXPECT_EQ (0x50000, unit->getVendorVersion());
        for (int which : {0, 1})
        {
            int count = -1;
            unit->vendorSpecific (kSelectorCount, which, &count, -1.0f);
            EXPECT_EQ (c.params, count);
        }
        for (int i = 0; i < c.params; ++i)
        {
            EXPECT_EQ (c.defaults[static_cast<size_t> (i)], valueText (*unit, i)) << i;
            EXPECT_EQ (c.defaults[static_cast<size_t> (i)], displayText (*unit, i)) << i;
            EXPECT_NEAR (c.positions[static_cast<size_t> (i)], unit->getParameter (i), 1e-6) << i;
        }
        // Display values in, display values out; positions held to the knob's travel.
        setValue (*unit, 1, 7.3f);
        EXPECT_NEAR (7.3f, getValue (*unit, 1), 1e-5);
        EXPECT_EQ ("7.3", valueText (*unit, 1));
        EXPECT_EQ ("4.5", valueTextFor (*unit, 1, 4.5f));
        setValue (*unit, 1, 25.0f);
        EXPECT_FLOAT_EQ (1.0f, unit->getParameter (1));
        setValue (*unit, 1, -3.0f);
        EXPECT_FLOAT_EQ (0.0f, unit->getParameter (1));
        setValue (*unit, 1, std::numeric_limits<float>::quiet_NaN());
        EXPECT_FLOAT_EQ (0.0f, unit->getParameter (1));
        EXPECT_EQ ("", valueText (*unit, 3));
        EXPECT_EQ ("", displayText (*unit, 3));
        EXPECT_FLOAT_EQ (0.0f, unit->getParameter (3));
    }
    EXPECT_EQ (nullptr, createPedalVariant ("COMP MK", nullptr));
    EXPECT_EQ (nullptr, createPedalVariant (nullptr, nullptr));
}

// The gain laws at both ends and in the middle of each knob.
TEST (PedalVariants, TargetsFollowTheKnobLaws)
{
    CNQFXPdlCompVst comp (nullptr);
    CNQFXPdlAcousticVst acoustic (nullptr);
    const struct
    {
        float t;
        double sens, level, attack, body, bass;
    } rows[] = {
        {0.0f, 0.0598144606, 0.0195617694, -0.139999881, 0.867208481, 0.0312500037},
        {0.5f, 0.284019505, 0.120140092, -0.108749911, 0.958301211, 0.515625},
        {1.0f, 0.956634641, 0.42187506, -0.0149999876, 0.988666654, 1.0},
    };
    float l[1] = {0.0f};
    float* io[] = {l};
    for (const auto& r : rows)
    {
        SCOPED_TRACE (r.t);
        for (int i = 0; i < 3; ++i)
        {
            comp.setParameter (i, r.t);
            acoustic.setParameter (i, r.t);
        }
        comp.processReplacing (io, io, 1);
        acoustic.processReplacing (io, io, 1);
        EXPECT_NEAR (r.sens, comp.compState().sensTarget, 1e-6);
        EXPECT_NEAR (r.level, comp.compState().levelTarget, 1e-6);
        EXPECT_NEAR (r.attack, comp.compState().attackTarget, 1e-6);
        EXPECT_NEAR (r.body, acoustic.acousticState().bodyCoefficient, 1e-6);
        EXPECT_NEAR (r.bass, acoustic.acousticState().bassGain, 1e-6);
        EXPECT_NEAR (r.t, acoustic.acousticState().trebleGain, 1e-6);
    }
}

// Each variant sample for sample against its numpy reference, at the defaults and other settings
// (one outside the records' ranges, held to the travel on both sides).
TEST (PedalVariants, MatchTheReferenceChains)
{
    struct Case
    {
        const char* name;
        int type;
        std::vector<std::pair<int, float>> settings;
    };
    const std::vector<Case> cases = {
        {"COMP", 100, {}},
        {"COMP", 100, {{0, 10.0f}, {2, 1.0f}, {1, 8.0f}}},
        {"COMP", 100, {{0, 6.5f}, {2, 10.0f}, {1, 30.0f}}},
        {"ACOUSTIC", 101, {}},
        {"ACOUSTIC", 101, {{0, 1.0f}, {1, 10.0f}, {2, 2.0f}}},
        {"ACOUSTIC", 101, {{0, 10.0f}, {1, 0.0f}, {2, 10.0f}}},
    };
    const long frames = 6000;
    std::vector<float> input (static_cast<size_t> (frames));
    for (long n = 0; n < frames; ++n)
        input[static_cast<size_t> (n)] = pluck (n);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.name << " settings " << c.settings.size());
        auto unit = variant (c.name);
        ASSERT_NE (unit, nullptr);
        for (const auto& [index, value] : c.settings)
            setValue (*unit, index, value);
        const auto expected = askOracle (describe (*unit, c.type, input));
        ASSERT_EQ (static_cast<size_t> (frames), expected.size());
        const auto out = runInPlace (*unit, frames, 256, pluck);
        double worst = 0.0, energy = 0.0;
        for (long n = 0; n < frames; ++n)
        {
            worst = std::max (worst, std::fabs (expected[static_cast<size_t> (n)] - out[static_cast<size_t> (n)]));
            energy += expected[static_cast<size_t> (n)] * expected[static_cast<size_t> (n)];
        }
        EXPECT_LT (worst, 5e-5);
        EXPECT_GT (std::sqrt (energy / frames), 0.005);
    }
}

// With TREBLE at 0 ACOUSTIC is linear: its impulse response is its low path, which scipy filters from
// the two sections.
TEST (PedalVariants, AcousticLowPathMatchesScipy)
{
    for (float body : {1.0f, 5.5f, 10.0f})
    {
        SCOPED_TRACE (body);
        auto unit = variant ("ACOUSTIC");
        setValue (*unit, 0, body);
        setValue (*unit, 1, 7.0f);
        setValue (*unit, 2, 0.0f);
        const long frames = 8192;
        const auto impulse = runInPlace (*unit, frames, 512, [] (long n) { return n == 0 ? 0.5f : 0.0f; });
        std::vector<float> scaled (impulse.size());
        for (size_t i = 0; i < impulse.size(); ++i)
            scaled[i] = impulse[i] * 2.0f;
        const auto error = askOracle (describe (*unit, 102, scaled));
        ASSERT_EQ (1u, error.size());
        EXPECT_LT (error[0], 1e-4);
    }
}

// What COMP MK does not do: a zero product ends a period (silence ends one every 17 samples), and the
// knobs of ACOUSTIC act within the sample, unsmoothed.
TEST (PedalVariants, DifferencesFromTheLiveModels)
{
    CNQFXPdlCompVst comp (nullptr);
    std::vector<float> buffer (17, 0.0f);
    float* io[] = {buffer.data()};
    comp.processReplacing (io, io, 17);
    EXPECT_EQ (-17, comp.compState().periodCounter);
    comp.processReplacing (io, io, 1);
    EXPECT_EQ (-1, comp.compState().periodCounter) << "the 18th sample starts a new period";

    CNQFXPdlAcousticVst acoustic (nullptr);
    setValue (acoustic, 2, 0.0f);
    setValue (acoustic, 1, 10.0f);
    float one[1] = {0.5f};
    float* p[] = {one};
    acoustic.processReplacing (p, p, 1);
    const float loud = one[0];
    acoustic.vendorSpecific (kSelectorResetState, 0, nullptr, -1.0f);
    setValue (acoustic, 1, 0.0f);
    one[0] = 0.5f;
    acoustic.processReplacing (p, p, 1);
    EXPECT_NEAR (0.0312500037 * loud, one[0], 1e-7) << "BASS acts on the very next sample";
}

// Silence in gives silence out, and nothing grows without bound, at the usual rates and at the knobs'
// ends.
TEST (PedalVariants, SilentAndFiniteAtEveryRate)
{
    for (const char* name : {"COMP", "ACOUSTIC"})
        for (float rate : {44100.0f, 48000.0f, 96000.0f})
            for (float knob : {0.0f, 1.0f})
            {
                SCOPED_TRACE (testing::Message() << name << " " << rate << " knobs " << knob);
                auto unit = variant (name);
                unit->setSampleRate (rate);
                unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
                for (int i = 0; i < 3; ++i)
                    unit->setParameter (i, knob);
                const auto silent = runInPlace (*unit, 4096, 512, zeros);
                for (float y : silent)
                    ASSERT_EQ (0.0f, y);
                const auto loud = runInPlace (*unit, static_cast<long> (rate), 512, [] (long n) {
                    return (n / 50) % 2 == 0 ? 1.0f : -1.0f;
                });
                for (float y : loud)
                    ASSERT_TRUE (std::isfinite (y) && std::fabs (y) < 64.0f) << y;
            }
}
