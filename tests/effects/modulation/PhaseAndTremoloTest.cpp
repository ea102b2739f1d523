#include "effects/modulation/CNQFXModDuoPhaseVst.h"
#include "effects/modulation/CNQFXModTextremVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"
#include "tests/effects/modulation/SectionGains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

using namespace moddelaytest;

namespace
{
// The first zero-crossing upward of (x - mean) after `from`, and the rate of such crossings.
double crossingRate (const std::vector<float>& x, long from)
{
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
    return count > 1 ? (count - 1) * 44100.0 / static_cast<double> (last - first) : 0.0;
}
} // namespace

// With its LFO frozen at the bottom (LfoLpfFc 0 after a reset) each phaser is a fixed filter: six
// all-pass sections in a resonance loop, mixed with their input one sample late.
TEST (DuoPhaseSignal, FrozenLfoMatchesFreqzOfTheSections)
{
    float a = 0.0f, r = 0.0f, dry = 0.0f, wet = 0.0f;
    auto make = [&]
    {
        auto unit = createModulationModel (5, nullptr);
        Signal settle;
        for (auto& ch : settle.in)
            ch.assign (44100, 0.0f);
        runUnit (*unit, settle, 44100, 256, {}); // the resonance smoother reaches its target
        setValue (*unit, 6, 0.0f);
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        const auto& st = dynamic_cast<const CNQFXModDuoPhaseVst&> (*unit).inspectState();
        a = st.p.allPassBase;
        r = st.r.resonanceSmoothed;
        dry = st.p.dryGain;
        wet = st.p.wetGain;
        return unit;
    };
    const auto gains = sectiongains::measure (make, sectiongains::kFrequencies, 0);
    std::ostringstream head;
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
    double together = 0.0;
    for (long i = 22050; i < n; ++i)
        together += (s.out[0][static_cast<std::size_t> (i)] - meanL) * (s.out[1][static_cast<std::size_t> (i)] - meanR);
    EXPECT_LT (together, 0.0) << "the channels alternate";
}
