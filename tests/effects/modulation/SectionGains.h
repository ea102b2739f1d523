#pragma once

// Complex gains of a unit measured with steady tones, and their comparison with scipy.signal.freqz
// of the sections the unit should be made of (section_freqz.py).

#include "tests/effects/delay/ModDelayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <sstream>
#include <string>
#include <vector>

namespace sectiongains
{
using namespace moddelaytest;

// The unit's complex gain from input 1 to output `channel` at each frequency, by correlation over
// whole periods after the unit has settled on the tone; `prepare` sets the unit up first.
template <typename Make>
std::vector<std::complex<double>> measure (Make make, const std::vector<double>& freqs, int channel, float amplitude = 0.25f)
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
            s.in[0][static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * M_PI * f * i / 44100.0));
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

inline double freqzDifference (const std::string& head, const std::vector<double>& freqs,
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

inline const std::vector<double> kFrequencies = { 50, 100, 220, 440, 700, 1000, 1500, 2200, 3000, 4400, 6000, 8000, 11000, 15000, 19000 };

} // namespace sectiongains
