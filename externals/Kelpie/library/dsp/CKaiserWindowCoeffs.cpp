/*
 * Evaluates a Kaiser window point by point from a truncated power series for I0. The attenuation
 * gives beta, and beta with the term count gives the cached reciprocal of I0(beta), so the setters
 * refresh them in that order before getWindow reads them. The length moves only the centre and the
 * span.
 */
#include "externals/Kelpie/library/dsp/CKaiserWindowCoeffs.h"

#include <cmath>

CKaiserWindowCoeffs::CKaiserWindowCoeffs()
{
    beta = betaForAttenuation (attenuation);
    updateNormalization();
}

double CKaiserWindowCoeffs::betaForAttenuation (double dB) noexcept
{
    if (dB <= 21.0)
        return 0.0;
    if (dB < 50.0)
        return 0.5842 * std::pow (dB - 21.0, 0.4) + 0.07886 * (dB - 21.0);
    // At the default 80 dB this gives 0.1102 * 71.3 = 7.85726.
    return 0.1102 * (dB - 8.7);
}

void CKaiserWindowCoeffs::setLength (int n)
{
    length = n;
    centre = (n - 1) * 0.5;
    // A length below 2 has no span; the window is then its centre value alone.
    inverseSpan = n > 1 ? 1.0 / (n - 1) : 0.0;
}

long double CKaiserWindowCoeffs::besselI0Long (long double x) const
{
    const long double half = x * 0.5L;
    long double sum = 1.0L;
    long double power = 1.0L;
    long double factorial = 1.0L;
    // Term k is ((x / 2)^k / k!)^2, built from running products. For x = 2 the sum goes 1, 2,
    // 2.25, 2.2778 and so on.
    for (int k = 1; k <= seriesTerms; ++k)
    {
        power *= half;
        factorial *= k;
        const long double term = power / factorial;
        sum += term * term;
    }
    return sum;
}

double CKaiserWindowCoeffs::besselI0 (double x) const
{
    return static_cast<double> (besselI0Long (x));
}

void CKaiserWindowCoeffs::updateBeta()
{
    beta = betaForAttenuation (attenuation);
}

void CKaiserWindowCoeffs::updateNormalization()
{
    normalization = static_cast<double> (1.0L / besselI0Long (beta));
}

double CKaiserWindowCoeffs::setAttenuation (double dB)
{
    attenuation = dB;
    updateBeta();
    updateNormalization();
    return dB;
}

int CKaiserWindowCoeffs::setBesselTerms (int k)
{
    seriesTerms = k;
    updateNormalization();
    return k;
}

long double CKaiserWindowCoeffs::getWindow (int n) const
{
    if (n >= length || n < 0)
        return 0.0L;
    // Maps the index to -1 .. 1: for length 48, n = 0 gives -23.5 * 2 / 47 = -1.
    const long double t = (static_cast<long double> (n) - centre) * 2.0L * inverseSpan;
    long double r = 1.0L - t * t;
    // Rounding can push t * t just past 1 at the ends, and the square root would then be NaN.
    if (r < 0.0L)
        r = 0.0L;
    return besselI0Long (beta * std::sqrt (r)) * normalization;
}
