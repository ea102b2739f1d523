#pragma once

#include <cmath>
#include <cstddef>
#include <algorithm>
#include <vector>

// The sweep of a filter heard on a 110 Hz sawtooth at 44.1 kHz: the levels (dB) of the octave bands
// centred on 250 Hz to 8 kHz, from the harmonics that fall into each, over the signal's last frames.
namespace sawtest
{
inline float saw (long n)
{
    const double phase = std::fmod (static_cast<double> (n) * 110.0 / 44100.0, 1.0);
    return static_cast<float> (0.5 * (2.0 * phase - 1.0));
}

inline std::vector<double> octaveBands (const std::vector<float>& x, std::size_t tail = 8192)
{
    const std::size_t start = x.size() - tail;
    std::vector<double> bands;
    for (double centre = 250.0; centre <= 8000.0; centre *= 2.0)
    {
        double energy = 0.0;
        for (double f = 110.0; f < 22050.0; f += 110.0)
        {
            if (f < centre / std::sqrt (2.0) || f >= centre * std::sqrt (2.0))
                continue;
            double re = 0.0, im = 0.0;
            for (std::size_t i = 0; i < tail; ++i)
            {
                const double w = 2.0 * M_PI * f * static_cast<double> (i) / 44100.0;
                re += x[start + i] * std::cos (w);
                im -= x[start + i] * std::sin (w);
            }
            energy += re * re + im * im;
        }
        bands.push_back (10.0 * std::log10 (energy + 1e-30));
    }
    return bands;
}

// The largest change of any band between two sets of levels.
inline double largestChange (const std::vector<double>& a, const std::vector<double>& b)
{
    double largest = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));
    return largest;
}
} // namespace sawtest
