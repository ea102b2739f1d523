#include "effects/modulation/CNQFXModChorusVst.h"
#include "effects/modulation/CNQFXModRotaryVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace moddelaytest;

namespace
{
enum ModulationType
{
    kClassicChorus = 0,
    kMultiTap = 1,
    kStereoChorus = 2,
    kFlanger = 3,
    kBiChorus = 4,
    kDuoPhase = 5,
    kTextrem = 6,
    kRotary = 7,
    kPitch = 8,
    kModDelay = 9,
    kFiltron = 10,
    kTalk = 11,
};

std::unique_ptr<CNQFXVst> make (int type)
{
    auto unit = createModulationModel (type, nullptr);
    EXPECT_NE (unit, nullptr);
    return unit;
}

const CNQFXModChorusVst& chorusOf (const std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<const CNQFXModChorusVst&> (*u);
}

Signal noise (long frames, std::uint32_t seed = 777u)
{
    Signal s;
    Noise n (seed);
    for (auto& ch : s.in)
        ch.resize (static_cast<std::size_t> (frames));
    for (long i = 0; i < frames; ++i)
    {
        s.in[0][static_cast<std::size_t> (i)] = n.next (0.5f);
        s.in[1][static_cast<std::size_t> (i)] = n.next (0.5f);
        s.in[2][static_cast<std::size_t> (i)] = n.next (0.5f);
    }
    return s;
}
} // namespace

