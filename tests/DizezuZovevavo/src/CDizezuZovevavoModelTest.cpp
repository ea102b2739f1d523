/*
 * Runs one fixed stereo signal through a new unit for each row of settings, has a Python script
 * process the same signal, and compares the two results sample by sample. Data is exchanged
 * through files in one directory: the input and the reply are raw interleaved floats, and the
 * settings are a text file with one line per row. Nothing in the files names a case, so the table,
 * the text lines and the slices of the reply must all stay in the same order.
 */
#include "DizezuZovevavo/src/CDizezuZovevavo.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
// Display-unit values in the unit's index order 0..8, then the version stored last.
struct ModelCase
{
    // More than a label: the last check searches it for "empty band extraction" to decide that the
    // output must be silent, so renaming that row changes what is asserted.
    const char* name;
    float values[9];
    int version;
};

// extraction, on, beamType, width, direction, gain, bandMin, bandMax, smooth
const ModelCase kCases[] = {
    {"beam v2 reduction smooth", {0, 1, 0, 0.4f, 0.0f, 1.0f, 80, 1600, 1}, 2},
    {"dip v2 reduction strong", {0, 1, 1, 0.3f, -0.6f, 0.9f, 80, 1600, 0}, 2},
    {"left shelf v2 extraction smooth", {1, 1, 2, 0.5f, 0.2f, 0.8f, 40, 2000, 1}, 2},
    {"right shelf v2 extraction strong", {1, 1, 3, 0.25f, -0.1f, 1.0f, 80, 1600, 0}, 2},
    {"beam 2 flat top v2", {0, 1, 4, 0.2f, 0.3f, 1.4f, 80, 1600, 1}, 2},
    {"beam 2 low gain v2 extraction", {1, 1, 4, 0.6f, -0.3f, 0.7f, 80, 1600, 0}, 2},
    {"dip 2 flat top v2", {0, 1, 5, 0.3f, -0.5f, 1.5f, 80, 1600, 0}, 2},
    {"dip 2 low gain v2 extraction smooth", {1, 1, 5, 0.4f, 0.5f, 0.5f, 80, 1600, 1}, 2},
    {"beam v1 reduction smooth", {0, 1, 0, 0.8f, 0.5f, 1.0f, 80, 1600, 1}, 1},
    {"dip v1 extraction strong", {1, 1, 1, 1.0f, -1.2f, 1.0f, 80, 1600, 0}, 1},
    {"left shelf v1 strong", {0, 1, 2, 0.7f, -0.4f, 0.9f, 80, 1600, 0}, 1},
    {"right shelf v1 extraction smooth", {1, 1, 3, 0.5f, 0.4f, 1.0f, 80, 1600, 1}, 1},
    {"beam 2 v1", {0, 1, 4, 0.5f, 0.0f, 1.8f, 80, 1600, 0}, 1},
    {"dip 2 v1 extraction", {1, 1, 5, 0.9f, 1.0f, 0.6f, 80, 1600, 1}, 1},
    {"off reduction", {0, 0, 0, 0.4f, 0.0f, 1.0f, 80, 1600, 1}, 2},
    {"off extraction v1", {1, 0, 1, 0.4f, 0.0f, 1.0f, 120, 900, 0}, 1},
    {"widest band reduction", {0, 1, 1, 0.4f, 0.8f, 1.0f, 1, 3000, 1}, 2},
    {"widest band extraction", {1, 1, 0, 0.4f, 0.8f, 1.0f, 1, 3000, 0}, 2},
    {"empty band extraction", {1, 1, 0, 0.4f, 0.0f, 1.0f, 200, 30, 1}, 2},
    {"empty band reduction", {0, 1, 0, 0.4f, 0.0f, 1.0f, 150, 30, 0}, 1},
};

// 3 s of stereo: tones at several places in the image (one in opposite phase, one outside the
// default band) over independent and shared noise.
std::vector<float> fixture (std::size_t frames)
{
    // The seed is fixed so that every run compares the same signal, and a failure can be repeated.
    std::mt19937 rng (424242);
    std::normal_distribution<float> gauss (0.0f, 1.0f);
    std::vector<float> x (2 * frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / 44100.0;
        const auto tone = [t] (double f) { return std::sin (2.0 * M_PI * f * t); };
        // Drawn once per frame and added to both channels, so this part of the noise sits in the
        // centre of the image; the draws inside l and r are independent.
        const float shared = 0.02f * gauss (rng);
        // One bin is 44100 / 8192 = 5.38 Hz wide, so 220 Hz lies near bin 41, below the usual Band
        // Min of 80, and 7000 Hz lies near bin 1300, inside the band but present on the left only.
        double l = 0.20 * tone (220.0) + 0.15 * tone (660.0) + 0.03 * tone (1200.0) + 0.1 * tone (440.0)
                   + 0.1 * tone (7000.0) + 0.02 * gauss (rng) + shared;
        double r = 0.06 * tone (220.0) + 0.15 * tone (660.0) + 0.18 * tone (1200.0) - 0.1 * tone (440.0)
                   + 0.01 * gauss (rng) + shared;
        x[2 * i] = static_cast<float> (l);
        x[2 * i + 1] = static_cast<float> (r);
    }
    return x;
}
} // namespace

