#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlDriveAtelierVst.h"
#include "effects/pedal/CNQFXPdlDriveFatDistVst.h"
#include "effects/pedal/CNQFXPdlDriveFuzzVst.h"
#include "effects/pedal/CNQFXPdlDriveOctaFuzzVst.h"
#include "effects/pedal/CNQFXPdlDriveOrangeDistVst.h"
#include "effects/pedal/CNQFXPdlDriveSuperOdVst.h"
#include "effects/pedal/CNQFXPdlDriveTrebleBoostVst.h"
#include "effects/pedal/CNQFXPdlDriveTubeOdVst.h"
#include "effects/pedal/CNQFXPdlDriveVst.h"
#include "effects/pedal/CNQFXPdlMetalDistVst.h"
#include "effects/pedal/CNQFXPdlWahAutoWahVst.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <filesystem>
#include <sstream>

using namespace pedaltest;

namespace
{
float guitarLike (long n)
{
    const double t = static_cast<double> (n) / 44100.0;
    const double env = std::exp (-3.0 * t);
    return static_cast<float> (
        0.4 * env *
        (std::sin (2.0 * 3.141592653589793 * 196.0 * t) + 0.3 * std::sin (2.0 * 3.141592653589793 * 587.0 * t)));
}

const CNQFXPdlDriveVst::Voicing& voicingOf (int type)
{
    switch (type)
    {
    case 9:
        return CNQFXPdlDriveTrebleBoostVst::kVoicing;
    case 10:
        return CNQFXPdlDriveTubeOdVst::kVoicing;
    case 11:
        return CNQFXPdlDriveSuperOdVst::kVoicing;
    case 12:
        return CNQFXPdlDriveAtelierVst::kVoicing;
    case 13:
        return CNQFXPdlDriveFatDistVst::kVoicing;
    case 14:
        return CNQFXPdlDriveOrangeDistVst::kVoicing;
    case 16:
        return CNQFXPdlDriveFuzzVst::kVoicing;
    default:
        return CNQFXPdlDriveOctaFuzzVst::kVoicing;
    }
}
} // namespace

// Every drive model's whole chain against a reference written separately in numpy, at the defaults
// and with one knob setting changed, so that drive curve, blend, post EQs and tone all take part.
TEST (PedalModelOracle, MatchesTheReferenceChain)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists (python))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/pedal/drive_oracle.py";
    for (int type : {9, 10, 11, 12, 13, 14, 16, 17})
        for (float drive : {-1.0f, 20.0f})
        {
            SCOPED_TRACE (testing::Message() << "type " << type << " drive " << drive);
            auto unit = make (type);
            if (drive >= 0.0f)
            {
                setValue (*unit, CNQFXPdlDriveVst::kDrive, drive);
                setValue (*unit, CNQFXPdlDriveVst::kTone, 30.0f);
            }
            const auto& v = voicingOf (type);
            std::ostringstream request;
            request.precision (9);
            request << 44100 << " " << (type == 17 ? 1 : 0) << " " << v.driveFloor << " " << (v.linearCurve ? 1 : 0)
                    << " " << v.driveShift << " " << v.postGain << " " << v.cleanBlend << "\n";
            for (int i = 0; i < CNQFXPdlDriveVst::kNumParameters; ++i)
                request << getValue (*unit, i) << " ";
            request << "\n";
            const long frames = 3000;
            for (long n = 0; n < frames; ++n)
                request << guitarLike (n) << " ";
            request << "\n";
            std::string reply;
            ASSERT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request.str()));
            const auto out = runInPlace (*unit, frames, 300, guitarLike);
            std::istringstream lines (reply);
            double worst = 0.0, energy = 0.0;
            for (long n = 0; n < frames; ++n)
            {
                double expected = 0.0;
                ASSERT_TRUE (static_cast<bool> (lines >> expected)) << n;
                worst = std::max (worst, std::fabs (expected - out[static_cast<std::size_t> (n)]));
                energy += expected * expected;
            }
            EXPECT_LT (worst, 5e-5);
            EXPECT_GT (std::sqrt (energy / frames), 0.01);
        }
}

