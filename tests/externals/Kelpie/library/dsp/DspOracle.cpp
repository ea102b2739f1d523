/*
 * Builds test signals, runs them through the converter under test, libsamplerate or soxr, and has
 * a Python script measure the results. Converted samples go to numbered files while matching text
 * lines gather in memory; analysis writes those lines out as a manifest, runs the script on it and
 * reads back one name and value per line. The tone and stop-band helpers give callers the
 * frequencies and edges that the measurements are set against.
 */
#include "DspOracle.h"

#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

namespace kelpie::test
{
namespace
{
constexpr double outRate = 44100.0;
} // namespace

// The status check is non-fatal, so after a failed run the caller still gets whatever lines were
// printed, perhaps none, and has to test for that itself.
std::vector<std::string> runDspOracle (const std::vector<std::string>& args)
{
    // Debian's interpreter, which carries the python3-numpy and python3-scipy packages.
    std::vector<std::string> argv { "/usr/bin/python3",
                                    (plektra::test::sourceDir() / "tests/externals/Kelpie/library/dsp/dsp_oracle.py").string() };
    argv.insert (argv.end(), args.begin(), args.end());
    std::string out;
    const int status = plektra::test::runProgram (argv, &out);
    EXPECT_EQ (status, 0) << "dsp_oracle.py failed (python3 with numpy and scipy is required)";
    std::vector<std::string> lines;
    std::istringstream in (out);
    for (std::string line; std::getline (in, line);)
        if (! line.empty())
            lines.push_back (line);
    return lines;
}

// Raw samples in native byte order with no header, so the rate has to travel in the manifest line.
void writeFloats (const std::filesystem::path& p, const std::vector<float>& v)
{
    std::ofstream f (p, std::ios::binary);
    f.write (reinterpret_cast<const char*> (v.data()), static_cast<std::streamsize> (v.size() * sizeof (float)));
}

QualityManifest::QualityManifest (const std::string& stem) : dir (plektra::test::freshDir (stem)) {}

void QualityManifest::add (const std::string& name, const std::string& kind, const std::vector<float>& data, double rate,
                           const std::string& args)
{
    // Must be set before again() runs, which points its line at this file; later again() calls
    // reuse the same samples for another measurement.
    last = dir / (std::to_string (files++) + ".f32");
    writeFloats (last, data);
    again (name, kind, rate, args);
}

void QualityManifest::again (const std::string& name, const std::string& kind, double rate, const std::string& args)
{
    // Fields are separated by spaces, so a name or kind must not contain one; args comes last and
    // may hold several values.
    lines << name << ' ' << kind << ' ' << last.string() << ' ' << rate << ' ' << args << '\n';
}

std::map<std::string, double> QualityManifest::analyze()
{
    const auto path = dir / "manifest.txt";
    // The temporary stream closes at the end of this statement, so the manifest is complete on
    // disk before the script opens it.
    std::ofstream (path) << lines.str();
    std::map<std::string, double> results;
    for (const auto& line : runDspOracle ({ "analyze", path.string() }))
    {
        std::istringstream in (line);
        std::string name;
        double value = 0.0;
        in >> name >> value;
        results[name] = value;
        std::cout << "[quality] " << name << " = " << value << '\n';
    }
    return results;
}

// The amplitude applies to each tone, so the sum can approach amplitude times the number of tones:
// 41 tones at 0.02 stay within 0.82.
std::vector<float> tones (double rate, double seconds, double amplitude, const std::vector<double>& freqs)
{
    constexpr double pi = 3.14159265358979323846;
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

std::vector<float> viaOurs (const std::vector<float>& in, unsigned rate, unsigned blockFrames)
{
    // One converter serves all blocks, so the stream continues across block boundaries; nothing is
    // flushed after the last, possibly shorter, block.
    CRealTimeFsConverterPcmOutput c (1);
    c.setSampleRates (rate, 44100);
    std::vector<float> out, block (blockFrames), buf (blockFrames + 16);
    for (size_t pos = 0; pos < in.size(); pos += blockFrames)
    {
        const auto n = static_cast<unsigned> (std::min<size_t> (blockFrames, in.size() - pos));
        std::copy (in.begin() + static_cast<std::ptrdiff_t> (pos), in.begin() + static_cast<std::ptrdiff_t> (pos + n), block.begin());
        float* x[1] = { block.data() };
        float* y[1] = { buf.data() };
        const unsigned m = c.process (x, y, n);
        out.insert (out.end(), buf.begin(), buf.begin() + m);
    }
    return out;
}

std::vector<float> viaLibsamplerate (const std::vector<float>& in, unsigned rate, int type)
{
    // The estimate is rounded down and given 64 spare frames, then trimmed to the count actually
    // produced.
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

// Kaiser's estimate gives the full transition width in radians per sample; half of it lies above
// the cut-off. For 22000 Hz, 85 dB, 384 taps and 768000 Hz, dw is about 0.0880 and the edge about
// 27381 Hz.
double stopEdge (double cutoff, double attenuation, int taps, double designRate)
{
    constexpr double pi = 3.14159265358979323846;
    const double dw = (attenuation - 7.95) / (2.285 * (taps - 1));
    return cutoff + 0.5 * dw / (2.0 * pi) * designRate;
}

std::vector<double> rippleFreqs()
{
    std::vector<double> f;
    // 41 tones from 100 Hz to exactly 20000 Hz, since 40 * 497.5 = 19900.
    for (int k = 0; k <= 40; ++k)
        f.push_back (100.0 + k * 497.5);
    return f;
}
} // namespace kelpie::test