TEST (SieveProcessing, MatchesAnIndependentNumpyModelOverEveryCurveModeAndVersion)
{
    const std::string python = "/usr/bin/python3";
    ASSERT_TRUE (std::filesystem::exists (python)) << "the model needs /usr/bin/python3 with numpy";
    const std::size_t frames = 3 * 44100;
    const auto input = fixture (frames);
    const auto dir = plektra::test::freshDir ("sieve-model");
    {
        // The inner scope closes the stream, so all samples are on disk before the script is
        // started.
        std::ofstream f (dir / "in.f32", std::ios::binary);
        f.write (reinterpret_cast<const char*> (input.data()), static_cast<std::streamsize> (sizeof (float) * input.size()));
    }
    std::vector<std::vector<float>> outputs;
    std::ofstream caseFile (dir / "cases.txt");
    for (const auto& c : kCases)
    {
        // A new unit for each row keeps buffered samples and smoothed gains of one case out of the
        // next.
        CDizezuZovevavo unit (nullptr);
        for (int i = 0; i < 9; ++i)
        {
            // The selector takes a pointer to a writable float, so the constant table value is
            // copied first. Band Min (index 6) is stored before Band Max (index 7), which is then
            // raised to at least Band Min: the row with 200 and 30 ends up as 200 and 200, an
            // empty band.
            float v = c.values[i];
            unit.vendorSpecific (kSelectorSetValue, i, &v, 0.0f);
        }
        if (c.version == 1)
        {
            // Must come after the other stores, because storing any other parameter selects
            // version 2 again.
            float one = 1.0f;
            unit.vendorSpecific (kSelectorSetValue, CDizezuZovevavo::kVersion, &one, 0.0f);
        }
        // The model is given the values as the unit stored them.
        for (int i = 0; i < CDizezuZovevavo::kNumParameters; ++i)
        {
            float v = 0.0f;
            unit.vendorSpecific (kSelectorGetValue, i, &v, 0.0f);
            char text[32];
            // Nine significant digits are enough to give back the exact float when the script
            // parses the text.
            std::snprintf (text, sizeof text, "%.9g ", static_cast<double> (v));
            caseFile << text;
        }
        caseFile << "\n";
        std::vector<float> l (frames), r (frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            l[i] = input[2 * i];
            r[i] = input[2 * i + 1];
        }
        for (std::size_t done = 0; done < frames; done += 9216)
        {
            // The same pointers serve as input and output, so l and r are overwritten with the
            // result. The 132300 frames make fourteen calls of 9216 and a last one of 3276.
            float* io[2] = {l.data() + done, r.data() + done};
            unit.processReplacing (io, io, static_cast<VstInt32> (std::min<std::size_t> (9216, frames - done)));
        }
        std::vector<float> both (2 * frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            both[2 * i] = l[i];
            both[2 * i + 1] = r[i];
        }
        outputs.push_back (std::move (both));
    }
    // Closed by hand because the stream is still in scope when the script reads the file; without
    // it the last lines could remain in the buffer.
    caseFile.close();
    const auto script = plektra::test::sourceDir() / "tests/DizezuZovevavo/src/sieve_model.py";
    ASSERT_EQ (0, plektra::test::runProgram ({python, script.string(), (dir / "in.f32").string(),
                                              (dir / "cases.txt").string(), (dir / "out.f32").string()}));
    std::ifstream reply (dir / "out.f32", std::ios::binary);
    std::vector<float> expected (std::size (kCases) * 2 * frames);
    reply.read (reinterpret_cast<char*> (expected.data()), static_cast<std::streamsize> (sizeof (float) * expected.size()));
    // A script that wrote too little is caught here; otherwise the zeros that filled the vector
    // would be compared as if they were model output.
    ASSERT_EQ (static_cast<std::size_t> (reply.gcount()), sizeof (float) * expected.size());
    for (std::size_t k = 0; k < std::size (kCases); ++k)
    {
        SCOPED_TRACE (kCases[k].name);
        double worst = 0.0, energy = 0.0;
        std::size_t worstAt = 0;
        for (std::size_t i = 0; i < 2 * frames; ++i)
        {
            // Each case takes 2 * frames floats in the reply, so case 2 starts at float 529200,
            // and the right sample of its frame 10 is number 529221.
            const double e = expected[k * 2 * frames + i];
            const double diff = std::fabs (outputs[k][i] - e);
            if (diff > worst)
            {
                worst = diff;
                worstAt = i;
            }
            // Taken from the model's output, so the checks below also show that the comparison was
            // not made between two silent signals by accident.
            energy += e * e;
        }
        // The index counts interleaved samples: 7 means frame 3, channel 1, the right one.
        EXPECT_LE (worst, 1e-5) << "at frame " << worstAt / 2 << " channel " << worstAt % 2;
        const bool silent = std::string (kCases[k].name).find ("empty band extraction") != std::string::npos;
        if (silent)
            EXPECT_EQ (energy, 0.0) << "nothing survives an empty band in Extraction";
        else
            EXPECT_GT (energy, 1.0) << "the case must leave something to compare";
    }
}