// METAL DIST's chain against its own numpy reference, at the defaults and with the tone stack moved.
TEST (PedalModelOracle, MetalDistMatchesTheReferenceChain)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists (python))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/pedal/metal_oracle.py";
    for (bool moved : {false, true})
    {
        SCOPED_TRACE (moved ? "tone stack moved" : "defaults");
        auto unit = make (15);
        if (moved)
        {
            setValue (*unit, CNQFXPdlMetalDistVst::kDrive, 10.0f);
            setValue (*unit, CNQFXPdlMetalDistVst::kTreble, 90.0f);
            setValue (*unit, CNQFXPdlMetalDistVst::kMiddle, 5.0f);
            setValue (*unit, CNQFXPdlMetalDistVst::kBass, 100.0f);
        }
        std::ostringstream request;
        request.precision (9);
        request << 44100 << "\n";
        for (int i = 0; i < CNQFXPdlMetalDistVst::kNumParameters; ++i)
            request << getValue (*unit, i) << " ";
        request << "\n";
        const long frames = 3000;
        for (long n = 0; n < frames; ++n)
            request << guitarLike (n) << " ";
        request << "\n";
        std::string reply;
        ASSERT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request.str()));
        const auto out = runInPlace (*unit, frames, 300, guitarLike);
        std::istringstream lines (reply);
        double worst = 0.0, energy = 0.0;
        for (long n = 0; n < frames; ++n)
        {
            double expected = 0.0;
            ASSERT_TRUE (static_cast<bool> (lines >> expected)) << n;
            worst = std::max (worst, std::fabs (expected - out[static_cast<std::size_t> (n)]));
            energy += expected * expected;
        }
        EXPECT_LT (worst, 5e-5);
        EXPECT_GT (std::sqrt (energy / frames), 0.01);
    }
}

// Both wahs against a numpy reference, with a detector input that differs from the audio input.
TEST (PedalModelOracle, WahsMatchTheReferenceChain)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists (python))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/pedal/wah_oracle.py";
    struct Case
    {
        int type;
        float polarity;
    };
    for (const Case c : {Case{4, 0.0f}, Case{4, 1.0f}, Case{3, 0.0f}})
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " polarity " << c.polarity);
        auto unit = make (c.type);
        if (c.type == 4)
            setValue (*unit, CNQFXPdlWahAutoWahVst::kPolarity, c.polarity);
        std::ostringstream request;
        request.precision (9);
        request << 44100 << " " << (c.type == 4 ? 0 : 1) << "\n";
        for (int i = 0; i < 8; ++i)
            request << getValue (*unit, i) << " ";
        request << "\n";
        const long frames = 3000;
        for (long n = 0; n < frames; ++n)
            request << guitarLike (n) << " ";
        request << "\n";
        for (long n = 0; n < frames; ++n)
            request << 0.5f * guitarLike (n) << " ";
        request << "\n";
        std::string reply;
        ASSERT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request.str()));
        const auto out = runInPlace (*unit, frames, 300, guitarLike, 0.5f);
        std::istringstream lines (reply);
        double worst = 0.0, energy = 0.0;
        for (long n = 0; n < frames; ++n)
        {
            double expected = 0.0;
            ASSERT_TRUE (static_cast<bool> (lines >> expected)) << n;
            worst = std::max (worst, std::fabs (expected - out[static_cast<std::size_t> (n)]));
            energy += expected * expected;
        }
        EXPECT_LT (worst, 5e-5);
        EXPECT_GT (std::sqrt (energy / frames), 0.01);
    }
}

// The compressor, acoustic simulator, phasers, octave and ring modulator against a numpy reference, at the defaults and
// with other settings.
TEST (PedalModelOracle, SmallPedalsMatchTheReferenceChains)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists (python))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/pedal/pedal_oracle.py";
    struct Case
    {
        int type;
        std::vector<std::pair<int, float>> settings;
    };
    const std::vector<Case> cases = {
        {0, {}},
        {0, {{0, 90.0f}, {1, 100.0f}}},
        {1, {}},
        {1, {{3, 3.0f}, {0, 100.0f}, {2, 90.0f}}},
        {1, {{3, 0.0f}, {1, 10.0f}}},
        {5, {}},
        {5, {{0, 50.0f}, {2, 80.0f}}},
        {6, {}},
        {6, {{4, 2.0f}, {0, 90.0f}, {2, 90.0f}}},
        {6, {{4, 1.0f}, {1, 30.0f}}},
        {7, {}},
        {7, {{2, 100.0f}, {3, 3000.0f}}},
        {8, {}},
        {8, {{3, 20.0f}, {2, 90.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " settings " << c.settings.size());
        auto unit = make (c.type);
        for (const auto& [index, value] : c.settings)
            setValue (*unit, index, value);
        int numParams = 0;
        unit->vendorSpecific (kSelectorCount, 1, &numParams, -1.0f);
        std::ostringstream request;
        request.precision (9);
        request << 44100 << " " << c.type << "\n";
        for (int i = 0; i < numParams; ++i)
            request << getValue (*unit, i) << " ";
        request << "\n";
        const long frames = 4000;
        for (long n = 0; n < frames; ++n)
            request << guitarLike (n) << " ";
        request << "\n";
        std::string reply;
        ASSERT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request.str()));
        const auto out = runInPlace (*unit, frames, 400, guitarLike);
        std::istringstream lines (reply);
        double worst = 0.0, energy = 0.0;
        for (long n = 0; n < frames; ++n)
        {
            double expected = 0.0;
            ASSERT_TRUE (static_cast<bool> (lines >> expected)) << n;
            worst = std::max (worst, std::fabs (expected - out[static_cast<std::size_t> (n)]));
            energy += expected * expected;
        }
        EXPECT_LT (worst, 5e-5);
        EXPECT_GT (std::sqrt (energy / frames), 0.01);
    }
}
