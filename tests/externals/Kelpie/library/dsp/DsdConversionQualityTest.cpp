#include "DspOracle.h"

#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include <gtest/gtest.h>
#include <samplerate.h>
#include <soxr.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace kelpie::test;

struct Ntf
{
    std::vector<double> b, a;
};

// A fifth-order noise shaper designed by scipy, so the 1-bit streams come from outside our code.
Ntf designNtf()
{
    Ntf ntf;
    for (const auto& line : runDspOracle ({ "ntf", "5", "1.5" }))
    {
        std::istringstream in (line);
        std::string which;
        in >> which;
        auto& v = which == "b" ? ntf.b : ntf.a;
        for (double x; in >> x;)
            v.push_back (x);
    }
    return ntf;
}

// 1-bit sigma-delta modulation in error-feedback form, Y = X + NTF E, delivered as +-1 floats.
std::vector<float> modulate (const std::vector<float>& x, const Ntf& ntf)
{
    const size_t order = ntf.a.size() - 1;
    std::vector<double> e (order + 1, 0.0), w (order + 1, 0.0);
    std::vector<float> y (x.size());
    for (size_t n = 0; n < x.size(); ++n)
    {
        double fb = 0.0;
        for (size_t k = 1; k <= order; ++k)
            fb += (ntf.b[k] - ntf.a[k]) * e[k - 1] - ntf.a[k] * w[k - 1];
        const double v = x[n] + fb;
        const double out = v >= 0.0 ? 1.0 : -1.0;
        for (size_t k = order; k > 0; --k)
        {
            e[k] = e[k - 1];
            w[k] = w[k - 1];
        }
        e[0] = out - v;
        w[0] = fb;
        y[n] = static_cast<float> (out);
    }
    return y;
}

struct DsdConverter
{
    const char* name;
    // Pass-band gain: ours restores the level relative to half modulation (x2), the peers keep it.
    double gain;
    std::vector<float> (*run) (const std::vector<float>&, unsigned);
};

const DsdConverter dsdConverters[] = {
    { "ours", 2.0, [] (const std::vector<float>& in, unsigned r) { return viaOurs (in, r, 16384); } },
    { "soxr_HQ", 1.0, [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_HQ); } },
    { "src_fastest", 1.0, [] (const std::vector<float>& in, unsigned r) { return viaLibsamplerate (in, r, SRC_SINC_FASTEST); } },
};

// Where a tone lands after sampling at 44.1 kHz.
std::vector<double> foldedTo44k (const std::vector<double>& freqs)
{
    std::vector<double> out;
    for (double f : freqs)
        out.push_back (std::fabs (f - std::round (f / 44100.0) * 44100.0));
    return out;
}

std::string joined (double first, const std::vector<double>& rest)
{
    std::ostringstream s;
    s.precision (17);
    s << first;
    for (double v : rest)
        s << ' ' << v;
    return s.str();
}
} // namespace

