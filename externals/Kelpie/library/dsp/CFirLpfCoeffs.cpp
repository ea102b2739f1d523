/*
 * Evaluates a windowed sinc one coefficient at a time from the current parameters. A change of
 * rate or cutoff refreshes both derived cutoffs, so these two may be set in either order. The
 * oversampling variant designs at a multiple of its base rate and scales the result by that
 * multiple.
 */
#include "externals/Kelpie/library/dsp/CFirLpfCoeffs.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
}

CFirLpfCoeffs::CFirLpfCoeffs()
{
    setLength (48);
}

int CFirLpfCoeffs::setSampleRate (int fs)
{
    sampleRate = fs;
    samplePeriod = fs != 0 ? 1.0 / fs : 0.0;
    updateCutoff();
    return fs;
}

void CFirLpfCoeffs::setCutoff (int fc)
{
    cutoff = fc;
    updateCutoff();
}

void CFirLpfCoeffs::updateCutoff()
{
    if (sampleRate == 0)
    {
        normalizedCutoff = angularCutoff = 0.0;
        return;
    }
    // For 158000 Hz at 2822400 Hz this is about 0.112.
    normalizedCutoff = 2.0 * cutoff / sampleRate;
    angularCutoff = cutoff * twoPi / sampleRate;
}

double CFirLpfCoeffs::setGainDb (double dB)
{
    // 6 dB gives about 1.995.
    gain = std::pow (10.0, dB * 0.05);
    return dB;
}

long double CFirLpfCoeffs::lowpassCoefficient (int n) const
{
    if (n >= length || n < 0)
        return 0.0L;
    const long double d = static_cast<long double> (n) - centre;
    // At the exact centre sin(x) / x would be 0 / 0; its limit is 1, and a Kaiser window is also 1
    // there, so both factors drop out.
    if (d == 0.0L)
        return static_cast<long double> (gain) * normalizedCutoff;
    const long double x = d * angularCutoff;
    return static_cast<long double> (gain) * normalizedCutoff * (std::sin (x) / x) * getWindow (n);
}

long double CFirLpfCoeffs::getCoefficient (int n) const
{
    return lowpassCoefficient (n);
}

unsigned CFirLpfCoeffs::getDelay() const
{
    return static_cast<unsigned> (length) >> 1;
}

int COversamplingFilterCoeffs::setFactor (int factor)
{
    oversamplingFactor = factor;
    // The qualified call bypasses this class's own setSampleRate, which would take the product for
    // a new base rate and multiply it again.
    CFirLpfCoeffs::setSampleRate (factor * baseRate);
    return static_cast<int> (oversamplingFactor);
}

int COversamplingFilterCoeffs::setSampleRate (int rate)
{
    baseRate = rate;
    CFirLpfCoeffs::setSampleRate (static_cast<int> (oversamplingFactor) * rate);
    return baseRate;
}

long double COversamplingFilterCoeffs::getCoefficient (int n) const
{
    return lowpassCoefficient (n) * oversamplingFactor;
}

unsigned COversamplingFilterCoeffs::getDelay() const
{
    const unsigned f = static_cast<unsigned> (oversamplingFactor);
    // 256 taps at factor 8 give 128 / 8 = 16.
    return f == 0 ? 0 : (static_cast<unsigned> (length) >> 1) / f;
}
