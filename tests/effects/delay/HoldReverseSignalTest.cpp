#include "effects/delay/CNQFXDlyHoldDelayVst.h"
#include "effects/delay/DelayModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace moddelaytest;

namespace
{
const CNQFXDlyHoldDelayVst& holdOf (const std::unique_ptr<CNQFXVst>& u)
{
    return dynamic_cast<const CNQFXDlyHoldDelayVst&> (*u);
}

Signal silence (long n)
{
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (n), 0.0f);
    return s;
}
} // namespace

// HOLD glides the loop gain toward 1 and sets it to exactly 1.0 from the 2206th sample on.
TEST (HoldDelaySignal, HoldGivesExactlyUnityFromSample2206)
{
    auto unit = createDelayModel (9, nullptr);
    setValue (*unit, 7, 100.0f); // HoldInt 100 ms: the glide alone is far from 1 after 50 ms
    Signal s = silence (4096);
    runUnit (*unit, s, 4096, 256, {});
    setValue (*unit, 4, 1.0f);
    Signal first = silence (2205);
    runUnit (*unit, first, 2205, 2205, {});
    EXPECT_LT (holdOf (unit).inspectState().r.loopGain, 0.99f);
    Signal one = silence (1);
    runUnit (*unit, one, 1, 1, {});
    EXPECT_EQ (holdOf (unit).inspectState().r.loopGain, 1.0f);
    runUnit (*unit, s, 4096, 256, {});
    EXPECT_EQ (holdOf (unit).inspectState().r.loopGain, 1.0f);
}

// With the loop at exactly 1 and no input, the line repeats unchanged every d + 2 samples.
TEST (HoldDelaySignal, HeldLoopRepeatsUnchanged)
{
    auto unit = createDelayModel (9, nullptr);
    const long d = 441; // TIME 10 ms
    Signal s = silence (8192);
    s.in[0][4096] = 0.5f;
    runUnit (*unit, s, 8192, 256, { { 0, 0, 10 }, { 0, 4, 1 }, { 0, 3, 100 }, { 4352, 6, 0 } });
    EXPECT_EQ (firstEcho (s.out[0], 4097, 1e-4f) - 4096, d + 2);
    const long second = firstEcho (s.out[0], 4096 + d + 3, 1e-4f);
    EXPECT_EQ (second - 4096, 2 * (d + 2));
    EXPECT_EQ (s.out[0][static_cast<std::size_t> (second)], s.out[0][static_cast<std::size_t> (4096 + d + 2)]);
}

// REVERSE DELAY at TIME 26 ms: segments of 574 samples, the gate open for 132 of them.
TEST (ReverseDelaySignal, SegmentsAndTheirGate)
{
    auto unit = createDelayModel (10, nullptr);
    setValue (*unit, 0, 26.0f);
    Signal one = silence (1);
    long segmentStart = -1, lengths[3] = {}, gates[3] = {};
    int segment = -1;
    for (long n = 0; n < 4000 && segment < 3; ++n)
    {
        runUnit (*unit, one, 1, 1, {});
        const auto& r = holdOf (unit).inspectState().r;
        if (r.outputReadIndex == r.writeIndex - 1) // just set to the write position of this sample
        {
            if (segment >= 0 && segment < 3)
                lengths[segment] = n - segmentStart;
            ++segment;
            segmentStart = n;
        }
        if (segment >= 0 && segment < 3 && r.gate == 1.0f)
            ++gates[segment];
    }
    for (int k = 1; k < 3; ++k)
    {
        EXPECT_EQ (lengths[k], 574) << k;
        EXPECT_EQ (gates[k], 132) << k;
    }
}

TEST (HoldDelaySignal, OnsetAndRangesOfTheStoredValues)
{
    auto unit = createDelayModel (9, nullptr);
    Signal s = silence (8192 + 128);
    s.in[0][8192] = 0.5f;
    runUnit (*unit, s, 8192 + 128, 256, { { 0, 0, 1 }, { 0, 3, 100 } });
    EXPECT_EQ (firstEcho (s.out[0], 8193, 1e-4f) - 8192, 46);
    setValue (*unit, 0, 1e9f);
    EXPECT_EQ (holdOf (unit).inspectState().p.delaySamples, 352800.0f);
    setValue (*unit, 7, -20.0f);
    const float negative = holdOf (unit).inspectState().p.holdCoefficient;
    setValue (*unit, 7, 1.0f);
    EXPECT_EQ (negative, holdOf (unit).inspectState().p.holdCoefficient) << "a negative HoldInt is the shortest";
}
