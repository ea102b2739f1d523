/*
 * Checks the sound of DUO PHASE and TEXTREM by running signals through whole units. One phaser
 * test freezes the LFO and compares measured gains with a computed filter response; the other
 * recomputes the output sample by sample and demands identical bits. Both read coefficients and
 * state from inspectState, so the moment of that read, after settling or warm-up, decides whether
 * the comparison holds. TEXTREM is judged from its output alone, by its chopping rate and by how
 * the two channels move against each other.
 */
#include "effects/modulation/CNQFXModDuoPhaseVst.h"
#include "effects/modulation/CNQFXModTextremVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"
#include "tests/effects/modulation/SectionGains.h"
#include "effects/framework/FlushStep.h"
#include "effects/framework/LfoPhase.h"
#include "effects/framework/OnePole.h"
#include "effects/framework/X86Conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <algorithm>
#include <bit>
#include <memory>

using namespace moddelaytest;

namespace
{
// The first zero-crossing upward of (x - mean) after `from`, and the rate of such crossings.
double crossingRate (const std::vector<float>& x, long from)
{
    // The mean covers only the part from `from` on, which must lie inside x, or the division below
    // has no samples to divide by.
    double mean = 0.0;
    for (long n = from; n < static_cast<long> (x.size()); ++n)
        mean += x[static_cast<std::size_t> (n)];
    mean /= static_cast<double> (x.size() - static_cast<std::size_t> (from));
    long first = -1, last = -1, count = 0;
    for (long n = from + 1; n < static_cast<long> (x.size()); ++n)
        if (x[static_cast<std::size_t> (n - 1)] < mean && x[static_cast<std::size_t> (n)] >= mean)
        {
            if (first < 0)
                first = n;
            last = n;
            ++count;
        }
    // Crossings enclose one interval fewer than their number: 21 of them 5250 samples apart span
    // 105000 samples, and 20 * 44100 / 105000 is 8.4 Hz. With fewer than two there is no interval,
    // and the result is 0.
    return count > 1 ? (count - 1) * 44100.0 / static_cast<double> (last - first) : 0.0;
}
} // namespace

// With its LFO frozen at the bottom (LfoLpfFc 0 after a reset) each phaser is a fixed filter: six
// all-pass sections in a resonance loop, mixed with their input one sample late.
TEST (DuoPhaseSignal, FrozenLfoMatchesFreqzOfTheSections)
{
    // Filled in by make as a side effect, so the request line can be put together only after
    // measure has used it.
    float a = 0.0f, r = 0.0f, dry = 0.0f, wet = 0.0f;
    auto make = [&]
    {
        auto unit = createModulationModel (5, nullptr);
        Signal settle;
        for (auto& ch : settle.in)
            ch.assign (44100, 0.0f);
        runUnit (*unit, settle, 44100, 256, {}); // the resonance smoother reaches its target
        // Set before the reset, so that the LFO stays at the bottom once the reset has put it
        // there.
        setValue (*unit, 6, 0.0f);
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        const auto& st = dynamic_cast<const CNQFXModDuoPhaseVst&> (*unit).inspectState();
        // With the LFO at 0 the sweep term drops out and the base alone is the all-pass
        // coefficient. The resonance is the smoothed value, since that is what the loop multiplies
        // by.
        a = st.p.allPassBase;
        r = st.r.resonanceSmoothed;
        dry = st.p.dryGain;
        wet = st.p.wetGain;
        return unit;
    };
    const auto gains = sectiongains::measure (make, sectiongains::kFrequencies, 0);
    std::ostringstream head;
    // Nine significant digits are enough to carry a float through text unchanged.
    head.precision (9);
    head << "phaser " << a << " " << r << " " << dry << " " << wet;
    EXPECT_LT (sectiongains::freqzDifference (head.str(), sectiongains::kFrequencies, gains), 1e-4);
}

