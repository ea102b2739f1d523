#include "effects/delay/CNQFXDlyDelayVst.h"
#include "effects/delay/CNQFXDlyEcho1Vst.h"
#include "effects/delay/CNQFXDlyMultiHeadVst.h"
#include "effects/delay/DelayModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace moddelaytest;

namespace
{
constexpr long kTwoSeconds = 88200;

enum DelayType
{
    kEchoPlus = 0,
    kMultiHead = 1,
    kAnalog = 2,
    kModDelay = 3,
    kSweep = 4,
    kStereo = 5,
    kCross = 6,
    kTwoTap = 7,
    kRhythm = 8,
};

std::unique_ptr<CNQFXVst> make (int type)
{
    auto unit = createDelayModel (type, nullptr);
    EXPECT_NE (unit, nullptr);
    return unit;
}

const CNQFXDlyDelayVst& delayOf (const std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<const CNQFXDlyDelayVst&> (*u);
}

const CNQFXDlyEcho1Vst& echoOf (const std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<const CNQFXDlyEcho1Vst&> (*u);
}

Signal noiseWithKeyBursts (long frames)
{
    Signal s;
    Noise noise (12345u);
    for (auto& ch : s.in)
        ch.resize (static_cast<std::size_t> (frames));
    for (long n = 0; n < frames; ++n)
    {
        const auto i = static_cast<std::size_t> (n);
        s.in[0][i] = noise.next (0.4f);
        s.in[1][i] = noise.next (0.4f);
        // The player plays in bursts of a quarter second: the key wakes the ducking and lets go.
        s.in[2][i] = ((n / 11025) % 2 == 0) ? noise.next (0.3f) : 0.0f;
    }
    return s;
}

// An impulse on both inputs at `at`, silence elsewhere.
Signal impulseAt (long frames, long at, float left = 0.5f, float right = 0.5f)
{
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (frames), 0.0f);
    s.in[0][static_cast<std::size_t> (at)] = left;
    s.in[1][static_cast<std::size_t> (at)] = right;
    return s;
}
} // namespace

// The delay and echo block routines against the numpy references over noise, with knob changes in
// the middle of the stream (taken at block starts, as the hand-over delivers them).
namespace
{
struct OracleCase
{
    int type;
    const char* model;
    long frames;
    std::vector<Change> changes;
};

void matchReference (const OracleCase& c, Signal s)
{
    SCOPED_TRACE (c.model);
    auto unit = make (c.type);
    runUnit (*unit, s, c.frames, 256, c.changes);
    double rms = 0.0;
    const double worst = compareWithOracle ("tests/effects/delay/delay_oracle.py", c.model, s, c.frames, 256, c.changes, &rms);
    EXPECT_LT (worst, 1e-5);
    EXPECT_GT (rms, 0.05) << "the comparison needs a signal well above the tolerance";
}

void matchReference (const OracleCase& c)
{
    matchReference (c, noiseWithKeyBursts (c.frames));
}
} // namespace

// 2 s of STEREO DELAY with the key bursts ducking the echoes.
TEST (DelaySignal, StereoDelayMatchesTheReference)
{
    matchReference ({ kStereo, "stereo", kTwoSeconds,
                      { { 0, 3, 80 }, { 0, 0, 120 }, { 0, 1, 70 }, { 25600, 0, 200 }, { 25600, 2, 30 }, { 25600, 4, 90 },
                        { 51200, 3, 30 }, { 51200, 8, 100 }, { 51200, 7, 500 }, { 76800, 6, 60 } } });
}

// 2 s of ECHO PLUS, its TIME gliding twice.
TEST (DelaySignal, EchoPlusMatchesTheReference)
{
    matchReference ({ kEchoPlus, "echoplus", kTwoSeconds,
                      { { 0, 0, 100 }, { 0, 1, 80 }, { 25600, 3, 50 }, { 25600, 2, 20 }, { 38400, 0, 60 }, { 51200, 4, 100 },
                        { 64000, 6, 40 } } });
}

// A loud square wave with the feedback and the tone all the way up: the tone filter's states ring
// past full scale and are held there thousands of times, and the filter must still follow the
// reference where it lets go.
TEST (DelaySignal, EchoPlusHeldAtFullScaleMatchesTheReference)
{
    constexpr long kFrames = 22050;
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (kFrames), 0.0f);
    for (long n = 0; n < kFrames; ++n)
        s.in[0][static_cast<std::size_t> (n)] = s.in[1][static_cast<std::size_t> (n)] = (n / 300) % 2 != 0 ? 0.95f : -0.95f;
    matchReference ({ kEchoPlus, "echoplus", kFrames, { { 0, 0, 26 }, { 0, 1, 100 }, { 0, 2, 90 }, { 11008, 2, 70 } } }, s);
}

