/*
 * Plays sine tones made by the sox program through two pitch-reading units and checks the note and
 * the deviation they report. soxTone makes the samples, measure pushes them through a unit block
 * by block and then reads its two meters, and both tone tests share the expected readings in
 * kTones. Each tone gets a newly built unit, so no reading can draw on an earlier tone. A further
 * test covers texts, value ranges and the mute fade without needing sox.
 */
#include "effects/utility/CNQFXTarnVst.h"
#include "effects/utility/CNQFXTunerVst.h"
#include "tests/effects/utility/UnitTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
// A tone made by sox: raw 32-bit float mono at 44.1 kHz.
std::vector<float> soxTone (double hz, double seconds)
{
    const auto path = plektra::test::freshDir ("tone") / "tone.raw";
    const int rc = plektra::test::runProgram ({ "sox", "-n", "-r", "44100", "-e", "floating-point", "-b", "32", "-c", "1",
                                               "-t", "raw", path.string(), "synth", std::to_string (seconds), "sine",
                                               std::to_string (hz), "vol", "0.5" });
    // ASSERT needs a void function, so a failing sox only marks the test as failed; the code goes
    // on with whatever the file holds, perhaps no samples at all.
    EXPECT_EQ (rc, 0);
    std::ifstream file (path, std::ios::binary);
    std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::vector<float> samples (bytes.size() / sizeof (float));
    std::memcpy (samples.data(), bytes.data(), samples.size() * sizeof (float));
    return samples;
}

struct Reading
{
    float noteClass;
    float deviation;
};

// Samples after the last full block are not played: 3 s is 132300 samples, so 516 blocks run and
// 204 samples are dropped. One channel pointer is passed each way, so the unit has to be mono.
Reading measure (AudioEffectX& unit, const std::vector<float>& tone)
{
    std::vector<float> block (256), out (256);
    for (std::size_t s = 0; s + 256 <= tone.size(); s += 256)
    {
        std::copy (tone.begin() + static_cast<long> (s), tone.begin() + static_cast<long> (s + 256), block.begin());
        float* ip = block.data();
        float* op = out.data();
        unit.processReplacing (&ip, &op, 256);
    }
    // Tarn's meter 1 gives -1 before any audio, so the start value is -2: if it is still there
    // afterwards, the meter wrote nothing.
    Reading r { -2.0f, -2.0f };
    unit.vendorSpecific (kSelectorMeterValue, 1, &r.noteClass, -1.0f);
    unit.vendorSpecific (kSelectorMeterValue, 2, &r.deviation, -1.0f);
    return r;
}

struct ToneCase
{
    const char* name;
    double hz;
    // Semitones above C: E is 4, A is 9.
    float noteClass;
    // Semitones away from that note, so 10 cents sharp is 0.10.
    float deviation;
};
const ToneCase kTones[] = {
    { "E2", 82.41, 4.0f, 0.0f },
    { "A4", 440.0, 9.0f, 0.0f },
    { "A4 +10 cents", 440.0 * std::pow (2.0, 10.0 / 1200.0), 9.0f, 0.10f },
};
} // namespace

TEST (CNQFXTarnVst, ReadsSoxTonesWithinACentOrTwo)
{
    if (!plektra::test::hasProgram ("sox"))
        FAIL() << "sox is not installed (scripts/deps.sh installs it)";
    for (const auto& c : kTones)
    {
        SCOPED_TRACE (c.name);
        CNQFXTarnVst tarn (nullptr);
        float none = 0.0f;
        tarn.vendorSpecific (kSelectorMeterValue, 1, &none, -1.0f);
        EXPECT_EQ (none, -1.0f);
        const auto r = measure (tarn, soxTone (c.hz, 3.0));
        // At the short end of the span one sample in 816 is about 2.1 cents, or 0.021 semitone,
        // which the tolerance of 0.025 just covers.
        EXPECT_EQ (r.noteClass, c.noteClass);
        // Whole-sample spans of 816..1633 samples: about one cent per sample.
        EXPECT_NEAR (r.deviation, c.deviation, 0.025f);
    }
    // Calibration 450 moves the reading by 12·log2(440/450).
    CNQFXTarnVst tarn (nullptr);
    vendorSetValue (tarn, CNQFXTarnVst::kCalibration, 450.0f);
    const auto r = measure (tarn, soxTone (440.0, 3.0));
    EXPECT_EQ (r.noteClass, 9.0f);
    // About -0.389: flat, but by less than half a semitone, so the note class above is still A.
    EXPECT_NEAR (r.deviation, 12.0 * std::log2 (440.0 / 450.0), 0.025);
}

TEST (CNQFXTarnVst, MuteFadesAndTextsAndRanges)
{
    CNQFXTarnVst tarn (nullptr);
    EXPECT_EQ (vendorText (tarn, 0), "440Hz");
    EXPECT_EQ (vendorText (tarn, 1), "OFF");
    EXPECT_EQ (vendorText (tarn, 6), "0.0dB");
    EXPECT_EQ (vendorText (tarn, 7), "");
    // Index 6 counts in tenths of a decibel.
    vendorSetValue (tarn, 6, -640.0f);
    EXPECT_EQ (vendorText (tarn, 6), "-64.0dB");
    vendorSetValue (tarn, 0, 0.0f); // a damaged preference: held to 410 Hz
    EXPECT_EQ (vendorGetValue (tarn, 0), 410.0f);
    // setParameter takes the normalised scale, where 1.0 is the top of the 410 to 480 Hz range.
    tarn.setParameter (0, 1.0f);
    EXPECT_EQ (vendorGetValue (tarn, 0), 480.0f);
    EXPECT_EQ (tarn.getParameter (0), 1.0f);

    vendorSetValue (tarn, 1, 1.0f);
    EXPECT_EQ (vendorText (tarn, 1), "ON");
    std::vector<float> ones (2048, 1.0f), out (2048);
    float* ip = ones.data();
    float* op = out.data();
    tarn.processReplacing (&ip, &op, 2048);
    EXPECT_EQ (out[1200], 0.0f); // never unmuted since construction: stays silent
    vendorSetValue (tarn, 1, 0.0f);
    tarn.processReplacing (&ip, &op, 2048);
    // With ones as input the output is the gain itself. It closes 1% of the remaining distance per
    // sample, so the 100th sample, out[99], is 1 - 0.99^100, about 0.634. The -640 still set at
    // index 6 does not enter into it.
    EXPECT_NEAR (out[99], 1.0 - std::pow (0.99, 100), 1e-5);
}

TEST (CNQFXTunerVst, ReadsSoxTonesPrecisely)
{
    if (!plektra::test::hasProgram ("sox"))
        FAIL() << "sox is not installed (scripts/deps.sh installs it)";
    for (const auto& c : kTones)
    {
        SCOPED_TRACE (c.name);
        CNQFXTunerVst tuner (nullptr);
        const auto r = measure (tuner, soxTone (c.hz, 3.0));
        EXPECT_EQ (r.noteClass, c.noteClass);
        // One cent, against the 2.5 cents allowed for Tarn.
        EXPECT_NEAR (r.deviation, c.deviation, 0.01f);
    }
    CNQFXTunerVst tuner (nullptr);
    vendorSetValue (tuner, CNQFXTunerVst::kCalibration, 445.0f);
    const auto r = measure (tuner, soxTone (440.0, 3.0));
    EXPECT_EQ (r.noteClass, 9.0f);
    EXPECT_NEAR (r.deviation, 12.0 * std::log2 (440.0 / 445.0), 0.01);
    EXPECT_EQ (vendorText (tuner, 0), "445 Hz");
}
