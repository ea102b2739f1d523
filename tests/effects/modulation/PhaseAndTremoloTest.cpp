#include "effects/modulation/CNQFXModDuoPhaseVst.h"
#include "effects/modulation/CNQFXModTextremVst.h"
#include "effects/modulation/ModulationModelFactory.h"
#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

using namespace moddelaytest;

namespace
{
// The unit's complex gain from input 1 to output `channel` at each frequency, by correlation over
// whole periods after the unit has settled on the tone; `prepare` sets the unit up first.
template <typename Make>
std::vector<std::complex<double>> measureGains (Make make, const std::vector<double>& freqs, int channel)
{
    std::vector<std::complex<double>> gains;
    for (double f : freqs)
    {
        auto unit = make();
        const long settle = 16384, measured = 4 * 4410; // whole periods of every multiple of 10 Hz
        const long n = settle + measured;
        Signal s;
        for (auto& ch : s.in)
            ch.assign (static_cast<std::size_t> (n), 0.0f);
        for (long i = 0; i < n; ++i)
            s.in[0][static_cast<std::size_t> (i)] = 0.25f * static_cast<float> (std::sin (2.0 * M_PI * f * i / 44100.0));
        const std::vector<float> input = s.in[0];
        runUnit (*unit, s, n, 256, {});
        std::complex<double> num = 0.0, den = 0.0;
        for (long i = settle; i < n; ++i)
        {
            const std::complex<double> e = std::polar (1.0, -2.0 * M_PI * f * i / 44100.0);
            num += static_cast<double> (s.out[channel][static_cast<std::size_t> (i)]) * e;
            den += static_cast<double> (input[static_cast<std::size_t> (i)]) * e;
        }
        gains.push_back (num / den);
    }
    return gains;
}

double freqzDifference (const std::string& head, const std::vector<double>& freqs,
                        const std::vector<std::complex<double>>& gains)
{
    std::ostringstream request;
    request.precision (12);
    request << head << "\n";
    for (std::size_t i = 0; i < freqs.size(); ++i)
        request << freqs[i] << " " << gains[i].real() << " " << gains[i].imag() << "\n";
    std::string reply;
    const auto script = plektra::test::sourceDir() / "tests/effects/modulation/section_freqz.py";
    EXPECT_EQ (0, plektra::test::runProgram ({ "/usr/bin/python3", script.string() }, &reply, request.str()));
    return reply.empty() ? 1e9 : std::stod (reply);
}

const std::vector<double> kTestFrequencies = { 50, 100, 220, 440, 700, 1000, 1500, 2200, 3000, 4400, 6000, 8000, 11000, 15000, 19000 };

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
    const auto gains = measureGains (make, kTestFrequencies, 0);
    std::ostringstream head;
    head.precision (9);
    head << "phaser " << a << " " << r << " " << dry << " " << wet;
    EXPECT_LT (freqzDifference (head.str(), kTestFrequencies, gains), 1e-4);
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
