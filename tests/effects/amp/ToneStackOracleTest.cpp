/*
 * Compares the complex frequency response of each amplifier model's tone stack with the one a
 * Python script computes. The test first builds all cases, keeping each set of coefficients while
 * writing one request line, then runs the script once and walks through its reply in the same
 * order. Both passes take their frequencies from testFrequencies, which therefore has to return
 * the same list each time for a given rate.
 */
#include "AmpTestSupport.h"

#include "tests/support/TestSupport.h"

#include <complex>
#include <sstream>

// Each model's tone stack (band-pass plus the two first-order sections, weighted or added as the
// model does) against an independent scipy computation of the same design: tone_stack_oracle.py,
// which keeps its own copy of the models' curves and circuit values.

namespace
{
// Knob positions from 0 to 100, in the order treble, middle, bass.
struct Setting
{
    int treble, middle, bass;
};

// Steps by a factor of 1.25 from 20 Hz, about three points to the octave, and stops short of half
// the sample rate. At 44.1 kHz that gives 32 points, the last near 20.2 kHz.
std::vector<double> testFrequencies (double rate)
{
    std::vector<double> f;
    for (double x = 20.0; x < 0.49 * rate; x *= 1.25)
        f.push_back (x);
    return f;
}

// The feedback terms are subtracted in the denominators, so a1 and a2 have the opposite sign to
// scipy's convention. The result stays complex, so phase errors are caught as well as level
// errors.
std::complex<double> responseOf (const AmpCoefficients& c, double f, double rate)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / rate);
    const auto& s = c.toneStack;
    const std::complex<double> stack =
        (static_cast<double> (s.b0) + static_cast<double> (s.b1) * z1 + static_cast<double> (s.b2) * z1 * z1) /
        (1.0 - static_cast<double> (s.a1) * z1 - static_cast<double> (s.a2) * z1 * z1);
    auto first = [&] (const AmpFirstOrder& q) {
        return (static_cast<double> (q.b0) + static_cast<double> (q.b1) * z1) / (1.0 - static_cast<double> (q.a1) * z1);
    };
    // In sum mode the first-order sections are added at full weight and the mix values are
    // ignored; otherwise each is scaled by its own mix. The band-pass part has weight 1 either
    // way.
    if (c.toneSumMode != 0)
        return stack + first (c.toneFirst1) + first (c.toneFirst2);
    return stack + static_cast<double> (c.toneMix1) * first (c.toneFirst1) +
           static_cast<double> (c.toneMix2) * first (c.toneFirst2);
}
} // namespace

TEST (CNQFXAmpModels, ToneStackMatchesScipyDesign)
{
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists (python))
        FAIL() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
    const auto script = plektra::test::sourceDir() / "tests/effects/amp/tone_stack_oracle.py";

    // Includes knobs at both ends of their travel as well as uneven positions, so a swapped pair
    // of knobs shows up.
    const Setting settings[] = {{50, 50, 50}, {0, 100, 25}, {100, 0, 75}, {30, 70, 12}, {100, 100, 100}, {10, 5, 1}};
    struct Case
    {
        int type;
        Setting setting;
        double rate;
        AmpCoefficients coefficients;
    };
    std::vector<Case> cases;
    std::ostringstream request;
    // Seventeen digits let a double survive the trip through text, so both sides evaluate at the
    // very same frequencies.
    request.precision (17);
    for (int type = 0; type < kNumAmpModels; ++type)
        for (const Setting& s : settings)
            for (double rate : {44100.0, 48000.0})
            {
                auto unit = amptest::make (type, static_cast<float> (rate));
                unit->setValue (CNQFXAmpVst::kTreble, static_cast<float> (s.treble));
                unit->setValue (CNQFXAmpVst::kMiddle, static_cast<float> (s.middle));
                unit->setValue (CNQFXAmpVst::kBass, static_cast<float> (s.bass));
                // The coefficients are stored by value, because the unit is destroyed at the end
                // of each pass.
                cases.push_back ({type, s, rate, unit->currentCoefficients()});
                request << amptest::nameOf (type) << '|' << s.treble << '|' << s.middle << '|' << s.bass << '|' << rate
                        << '|';
                const auto f = testFrequencies (rate);
                for (size_t i = 0; i < f.size(); ++i)
                    request << (i ? "," : "") << f[i];
                request << '\n';
            }

    std::string reply;
    ASSERT_EQ (0, plektra::test::runProgram ({python, script.string()}, &reply, request.str()));
    std::istringstream lines (reply);
    for (const Case& c : cases)
    {
        SCOPED_TRACE (testing::Message() << amptest::nameOf (c.type) << " T" << c.setting.treble << " M"
                                         << c.setting.middle << " B" << c.setting.bass << " at " << c.rate);
        std::string line;
        ASSERT_TRUE (std::getline (lines, line));
        std::istringstream values (line);
        for (double f : testFrequencies (c.rate))
        {
            double re = 0, im = 0;
            ASSERT_TRUE (values >> re >> im);
            const std::complex<double> expected (re, im);
            const std::complex<double> ours = responseOf (c.coefficients, f, c.rate);
            // The tolerance is absolute up to a magnitude of 1 and relative above it: an expected
            // magnitude of 4 allows an error of 0.0004. Near a deep notch this avoids demanding a
            // relative precision that floats cannot give.
            ASSERT_LE (std::abs (ours - expected), 1e-4 * std::max (1.0, std::abs (expected))) << "at " << f << " Hz";
        }
    }
}