// The chorus block routine against the numpy reference, with knob changes mid-stream.
TEST (ChorusSignal, MatchesTheReferenceRoutine)
{
    struct Case
    {
        int type;
        const char* model;
        long frames;
        std::vector<Change> changes;
    };
    const Case cases[] = {
        { kClassicChorus, "classic", 88200,
          { { 0, 0, 70 }, { 0, 1, 100 }, { 25600, 3, 1 }, { 25600, 2, 40 }, { 51200, 0, 20 }, { 51200, 3, 2 },
            { 64000, 5, 100 }, { 76800, 1, 10 } } },
        { kStereoChorus, "stereo", 22050, { { 0, 0, 90 }, { 10240, 3, 100 }, { 12800, 2, 0 } } },
        { kFlanger, "flanger", 22050,
          { { 0, 2, 100 }, { 0, 0, 80 }, { 5120, 4, 100 }, { 5120, 6, 1 }, { 10240, 4, 30 }, { 10240, 6, 1 } } },
        { kModDelay, "moddelay", 22050, { { 0, 3, 10 }, { 0, 2, 80 }, { 7680, 4, 1 }, { 12800, 4, 2 }, { 15360, 1, 100 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.model);
        auto unit = make (c.type);
        Signal s = noise (c.frames);
        runUnit (*unit, s, c.frames, 256, c.changes);
        double rms = 0.0;
        const double worst = compareWithOracle ("tests/effects/modulation/chorus_oracle.py", c.model, s, c.frames, 256,
                                                c.changes, &rms);
        EXPECT_LT (worst, 1e-5);
        EXPECT_GT (rms, 0.05);
    }
}

TEST (ChorusSignal, WorkedValuesOfTheLfoAndTheTempoLight)
{
    auto flanger = make (kFlanger);
    // OFFSET 100 asks for phase 2^31: the conversion gives INT32_MIN, the top of the triangle.
    setValue (*flanger, 4, 100.0f);
    setValue (*flanger, 6, 1.0f);
    Signal s = noise (1);
    runUnit (*flanger, s, 1, 1, {});
    EXPECT_EQ (chorusOf (flanger).inspectState().r.lfoPhase, INT32_MIN);

    auto chorus = make (kClassicChorus);
    setValue (*chorus, 0, 48.0f); // 0.92 Hz
    EXPECT_EQ (dynamic_cast<CNQFXTableModelVst&> (*chorus).tempoPeriod(), 47934);
    setValue (*chorus, 0, 100.0f);
    EXPECT_EQ (dynamic_cast<CNQFXTableModelVst&> (*chorus).tempoPeriod(), 4410);
    auto textrem = make (kTextrem);
    float hz = 0.0f;
    for (int step = 0; step < 51; ++step)
    {
        setValue (*textrem, 0, static_cast<float> (step));
        if (std::fabs (textremSpeedTable()[step] - 8.4f) < 1e-4f)
        {
            hz = textremSpeedTable()[step];
            EXPECT_EQ (dynamic_cast<CNQFXTableModelVst&> (*textrem).tempoPeriod(), 5250);
        }
    }
    EXPECT_EQ (hz, 8.4f);
}

// After the defaults are loaded a modulation model's tempo light stays lit until its speed is set
// again; before, at a slow speed, it blinks.
TEST (ChorusSignal, TheTempoLightStaysLitAfterTheDefaultsUntilTheSpeedIsSet)
{
    auto lightsOverOneSecond = [] (CNQFXVst& unit)
    {
        int lit = 0, dark = 0;
        Signal s = noise (256);
        for (int block = 0; block < 44100 / 256; ++block)
        {
            runUnit (unit, s, 256, 256, {});
            float led = -1.0f;
            unit.vendorSpecific (kSelectorMeterValue, 1, &led, 0.0f);
            (led == 1.0f ? lit : dark)++;
        }
        return std::pair {lit, dark};
    };
    for (int type : {kClassicChorus, kMultiTap, kStereoChorus, kFlanger, kBiChorus, kDuoPhase, kTextrem, kRotary})
    {
        SCOPED_TRACE (type);
        auto unit = make (type);
        setValue (*unit, 0, 30.0f); // a slow speed: lit for a tenth of a second of each cycle
        const auto before = lightsOverOneSecond (*unit);
        EXPECT_GT (before.second, 0);
        unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, -1.0f);
        EXPECT_EQ (dynamic_cast<CNQFXTableModelVst&> (*unit).tempoPeriod(), 0);
        const auto after = lightsOverOneSecond (*unit);
        EXPECT_EQ (after.second, 0);
        setValue (*unit, 0, 30.0f);
        EXPECT_GT (dynamic_cast<CNQFXTableModelVst&> (*unit).tempoPeriod(), 0);
        EXPECT_GT (lightsOverOneSecond (*unit).second, 0);
    }
}

// LfoLpfFc 0 freezes the sweep where it is: after a reset, at the minimum delay.
TEST (ChorusSignal, FrozenSweepHoldsTheMinimumDelay)
{
    auto unit = make (kModDelay);
    setValue (*unit, 7, 0.0f);
    unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
    Signal s = noise (8192);
    runUnit (*unit, s, 8192, 256, {});
    EXPECT_EQ (chorusOf (unit).inspectState().r.sweepPosition, 0.0f);
    EXPECT_EQ (chorusOf (unit).inspectState().p.lfoSmoothing, 1.0f);
}

TEST (ChorusSignal, ResetEmptiesTheLine)
{
    auto unit = make (kModDelay);
    setValue (*unit, 3, 90.0f); // 1.4 s
    setValue (*unit, 1, 0.0f);
    setValue (*unit, 2, 90.0f);
    Signal s = noise (22050);
    runUnit (*unit, s, 22050, 256, {});
    unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
    Signal quiet;
    for (auto& ch : quiet.in)
        ch.assign (8192, 0.0f);
    runUnit (*unit, quiet, 8192, 256, {});
    for (float v : quiet.out[0])
        ASSERT_EQ (v, 0.0f);
}

// NaN, infinities and values far outside the records into every parameter of every model.
TEST (ModulationSignal, HostileValuesKeepTheOutputFinite)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 2147483647.0f, -5.0f, 1e9f, 127.0f };
    for (int type = 0; type <= 11; ++type)
    {
        SCOPED_TRACE (type);
        auto unit = make (type);
        VstInt32 count = 0;
        unit->vendorSpecific (kSelectorCount, kCountAllParameters, &count, 0.0f);
        std::vector<Change> changes;
        long at = 0;
        for (int index = -1; index <= count; ++index)
            for (float v : hostile)
            {
                changes.push_back ({ at, index, v });
                at += 256;
            }
        for (int a = -2; a < 60; a += 7)
            unit->setAuxPair (a, a + 12);
        Signal s = noise (at + 4096);
        runUnit (*unit, s, at + 4096, 256, changes);
        for (const auto& ch : s.out)
            for (float v : ch)
                ASSERT_TRUE (std::isfinite (v));
    }
}

