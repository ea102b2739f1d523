// The ALDOR WAH swept by its pedal: a sawtooth's spectrum moves with the pedal position.
#include "tests/effects/pedal/PedalTestSupport.h"

#include "effects/pedal/CNQFXPdlWahAldorWahVst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace pedaltest;

namespace
{
float saw (long n)
{
    const double f = 110.0 / 44100.0;
    const double phase = std::fmod (n * f, 1.0);
    return static_cast<float> (0.5 * (2.0 * phase - 1.0));
}

// Levels (dB) of the octave bands centred on 250 Hz to 8 kHz, from a plain DFT of the signal's tail.
std::vector<double> octaveBands (const std::vector<float>& x)
{
    const std::size_t n = 16384;
    const std::size_t start = x.size() - n;
    std::vector<double> bands;
    for (double centre = 250.0; centre <= 8000.0; centre *= 2.0)
    {
        double energy = 0.0;
        // The sawtooth's harmonics in the band carry all its energy there.
        for (double f = 110.0; f < 22050.0; f += 110.0)
        {
            if (f < centre / std::sqrt (2.0) || f >= centre * std::sqrt (2.0))
                continue;
            std::complex<double> acc = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                acc += static_cast<double> (x[start + i]) * std::polar (1.0, -2.0 * M_PI * f * static_cast<double> (i) / 44100.0);
            energy += std::norm (acc);
        }
        bands.push_back (10.0 * std::log10 (energy + 1e-30));
    }
    return bands;
}
} // namespace

TEST (PedalModelSignal, AldorWahPedalSweepsTheSpectrum)
{
    std::vector<std::vector<double>> levels;
    for (const float manual : {0.0f, 45.0f, 90.0f})
    {
        auto unit = make (3);
        setValue (*unit, CNQFXPdlWahAldorWahVst::kManual, manual);
        levels.push_back (octaveBands (runInPlace (*unit, 44100, 441, saw, 0.0f)));
    }
    double largest = 0.0;
    for (std::size_t b = 0; b < levels[0].size(); ++b)
    {
        largest = std::max (largest, std::abs (levels[2][b] - levels[0][b]));
    }
    EXPECT_GT (largest, 10.0) << "heel to toe moves some octave band by this many dB";
}
