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
constexpr double outRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

std::vector<float> tones (double rate, double seconds, double amplitude, const std::vector<double>& freqs)
{
    std::vector<float> v (static_cast<size_t> (rate * seconds));
    for (size_t i = 0; i < v.size(); ++i)
    {
        double s = 0.0;
        for (double f : freqs)
            s += amplitude * std::sin (2.0 * pi * f * static_cast<double> (i) / rate);
        v[i] = static_cast<float> (s);
    }
    return v;
}

std::vector<float> ours (std::vector<float> in, unsigned rate)
{
    CRealTimeFsConverterPcmOutput c (1);
    c.setSampleRates (rate, 44100);
    std::vector<float> out;
    std::vector<float> buf (2048);
    for (size_t pos = 0; pos < in.size(); pos += 1023)
    {
        const unsigned n = static_cast<unsigned> (std::min<size_t> (1023, in.size() - pos));
        float* x[1] = { in.data() + pos };
        float* y[1] = { buf.data() };
        const unsigned m = c.process (x, y, n);
        out.insert (out.end(), buf.begin(), buf.begin() + m);
    }
    return out;
}

std::vector<float> viaLibsamplerate (const std::vector<float>& in, unsigned rate, int type)
{
    std::vector<float> out (static_cast<size_t> (in.size() * outRate / rate) + 64);
    SRC_DATA d {};
    d.data_in = in.data();
    d.data_out = out.data();
    d.input_frames = static_cast<long> (in.size());
    d.output_frames = static_cast<long> (out.size());
    d.src_ratio = outRate / rate;
    EXPECT_EQ (src_simple (&d, type, 1), 0);
    out.resize (static_cast<size_t> (d.output_frames_gen));
    return out;
}

std::vector<float> viaSoxr (const std::vector<float>& in, unsigned rate, unsigned long recipe)
{
    std::vector<float> out (static_cast<size_t> (in.size() * outRate / rate) + 64);
    size_t done = 0;
    const soxr_quality_spec_t q = soxr_quality_spec (recipe, 0);
    const soxr_error_t e = soxr_oneshot (rate, outRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(), &done,
                                         nullptr, &q, nullptr);
    EXPECT_EQ (e, nullptr);
    out.resize (done);
    return out;
}

struct Converter
{
    const char* name;
    std::vector<float> (*run) (const std::vector<float>&, unsigned);
};

const Converter converters[] = {
    { "ours", [] (const std::vector<float>& in, unsigned r) { return ours (in, r); } },
    { "soxr_HQ", [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_HQ); } },
    { "soxr_QQ", [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_QQ); } },
    { "soxr_LQ", [] (const std::vector<float>& in, unsigned r) { return viaSoxr (in, r, SOXR_LQ); } },
    { "src_fastest", [] (const std::vector<float>& in, unsigned r) { return viaLibsamplerate (in, r, SRC_SINC_FASTEST); } },
    { "src_best", [] (const std::vector<float>& in, unsigned r) { return viaLibsamplerate (in, r, SRC_SINC_BEST_QUALITY); } },
};

// Kaiser's estimate of the transition width of an N-tap design at the given attenuation; the
// stop band of a design starts half of it above the -6 dB cut-off.
double stopEdge (double cutoff, double attenuation, int taps, double designRate)
{
    const double dw = (attenuation - 7.95) / (2.285 * (taps - 1));
    return cutoff + 0.5 * dw / (2.0 * pi) * designRate;
}

std::vector<double> rippleFreqs()
{
    std::vector<double> f;
    for (int k = 0; k <= 40; ++k)
        f.push_back (100.0 + k * 497.5);
    return f;
}
} // namespace

// Every PCM input rate to 44.1 kHz, measured by numpy FFT: SNR of single tones, pass-band ripple
// to 20 kHz of a multi-tone, and rejection of tones beyond the transition band, ours beside soxr and
// libsamplerate on the same signals.
TEST (CRealTimeFsConverterPcmOutput, QualityAgainstNumpyAndPeers)
{
    const unsigned rates[] = { 48000, 88200, 96000, 176400, 192000 };
    const double snrFreqs[] = { 1000.0, 10000.0, 18000.0 };
    const auto dir = plektra::test::freshDir ("quality");
    std::ostringstream manifest;
    std::map<std::string, std::string> labels;
    int file = 0;
    std::filesystem::path last;
    auto add = [&] (const std::string& name, const std::string& kind, const std::vector<float>& data, double rate,
                    const std::string& args) {
        last = dir / (std::to_string (file++) + ".f32");
        kelpie::test::writeFloats (last, data);
        manifest << name << ' ' << kind << ' ' << last.string() << ' ' << rate << ' ' << args << '\n';
    };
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
            manifest << "ripple16k/" << base << " ripple " << last.string() << ' ' << outRate << ' ' << rb.str() << '\n';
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
    const auto manifestPath = dir / "manifest.txt";
    std::ofstream (manifestPath) << manifest.str();
    const auto lines = kelpie::test::runDspOracle ({ "analyze", manifestPath.string() });
    std::map<std::string, double> results;
    for (const auto& line : lines)
    {
        std::istringstream in (line);
        std::string name;
        double value = 0.0;
        in >> name >> value;
        results[name] = value;
        std::cout << "[quality] " << name << " = " << value << '\n';
    }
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
            EXPECT_GE (results["reject/" + rs + "/ours"], 85.0);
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