// MULTI TAP CHORUS with TIME 0 and DEPTH 0: every tap reads the mono sample of its own step, heard
// one sample later at 1.5 x MIX on each side.
TEST (MultiTapChorusSignal, ZeroDelayTapsEchoTheLastMonoSample)
{
    auto unit = make (kMultiTap);
    const long settle = 44100;
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (settle + 8), 0.0f);
    s.in[0][static_cast<std::size_t> (settle)] = 0.5f;
    runUnit (*unit, s, settle + 8, 256, { { 0, 1, 0 }, { 0, 2, 0 } });
    const float mix = 0.67f * 0.67f;
    EXPECT_EQ (s.out[1][static_cast<std::size_t> (settle)], 0.0f);
    EXPECT_NEAR (s.out[0][static_cast<std::size_t> (settle + 1)], 1.5f * mix * 0.25f, 1e-5f);
    EXPECT_NEAR (s.out[1][static_cast<std::size_t> (settle + 1)], 1.5f * mix * 0.25f, 1e-5f);
    EXPECT_EQ (s.out[0][static_cast<std::size_t> (settle + 2)], 0.0f);
}

// ROTARY: after a reset the rotor stands still and the outputs carry half the input until the
// delayed signal arrives; then it spins up to SPEED1 (0.92 Hz).
TEST (RotarySignal, SpinsUpFromStandstill)
{
    auto unit = make (kRotary);
    Signal settle = noise (44100);
    runUnit (*unit, settle, 44100, 256, {}); // the smoothed depth reaches its target
    unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
    Signal s = noise (30);
    const std::vector<float> input = s.in[0];
    runUnit (*unit, s, 30, 30, {});
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ (s.out[0][static_cast<std::size_t> (i)], 0.5f * input[static_cast<std::size_t> (i)]) << i;
    const long n = 12 * 44100;
    Signal quiet;
    for (auto& ch : quiet.in)
        ch.assign (static_cast<std::size_t> (n), 0.0f);
    runUnit (*unit, quiet, n, 256, {});
    const auto& st = dynamic_cast<const CNQFXModRotaryVst&> (*unit).inspectState();
    EXPECT_NEAR (st.r.rotorSpeed[2] * 8388608.0f, 0.92f * 4294967296.0f / 44100.0f, 0.92f * 4294967296.0f / 44100.0f * 0.01f);
}

// BI CHORUS "PARA2": unit B follows LFO 1, so equal inputs give equal outputs; START and END tap
// the speed from the parameter side (2 s with FACTOR "1": step 35, 0.5 Hz).
TEST (BiChorusSignal, LockedUnitsAndTheParameterTap)
{
    auto unit = make (kBiChorus);
    Signal s = noise (22050);
    s.in[1] = s.in[0];
    runUnit (*unit, s, 22050, 256, { { 0, 4, 2 }, { 0, 2, 60 } });
    for (long i = 0; i < 22050; ++i)
        ASSERT_EQ (s.out[0][static_cast<std::size_t> (i)], s.out[1][static_cast<std::size_t> (i)]) << i;

    setValue (*unit, 7, 1.0f);
    Signal quiet;
    for (auto& ch : quiet.in)
        ch.assign (88200, 0.0f);
    runUnit (*unit, quiet, 88200, 256, {});
    setValue (*unit, 8, 1.0f);
    float speed = 0.0f;
    unit->vendorSpecific (kSelectorGetValue, 0, &speed, 0.0f);
    EXPECT_EQ (speed, 35.0f);
}