// TEXTREM at its default 8.4 Hz chops a steady signal at that rate.
TEST (TextremSignal, ChopsAtItsSpeed)
{
    auto unit = createModulationModel (6, nullptr);
    setValue (*unit, 1, 100.0f);
    const long n = 3 * 44100;
    Signal s;
    for (auto& ch : s.in)
        ch.assign (static_cast<std::size_t> (n), 0.2f);
    runUnit (*unit, s, n, 256, {});
    // The first half second is left out, so the start of the run does not disturb the rate.
    const double rate = crossingRate (s.out[0], 22050);
    EXPECT_NEAR (rate, 8.4, 8.4 * 0.01);
    // SPREAD 100: the right channel chops half a period away from the left.
    setValue (*unit, 2, 100.0f);
    runUnit (*unit, s, n, 256, {});
    double meanL = 0.0, meanR = 0.0;
    for (long i = 22050; i < n; ++i)
    {
        meanL += s.out[0][static_cast<std::size_t> (i)];
        meanR += s.out[1][static_cast<std::size_t> (i)];
    }
    meanL /= static_cast<double> (n - 22050);
    meanR /= static_cast<double> (n - 22050);
    // Sums the products of both channels' deviations from their means. Channels chopping together
    // would give positive products; half a period apart, one is high while the other is low and
    // the sum turns negative.
    double together = 0.0;
    for (long i = 22050; i < n; ++i)
        together += (s.out[0][static_cast<std::size_t> (i)] - meanL) * (s.out[1][static_cast<std::size_t> (i)] - meanR);
    EXPECT_LT (together, 0.0) << "the channels alternate";
}