// 0.37 s of each of the other delay and echo models.
TEST (DelaySignal, TheOtherModelsMatchTheReference)
{
    const OracleCase cases[] = {
        { kCross, "cross", 16384, { { 0, 0, 100 }, { 0, 1, 60 }, { 0, 3, 50 }, { 10240, 2, 0 } } },
        { kTwoTap, "2tap", 16384, { { 0, 0, 80 }, { 0, 1, 60 }, { 10240, 4, 100 } } },
        { kRhythm, "rhythm", 16384, { { 0, 0, 90 }, { 0, 1, 60 }, { 5120, 4, 8 }, { 10240, 4, 0 } } },
        { kAnalog, "analog", 16384, { { 0, 0, 30 }, { 0, 1, 90 }, { 10240, 2, 0 } } },
        { kModDelay, "moddelay", 16384, { { 0, 0, 3 }, { 0, 3, 100 }, { 0, 1, 50 }, { 10240, 0, 40 } } },
        { kSweep, "sweep", 16384, { { 0, 0, 60 }, { 0, 3, 100 }, { 10240, 1, 80 } } },
    };
    for (const OracleCase& c : cases)
        matchReference (c);
}

// Worked values of the mappings at the block rate.
TEST (DelaySignal, WorkedValuesOfTheMappings)
{
    {
        auto u = make (kStereo);
        setValue (*u, 0, 1.0f);
        EXPECT_EQ (delayOf (u).inspectState().p.delaySamples, 44);
        setValue (*u, 0, 4000.0f);
        EXPECT_EQ (delayOf (u).inspectState().p.delaySamples, 176400);
    }
    EXPECT_EQ (echoOf (make (kEchoPlus)).inspectState().p.delaySamples, 13891);
    EXPECT_EQ (echoOf (make (kAnalog)).inspectState().p.delaySamples, 16669);
    EXPECT_EQ (echoOf (make (kModDelay)).inspectState().p.lfoIncrementTarget, 20452);
    EXPECT_EQ (echoOf (make (kEchoPlus)).inspectState().p.lfoIncrementTarget, 4480);
    EXPECT_EQ (echoOf (make (kAnalog)).inspectState().p.lfoIncrementTarget, 4480);
    struct Heads
    {
        float time;
        std::int32_t d[3];
    };
    for (const Heads& h : { Heads { 1, { 14, 29, 44 } }, Heads { 2000, { 29069, 58182, 88200 } }, Heads { 1000, { 14534, 29091, 44100 } },
                            Heads { 1e9f, { 29069, 58182, 88200 } } })
    {
        auto u = make (kMultiHead);
        setValue (*u, 0, h.time);
        std::int32_t d[3] = {};
        dynamic_cast<const CNQFXDlyMultiHeadVst&> (*u).headDistances (d);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ (d[k], h.d[k]) << h.time << " head " << k + 1;
    }
    auto echo = make (kEchoPlus);
    setValue (*echo, 0, 2000.0f);
    EXPECT_EQ (echoOf (echo).inspectState().p.delaySamples, 88200);
}

// An echo leaves the output d + 2 samples after its source; the cross delay alternates sides and
// the tap delays place their second read point by TAP TIME and RHYTHM.
TEST (DelaySignal, EchoOnsetsAndTapPlacement)
{
    struct Case
    {
        const char* what;
        int type;
        std::vector<Change> changes;
        float left, right;
        int channel;   // the output to look at
        long expected; // first echo, samples after the impulse
        long settle = 8192; // the smoothers reach their targets first
    };
    const Case cases[] = {
        { "stereo 1 ms", kStereo, { { 0, 0, 1 }, { 0, 1, 0 }, { 0, 4, 100 } }, 0.5f, 0.5f, 0, 46 },
        { "stereo 100 ms right", kStereo, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 4, 100 } }, 0.0f, 0.5f, 1, 4412 },
        { "cross left in, right out at half", kCross, { { 0, 0, 1000 }, { 0, 1, 50 }, { 0, 4, 100 } }, 0.5f, 0.0f, 1, 22052 },
        { "cross left in, then left after half + whole", kCross, { { 0, 0, 1000 }, { 0, 1, 50 }, { 0, 4, 100 } }, 0.5f, 0.0f, 0,
          22052 + 44102 },
        { "cross right in, left after whole", kCross, { { 0, 0, 1000 }, { 0, 1, 50 }, { 0, 4, 100 } }, 0.0f, 0.5f, 0, 44102 },
        { "2tap first tap left", kTwoTap, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 5, 100 } }, 0.5f, 0.5f, 0, 4412 },
        { "2tap TAP TIME 50 right at half", kTwoTap, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 5, 100 } }, 0.5f, 0.5f, 1, 2207 },
        { "2tap TAP TIME 100 right at TIME", kTwoTap, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 4, 100 }, { 0, 5, 100 } }, 0.5f, 0.5f, 1,
          4412 },
        { "rhythm 6: right at 3/4", kRhythm, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 5, 100 } }, 0.5f, 0.5f, 1, 3309 },
        { "rhythm 6: left one sample behind", kRhythm, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 5, 100 } }, 0.5f, 0.5f, 0, 3310 },
        { "rhythm 9: only the half tap", kRhythm, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 4, 8 }, { 0, 5, 100 } }, 0.5f, 0.5f, 1, 2207 },
        { "rhythm 1: only the TIME tap", kRhythm, { { 0, 0, 100 }, { 0, 1, 0 }, { 0, 4, 0 }, { 0, 5, 100 } }, 0.5f, 0.5f, 1, 4412 },
        { "multi head, head 1 at 2000 ms", kMultiHead, { { 0, 0, 2000 }, { 0, 1, 0 }, { 0, 3, 4 }, { 0, 4, 100 } }, 0.5f, 0.5f, 0,
          29069 + 2 },
        { "multi head, head 2", kMultiHead, { { 0, 0, 2000 }, { 0, 1, 0 }, { 0, 3, 2 }, { 0, 4, 100 } }, 0.5f, 0.5f, 0, 58182 + 2 },
        { "multi head, head 3", kMultiHead, { { 0, 0, 2000 }, { 0, 1, 0 }, { 0, 3, 0 }, { 0, 4, 100 } }, 0.5f, 0.5f, 0, 88200 + 2 },
        // The echo's read point glides out with a 159 ms time constant: 3 s of settling. The smoothed
        // delay rests just under its 44 samples (the flush's resolution stops the last step), so the
        // whole read delay is 42 and the echo comes 42 + 2 samples late.
        { "analog delay 1 ms", kAnalog, { { 0, 0, 1 }, { 0, 1, 0 }, { 0, 3, 100 } }, 0.5f, 0.5f, 0, 44, 132096 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto unit = make (c.type);
        const long settle = c.settle;
        const long frames = settle + c.expected + 64;
        Signal s = impulseAt (frames, settle, c.left, c.right);
        runUnit (*unit, s, frames, 256, c.changes);
        EXPECT_EQ (firstEcho (s.out[c.channel], settle + 1, 1e-4f) - settle, c.expected);
    }
}

