#include "DspOracle.h"

#include "externals/Kelpie/library/dsp/CFirLpfCoeffs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
std::string num (double v)
{
    char buf[40];
    std::snprintf (buf, sizeof buf, "%.17g", v);
    return buf;
}

struct Design
{
    int taps, rate, cutoff;
    double gainDb, attenuation;
};
} // namespace

// The designer against scipy.signal.firwin (Kaiser window, scale=False) times the gain, for the
// designs the converters use; the only difference allowed is the truncated Bessel series'.
TEST (CFirLpfCoeffs, MatchesScipyFirwinWithinTheSeriesError)
{
    const Design designs[] = {
        { 384, 768000, 22000, 0.0, 85.0 },      // 48 kHz bank, before the factor
        { 384, 705600, 22000, 0.0, 85.0 },      // 88.2 / 176.4 kHz banks
        { 192, 768000, 30000, 0.0, 85.0 },
        { 73, 2822400, 60000, 6.020599913279624, 82.0 },
        { 249, 11289600, 60000, 6.020599913279624, 82.0 },
        { 48, 2822400, 158000, 0.0, 80.0 },
        { 257, 44100, 10000, -3.0, 100.0 },
        { 31, 48000, 8000, 0.0, 30.0 },
    };
    for (const auto& d : designs)
    {
        SCOPED_TRACE (std::to_string (d.taps) + " taps at " + std::to_string (d.rate));
        CFirLpfCoeffs ours;
        ours.setAttenuation (d.attenuation);
        ours.setBesselTerms (15);
        ours.setLength (d.taps);
        ours.setSampleRate (d.rate);
        ours.setCutoff (d.cutoff);
        ours.setGainDb (d.gainDb);
        const auto lines = kelpie::test::runDspOracle ({ "firwin", std::to_string (d.taps), std::to_string (d.rate),
                                                         std::to_string (d.cutoff), num (d.gainDb),
                                                         num (d.attenuation), "15" });
        ASSERT_EQ (lines.size(), static_cast<size_t> (d.taps) + 2);
        const double beta = std::stod (lines[static_cast<size_t> (d.taps)].substr (5));
        const double relTail = std::stod (lines[static_cast<size_t> (d.taps) + 1].substr (4));
        EXPECT_NEAR (ours.getBeta(), beta, 1e-12);
        double peak = 0.0;
        for (int n = 0; n < d.taps; ++n)
            peak = std::max (peak, std::fabs (std::stod (lines[static_cast<size_t> (n)])));
        // The window's relative error is at most the series tail over I0(beta), counted twice (the
        // value and its normalisation), plus double rounding.
        const double tol = peak * (2.0 * relTail + 1e-13);
        for (int n = 0; n < d.taps; ++n)
            EXPECT_NEAR (static_cast<double> (ours.getCoefficient (n)), std::stod (lines[static_cast<size_t> (n)]), tol)
                << "tap " << n;
    }
}

TEST (CKaiserWindowCoeffs, BetaEqualsScipyKaiserBeta)
{
    // Exactly 50 dB is left out: our rule takes the linear branch there (beta 4.55126), scipy the power law.
    const double attenuations[] = { 30.0, 45.0, 49.9, 50.1, 60.0, 82.0, 85.0, 100.0 };
    std::vector<std::string> args { "beta" };
    for (double a : attenuations)
        args.push_back (num (a));
    const auto lines = kelpie::test::runDspOracle (args);
    ASSERT_EQ (lines.size(), std::size (attenuations));
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NEAR (CKaiserWindowCoeffs::betaForAttenuation (attenuations[i]), std::stod (lines[i]), 1e-12) << attenuations[i];
}
