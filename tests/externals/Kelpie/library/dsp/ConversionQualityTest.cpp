#include "DspOracle.h"

#include "externals/Kelpie/library/dsp/CDecimationFilter.h"
#include "externals/Kelpie/library/dsp/CFsCwInterpolation.h"
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace kelpie::test;
constexpr double outRate = 44100.0;

struct Converter
{
    const char* name;
    std::vector<float> (*run) (const std::vector<float>&, unsigned);
};

const Converter converters[] = {
    { "ours", [] (const std::vector<float>& in, unsigned r) { return viaOurs (in, r, 1023); } },
    { "soxr_HQ", [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_HQ); } },
    { "soxr_QQ", [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_QQ); } },
    { "soxr_LQ", [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_LQ); } },
    { "src_fastest", [] (const std::vector<float>& in, unsigned r) { return viaLibsamplerate (in, r, SRC_SINC_FASTEST); } },
    { "src_best", [] (const std::vector<float>& in, unsigned r) { return viaLibsamplerate (in, r, SRC_SINC_BEST_QUALITY); } },
};
} // namespace

// Every PCM input rate to 44.1 kHz, measured by numpy FFT: SNR of single tones, pass-band ripple
// to 20 kHz of a multi-tone, and rejection of tones beyond the transition band, ours beside soxr and
// libsamplerate on the same signals.
TEST (CRealTimeFsConverterPcmOutput, QualityAgainstNumpyAndPeers)
{
    const unsigned rates[] = { 48000, 88200, 96000, 176400, 192000 };
    const double snrFreqs[] = { 1000.0, 10000.0, 18000.0 };
    QualityManifest manifest ("quality");
    auto add = [&] (const std::string& name, const std::string& kind, const std::vector<float>& data, double rate,
                    const std::string& args) { manifest.add (name, kind, data, rate, args); };
    for (unsigned r : rates)
    {
        const std::string rs = std::to_string (r);
        // The prototype of our bank, for its own stop band.
        {
            CFsCwInterpolation probe (1);
            probe.setAttenuation (85.0);
            const unsigned L = r > 96000 ? 4 : (r > 48000 ? 8 : 16);
            probe.setConversion (384, r, 44100.0f, 22000, L);
            std::vector<float> h (384);
            for (unsigned k = 0; k < L; ++k)
                for (unsigned j = 0; j < probe.getCoefficientsPerPhase() && k + j * L < 384; ++j)
                    h[k + j * L] = probe.getPhase (k)[j];
            std::ostringstream a;
            a.precision (17);
            a << L << ' ' << r * L << ' ' << stopEdge (22000.0, 85.0, 384, r * static_cast<double> (L));
            add ("design/" + rs + "/ours", "design", h, r, a.str());
        }
        const double edge = stopEdge (22000.0, 85.0, 384, r * (r > 96000 ? 4.0 : (r > 48000 ? 8.0 : 16.0)));
        std::vector<double> reject;
        for (double f = edge + 2000.0; f < r / 2.0 - 500.0; f += (r / 2.0 - edge) / 5.0)
            reject.push_back (f);
        const auto ripple = rippleFreqs();
        for (const auto& c : converters)
        {
            const std::string base = rs + "/" + c.name;
            for (double f : snrFreqs)
                add ("snr" + std::to_string (static_cast<int> (f / 1000)) + "k/" + base, "snr",
                     c.run (tones (r, 1.0, 0.5, { f }), r), outRate, std::to_string (f));
            std::ostringstream ra;
            ra << 0.02;
            for (double f : ripple)
                ra << ' ' << f;
            add ("ripple/" + base, "ripple", c.run (tones (r, 1.0, 0.02, ripple), r), outRate, ra.str());
            // The same output up to 16 kHz, inside the pass band of our designs.
            std::ostringstream rb;
            rb << 0.02;
            for (double f : ripple)
                if (f <= 16000.0)
                    rb << ' ' << f;
            manifest.again ("ripple16k/" + base, "ripple", outRate, rb.str());
            if (! reject.empty())
                add ("reject/" + base, "reject", c.run (tones (r, 1.0, 0.1, reject), r), outRate, "0.1");
        }
    }
    // The decimators of the DSD rates, on their own stop bands at 82 dB (gain 2 taken out).
    struct Decimator
    {
        unsigned rate;
        int taps;
        unsigned factor;
    };
    for (const auto& d : { Decimator { 2822400, 73, 16 }, Decimator { 5644800, 145, 32 }, Decimator { 11289600, 289, 64 } })
    {
        CDecimationFilter dec (1);
        dec.setAttenuation (82.0);
        dec.setDecimation (d.taps, d.rate, 60000, d.factor, 6.020599913279624);
        std::vector<float> h (dec.getCoefficients(), dec.getCoefficients() + dec.getTaps());
        std::ostringstream a;
        a.precision (17);
        a << 2 << ' ' << d.rate << ' ' << stopEdge (60000.0, 82.0, static_cast<int> (dec.getTaps()), d.rate);
        add ("design/" + std::to_string (d.rate) + "/decimator", "design", h, d.rate, a.str());
    }
    auto results = manifest.analyze();
    ASSERT_FALSE (results.empty());
    // Kaiser's beta rule falls short of 82 dB for these short designs: scipy's own firwin with the same
    // length, beta and cut-off peaks at -79.1 to -80.4 dB beyond the estimated edge, as ours does.
    for (unsigned r : { 2822400u, 5644800u, 11289600u })
        EXPECT_GE (results["design/" + std::to_string (r) + "/decimator"], 79.0) << r;
    for (unsigned r : rates)
    {
        const std::string rs = std::to_string (r);
        SCOPED_TRACE (rs);
        EXPECT_GE (results["design/" + rs + "/ours"], 85.0);
        if (results.count ("reject/" + rs + "/ours") != 0)
        {
            EXPECT_GE (results["reject/" + rs + "/ours"], 85.0);
        }
        // The cut-off is the -6 dB point at 22 kHz with a transition some 10 kHz wide, so the response
        // is flat to about 16 kHz and falls by up to 1.5 dB at 20 kHz.
        EXPECT_LE (results["ripple/" + rs + "/ours"], 1.6);
        // Interpolating between neighbouring phases adds a slight droop at the fractional ratios.
        EXPECT_LE (results["ripple16k/" + rs + "/ours"], 0.02);
        EXPECT_GE (results["snr1k/" + rs + "/ours"], 85.0);
        EXPECT_GE (results["snr10k/" + rs + "/ours"], 60.0);
        EXPECT_GE (results["snr18k/" + rs + "/ours"], 55.0);
    }
}