TEST (DelaySignal, ResetSilencesTheEchoesAndDefaultsKeepTheProgram)
{
    for (int type : { kStereo, kEchoPlus, kRhythm, kSweep })
    {
        SCOPED_TRACE (type);
        auto unit = make (type);
        Signal s = noiseWithKeyBursts (22050);
        runUnit (*unit, s, 22050, 256, { { 0, 1, 90 } });
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        Signal quiet = impulseAt (8192, 0, 0.0f, 0.0f);
        runUnit (*unit, quiet, 8192, 256, {});
        for (float v : quiet.out[0])
            ASSERT_EQ (v, 0.0f) << "echoes after the reset";

        runUnit (*unit, s, 22050, 256, {});
        float before = 0.0f;
        unit->vendorSpecific (kSelectorGetValue, 1, &before, 0.0f);
        unit->vendorSpecific (kSelectorLoadDefaults, 0, nullptr, 0.0f);
        float after = 0.0f;
        unit->vendorSpecific (kSelectorGetValue, 1, &after, 0.0f);
        EXPECT_EQ (before, 90.0f);
        EXPECT_EQ (after, 90.0f);
        runUnit (*unit, quiet, 8192, 256, {});
        for (float v : quiet.out[0])
            ASSERT_EQ (v, 0.0f) << "echoes after loadDefaults";
    }
}

// Values from program files and direct calls: NaN, infinities and values far outside every
// record reach no table beyond its end and no undefined conversion; the outputs stay finite.
TEST (DelaySignal, HostileValuesKeepTheOutputFinite)
{
    const float hostile[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 1e30f, -1e30f, 2147483647.0f, -5.0f, 1e9f, 4001.0f };
    for (int type = 0; type <= 10; ++type)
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
        Signal s = noiseWithKeyBursts (at + 4096);
        runUnit (*unit, s, at + 4096, 256, changes);
        for (const auto& ch : s.out)
            for (float v : ch)
                ASSERT_TRUE (std::isfinite (v));
    }
}

// MOD DELAY swings its read delay at its SPEED (0.21 Hz by default): the echo of a steady tone
// carries that rate in its phase.
TEST (DelaySignal, ModDelaySwingsAtItsSpeed)
{
    auto unit = make (kModDelay);
    const long n = 16 * 44100;
    const double carrier = 1000.0;
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (n), 0.0f);
    for (long i = 0; i < n; ++i)
        s.in[0][static_cast<std::size_t> (i)] = s.in[1][static_cast<std::size_t> (i)] =
            0.2f * static_cast<float> (std::sin (2.0 * M_PI * carrier * i / 44100.0));
    const std::vector<float> dry = s.in[0];
    runUnit (*unit, s, n, 256, { { 0, 1, 0 }, { 0, 2, 90 }, { 0, 4, 100 } });
    std::ostringstream request;
    request.precision (9);
    request << carrier << "\n";
    const long from = 2 * 44100; // the glide has brought the read point out to the delay
    for (long i = from; i < n; ++i)
        request << s.out[0][static_cast<std::size_t> (i)] - dry[static_cast<std::size_t> (i)] << "\n";
    std::string reply;
    const auto script = plektra::test::sourceDir() / "tests/effects/delay/modulation_rate.py";
    ASSERT_EQ (0, plektra::test::runProgram ({ "/usr/bin/python3", script.string() }, &reply, request.str()));
    EXPECT_NEAR (std::stod (reply), 0.21, 0.21 * 0.01);
}