// DSD64, 128 and 256 (as +-1 floats from a fifth-order modulator) to 44.1 kHz, measured by numpy FFT:
// SNR of tones, pass-band ripple to 20 kHz, rejection of tones beyond the interpolator's transition
// band (they must not reach the output) and of tones beyond the decimator's, which would alias into
// the pass band; ours beside soxr and libsamplerate on the same streams.
TEST (CRealTimeFsConverterPcmOutput, DsdQualityAgainstNumpyAndPeers)
{
    struct DsdRate
    {
        unsigned rate, factor;
        int taps;
    };
    const DsdRate rates[] = { { 2822400, 16, 73 }, { 5644800, 32, 145 }, { 11289600, 64, 249 } };
    constexpr double seconds = 0.25;
    const Ntf ntf = designNtf();
    ASSERT_EQ (ntf.b.size(), 6u);
    ASSERT_EQ (ntf.a.size(), 6u);
    QualityManifest manifest ("dsdquality");
    std::map<std::string, double> seconds_;
    for (const auto& d : rates)
    {
        const std::string rs = std::to_string (d.rate);
        const double mid = d.rate / d.factor;
        const double interpEdge = stopEdge (22000.0, 85.0, 384, mid * 4.0);
        std::vector<double> beyondInterpolator, aliasing;
        for (int k = 0; k < 5; ++k)
            beyondInterpolator.push_back (interpEdge + 2000.0 + k * (mid / 2.0 - interpEdge - 4000.0) / 4.0);
        const double deltas[] = { 3000.0, 5000.0, 7000.0, 11000.0 };
        for (int m = 2; m <= 5; ++m)
            aliasing.push_back (m * mid + deltas[m - 2]);
        EXPECT_GT (aliasing.front(), stopEdge (60000.0, 82.0, d.taps, d.rate));

        struct Signal
        {
            std::string name, kind;
            std::vector<float> stream;
            double amplitude;
            std::vector<double> args;
        };
        std::vector<Signal> signals;
        for (double f : { 1000.0, 10000.0, 18000.0 })
            signals.push_back ({ "snr" + std::to_string (static_cast<int> (f / 1000)) + "k", "snr",
                                 modulate (tones (d.rate, seconds, 0.25, { f }), ntf), 0.0, { f } });
        signals.push_back ({ "ripple", "ripple", modulate (tones (d.rate, seconds, 0.01, rippleFreqs()), ntf), 0.01, rippleFreqs() });
        // Measured where each tone would land at 44.1 kHz: the modulator's own noise, which rises steeply
        // above 20 kHz, is no part of these figures.
        signals.push_back ({ "rejectI", "reject_at", modulate (tones (d.rate, seconds, 0.05, beyondInterpolator), ntf), 0.05,
                             foldedTo44k (beyondInterpolator) });
        signals.push_back ({ "rejectD", "reject_at", modulate (tones (d.rate, seconds, 0.05, aliasing), ntf), 0.05,
                             foldedTo44k (aliasing) });

        for (const auto& c : dsdConverters)
            for (const auto& s : signals)
            {
                const std::string name = s.name + "/" + rs + "/" + c.name;
                const auto t0 = std::chrono::steady_clock::now();
                const auto out = c.run (s.stream, d.rate);
                seconds_[c.name] += std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
                if (s.kind == "snr")
                    manifest.add (name, "snr", out, 44100.0, joined (s.args[0], {}));
                else if (s.kind == "ripple")
                {
                    manifest.add (name, "ripple", out, 44100.0, joined (s.amplitude * c.gain, s.args));
                    std::vector<double> low;
                    for (double f : s.args)
                        if (f <= 16000.0)
                            low.push_back (f);
                    manifest.again ("ripple16k/" + rs + "/" + c.name, "ripple", 44100.0, joined (s.amplitude * c.gain, low));
                }
                else
                    manifest.add (name, "reject_at", out, 44100.0, joined (s.amplitude * c.gain, s.args));
            }
    }
    for (const auto& [name, t] : seconds_)
        std::cout << "[quality] conversion time " << name << " = " << t << " s\n";
    auto results = manifest.analyze();
    ASSERT_FALSE (results.empty());
    // The SNR counts everything up to 22.05 kHz, so it is bounded by the modulator's noise that the
    // 22 kHz cut-off and its transition band let fold back near the band edge; it grows with the rate.
    const double minSnr[] = { 82.0, 89.0, 94.0 };
    for (size_t i = 0; i < std::size (rates); ++i)
    {
        const std::string rs = std::to_string (rates[i].rate);
        SCOPED_TRACE (rs);
        for (const char* f : { "snr1k/", "snr10k/", "snr18k/" })
            EXPECT_GE (results[f + rs + "/ours"], minSnr[i]) << f;
        EXPECT_LE (results["ripple/" + rs + "/ours"], 1.7);
        // The decimators' -6 dB point is 60 kHz with a transition some 200 kHz wide, so they start
        // falling from DC: 0.3 dB at 16 kHz, on top of the interpolator's fall towards 22 kHz.
        EXPECT_LE (results["ripple16k/" + rs + "/ours"], 0.35);
        EXPECT_GE (results["rejectI/" + rs + "/ours"], 85.0);
        EXPECT_GE (results["rejectD/" + rs + "/ours"], 82.0);
    }
}
