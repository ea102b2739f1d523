#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Runs dsp_oracle.py (scipy/numpy) from the source tree; the test fails when python3 or scipy is
// missing, since the project's dependency script installs them.
namespace kelpie::test
{
std::vector<std::string> runDspOracle (const std::vector<std::string>& args);
void writeFloats (const std::filesystem::path& p, const std::vector<float>& v);

// Signals for the numpy analysis: each output is written as raw floats with its kind and arguments
// (see dsp_oracle.py), and analyze answers the figure per name.
class QualityManifest
{
public:
    explicit QualityManifest (const std::string& stem);
    void add (const std::string& name, const std::string& kind, const std::vector<float>& data, double rate,
              const std::string& args);
    // Another figure of the file added last.
    void again (const std::string& name, const std::string& kind, double rate, const std::string& args);
    std::map<std::string, double> analyze();

private:
    std::filesystem::path dir, last;
    std::ostringstream lines;
    int files = 0;
};

// Sum of sines of the given frequencies, each of the given amplitude.
std::vector<float> tones (double rate, double seconds, double amplitude, const std::vector<double>& freqs);
// Our real-time converter to 44.1 kHz, mono, fed in blocks as the PCM player feeds it (each block is
// copied first, since decimation runs in place).
std::vector<float> viaOurs (const std::vector<float>& in, unsigned rate, unsigned blockFrames);
// The two peers, one-shot, mono, to 44.1 kHz.
std::vector<float> viaLibsamplerate (const std::vector<float>& in, unsigned rate, int type);
std::vector<float> viaSoxr (const std::vector<float>& in, unsigned rate, unsigned long recipe);
// Kaiser's estimate of the transition width of an N-tap design at the given attenuation; the stop
// band of a design starts half of it above the -6 dB cut-off.
double stopEdge (double cutoff, double attenuation, int taps, double designRate);
// 41 tones from 100 Hz to 20 kHz.
std::vector<double> rippleFreqs();
} // namespace kelpie::test