// The block routine, sample for sample, against the phasers' arithmetic written out plainly: each
// all-pass stage is -a*u + u' + a*y', summed in that order, and hands on its flushed output. The
// LFOs and smoothers come from the model's own helpers; the state to start from is the unit's own.
TEST (DuoPhaseSignal, EveryStageSumsItsTermsInTheVoicingsOrder)
{
    auto clampUnit = [] (float v) { return std::min (1.0f, std::max (-1.0f, v)); };
    // Low magnitudes are bent down and those from about 0.707 pass unchanged: 0.5 becomes 0.25.
    // Depth then pulls the result towards top2, so at depth 1 the LFO stands still at top2 and at
    // 0 it moves fully.
    auto shape = [] (std::int32_t phase, float top2, float depth)
    {
        const float t = phaseMagnitude (phase);
        const float shaped = t * std::min (1.0f, 2.0f * t * t);
        return shaped + (top2 - shaped) * depth;
    };
    for (int mode : {0, 2, 4})
    {
        SCOPED_TRACE (mode);
        auto unit = createModulationModel (5, nullptr);
        setValue (*unit, 2, 90.0f); // strong resonance: the loop carries every stage's rounding on
        setValue (*unit, 4, static_cast<float> (mode));
        Signal warm = [] { Signal w; Noise n (5u); for (auto& ch : w.in) { ch.resize (22050); for (auto& v : ch) v = n.next (0.5f); } return w; }();
        runUnit (*unit, warm, 22050, 256, {});
        // A copy taken between the two runs: it is the state just before the first compared
        // sample, and the loop below advances it by hand. No parameter changes afterwards, so the
        // targets in p hold for the whole run.
        auto r = dynamic_cast<const CNQFXModDuoPhaseVst&> (*unit).inspectState().r;
        const auto p = dynamic_cast<const CNQFXModDuoPhaseVst&> (*unit).inspectState().p;

        const long frames = 8192;
        Signal s;
        Noise n (11u);
        for (auto& ch : s.in)
        {
            ch.resize (static_cast<std::size_t> (frames));
            for (auto& v : ch)
                v = n.next (0.5f);
        }
        runUnit (*unit, s, frames, 256, {});

        const float c = dynamic_cast<CNQFXModDuoPhaseVst&> (*unit).liveBlock()->smoothingCoefficient();
        long mismatches = 0;
        for (long i = 0; i < frames; ++i)
        {
            // The smoothers step first, because the phases and LFO shapes below use this sample's
            // values.
            r.speed1Smoothed = onePoleStep (r.speed1Smoothed, p.speed1Target, c);
            r.depthSmoothed = onePoleStep (r.depthSmoothed, p.depthTarget, c);
            r.resonanceSmoothed = onePoleStep (r.resonanceSmoothed, p.resonanceTarget, c);
            r.speed2Smoothed = onePoleStep (r.speed2Smoothed, p.speed2Target, c);
            const float L = s.in[0][static_cast<std::size_t> (i)], R = s.in[1][static_cast<std::size_t> (i)];
            const float top2 = p.lfoTop * p.lfoTop;
            r.phaseA = LfoPhase::advance (r.phaseA, r.speed1Smoothed);
            r.lfoA = flushStep (p.lfoFilterPole * r.lfoA + (1.0f - p.lfoFilterPole) * shape (r.phaseA, top2, r.depthSmoothed));
            r.phaseB = LfoPhase::advance (r.phaseB, r.speed2Smoothed);
            // A negative offset lets LFO B run on its own phase and speed; otherwise it follows
            // phase A at that distance, wrapping round at the end of the integer range.
            const std::int32_t phaseForB = p.lfoBPhaseOffset < 0 ? r.phaseB : wrappingAdd (r.phaseA, p.lfoBPhaseOffset);
            r.lfoB = flushStep (p.lfoFilterPole * r.lfoB + (1.0f - p.lfoFilterPole) * shape (phaseForB, top2, r.depthSmoothed));
            auto phaser = [&] (float input, float a, float* chain)
            {
                // chain[6] still holds the last stage's output from the previous sample, which
                // closes the resonance loop with one sample of delay.
                const float x = clampUnit (input + chain[6] * r.resonanceSmoothed);
                float u = x, uPrev = chain[0];
                chain[0] = x;
                for (int k = 1; k <= 6; ++k)
                {
                    // chain[k] is this stage's previous output and also the next stage's previous
                    // input, so it is saved in uPrev before being overwritten. From an empty chain
                    // with a = 0.5, an x of 1 leaves the stages as -0.5, 0.25 and so on to
                    // 0.015625. Float sums depend on their order, so regrouping the terms would
                    // break the bit comparison.
                    const float y = flushStep (-a * u + uPrev + a * chain[k]);
                    uPrev = chain[k];
                    chain[k] = y;
                    u = y;
                }
                return clampUnit (input * p.dryGain + chain[6] * p.wetGain);
            };
            // Both phasers work on inputs stored during the previous sample, so the new ones may
            // be stored only after these two calls.
            const float oA = phaser (r.inputA, p.allPassBase - p.allPassSweep * r.lfoA, r.chainA);
            const float oB = phaser (r.inputB, p.allPassBase - p.allPassSweep * r.lfoB, r.chainB);
            float wantL = oB, wantR = oB;
            if (p.parallel != 0)
            {
                r.inputA = L;
                r.inputB = R;
                wantL = oA;
            }
            else
            {
                // In series, A takes the mono average and B takes A's output. Each hand-over costs
                // one sample, so an input is first heard two samples later, on both sides alike.
                r.inputA = (L + R) * 0.5f;
                r.inputB = oA;
            }
            // Comparing bits also tells -0 from +0, which == would accept.
            if (std::bit_cast<std::uint32_t> (wantL) != std::bit_cast<std::uint32_t> (s.out[0][static_cast<std::size_t> (i)])
                || std::bit_cast<std::uint32_t> (wantR) != std::bit_cast<std::uint32_t> (s.out[1][static_cast<std::size_t> (i)]))
                ++mismatches;
        }
        EXPECT_EQ (mismatches, 0);
    }
}
