#include "effects/modulation/CNQFXModPitchShifterVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace moddelaytest;

namespace
{
double strongestFrequency (const std::vector<float>& x, long from, long count)
{
    std::ostringstream request;
    request.precision (9);
    for (long i = from; i < from + count; ++i)
        request << x[static_cast<std::size_t> (i)] << "\n";
    std::string reply;
    const auto script = plektra::test::sourceDir() / "tests/effects/modulation/spectrum_peak.py";
    EXPECT_EQ (0, plektra::test::runProgram ({ "/usr/bin/python3", script.string() }, &reply, request.str()));
    return reply.empty() ? 0.0 : std::stod (reply);
}

// The strongest line of the unit's left output for two seconds of 440 Hz on both inputs.
double shiftedFrequencyOf440 (CNQFXVst& unit)
{
    const long n = 2 * 44100;
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (n), 0.0f);
    for (long i = 0; i < n; ++i)
        s.in[0][static_cast<std::size_t> (i)] = s.in[1][static_cast<std::size_t> (i)] =
            0.3f * static_cast<float> (std::sin (2.0 * M_PI * 440.0 * i / 44100.0));
    runUnit (unit, s, n, 256, {});
    return strongestFrequency (s.out[0], 22050, 65536);
}

CNQFXModPitchShifterVst& pitchOf (const std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<CNQFXModPitchShifterVst&> (*u);
}
} // namespace

// The default fifth up moves 440 Hz to 659.3 Hz. Each tap jumps by two thirds of the window when it
// wraps; the tone comes out on one line at 659.3 Hz when that jump holds whole cycles of the input
// (TRACKING 75: 5879 samples, 44.0 cycles of 440 Hz), and otherwise on lines the sawtooth's rate
// apart around it (TRACKING 40: 9.3 Hz).
TEST (PitchShifterSignal, MovesTheToneByItsInterval)
{
    struct Case
    {
        float tracking;
        double tolerance;
    };
    for (const Case& c : { Case { 75.0f, 659.3 * 0.002 }, Case { 40.0f, 9.4 } })
    {
        SCOPED_TRACE (c.tracking);
        auto unit = createModulationModel (8, nullptr);
        setValue (*unit, 3, 0.0f); // the shifted signal alone
        setValue (*unit, 4, 100.0f);
        setValue (*unit, 2, c.tracking);
        EXPECT_NEAR (shiftedFrequencyOf440 (*unit), 659.3, c.tolerance);
    }
}

// PEDAL PITCH sweeps between two steps of the ratio table: unison to an octave up until the engine
// names a pair; a pair outside the table is not taken.
TEST (PitchShifterSignal, PedalPitchStaysInsideTheRatioTable)
{
    auto unit = createModulationModel (8, nullptr);
    auto& pitch = pitchOf (unit);
    EXPECT_EQ (pitch.pedalFromStep(), 24);
    EXPECT_EQ (pitch.pedalToStep(), 36);
    EXPECT_EQ (pitch.inspectState().p.pitchTarget, CNQFXModPitchShifterVst::ratioOf (31)) << "PITCH's default wins";
    EXPECT_EQ (CNQFXModPitchShifterVst::ratioOf (31), 0.37457678f);
    struct Case
    {
        float pedal;
        float expected;
    };
    for (const Case& c : { Case { 0.0f, 0.25f }, Case { 127.0f, 0.5f }, Case { 500.0f, 0.5f }, Case { -3.0f, 0.25f } })
    {
        setValue (*unit, 5, c.pedal);
        EXPECT_FLOAT_EQ (pitch.inspectState().p.pitchTarget, c.expected) << c.pedal;
    }
    pitch.setAuxPair (-1, 30);
    pitch.setAuxPair (12, 127);
    EXPECT_EQ (pitch.pedalFromStep(), 24);
    EXPECT_EQ (pitch.pedalToStep(), 36);
    pitch.setAuxPair (12, 48);
    setValue (*unit, 5, 127.0f);
    EXPECT_FLOAT_EQ (pitch.inspectState().p.pitchTarget, 1.0f);
}

// TRACKING below its record (a program file, a direct call) windows the taps as TRACKING 5 does.
TEST (PitchShifterSignal, TrackingTakesItsRangeForTheWindow)
{
    auto unit = createModulationModel (8, nullptr);
    for (float v : { 0.0f, -40.0f, 3.0f })
    {
        setValue (*unit, 2, v);
        EXPECT_FLOAT_EQ (pitchOf (unit).inspectState().p.trackingSeconds, 0.010f);
    }
    setValue (*unit, 2, 1000.0f);
    EXPECT_FLOAT_EQ (pitchOf (unit).inspectState().p.trackingSeconds, 0.150f);
}

// A reset (loadDefaults, as the engine calls on a program load) sets no parameter: a program an
// octave up still plays an octave up after it, and the hidden PEDAL PITCH keeps its value too.
TEST (PitchShifterSignal, ResetKeepsEveryTargetSoTheProgramKeepsItsPitch)
{
    auto unit = createModulationModel (8, nullptr);
    auto& pitch = pitchOf (unit);
    setValue (*unit, 0, 36.0f); // +12
    setValue (*unit, 3, 0.0f);
    setValue (*unit, 4, 100.0f);
    setValue (*unit, 2, 75.0f);
    const auto before = pitch.inspectState().p;
    float pedalBefore = -1.0f, pedalAfter = -2.0f;
    unit->getValue (5, &pedalBefore);
    unit->loadDefaults();
    unit->getValue (5, &pedalAfter);
    const auto after = pitch.inspectState().p;
    EXPECT_EQ (after.pitchTarget, before.pitchTarget);
    EXPECT_EQ (after.fineTarget, before.fineTarget);
    EXPECT_EQ (after.trackingSeconds, before.trackingSeconds);
    EXPECT_EQ (after.directTarget, before.directTarget);
    EXPECT_EQ (after.effectTarget, before.effectTarget);
    EXPECT_EQ (pedalAfter, pedalBefore);
    EXPECT_NEAR (shiftedFrequencyOf440 (*unit), 880.0, 880.0 * 0.002);
}
