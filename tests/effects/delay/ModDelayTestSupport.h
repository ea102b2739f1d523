#pragma once

// Driving a modulation or delay model as the engine does: values through the vendor selectors,
// blocks through processReplacing, and a numpy reference run on the same request.

#include "effects/framework/CNQFXVst.h"
#include "effects/framework/ParameterRecord.h"
#include "tests/effects/reverb/ModelTableTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace moddelaytest
{
// The model tables' own: one function, so a file that sees both namespaces calls it unambiguously.
using modeltest::setValue;

struct Change
{
    long at;
    int index;
    float value;
};

// Deterministic noise in -amp..amp.
struct Noise
{
    std::uint32_t s;
    explicit Noise (std::uint32_t seed) : s (seed) {}
    float next (float amp)
    {
        s = s * 1664525u + 1013904223u;
        return amp * (static_cast<float> (s >> 8) / 8388608.0f - 1.0f);
    }
};

struct Signal
{
    std::vector<float> in[3];
    std::vector<float> out[2];
};

// Runs `frames` of the inputs through the unit in blocks of `block`, applying each change at the
// start of the block that begins at its sample.
inline void runUnit (CNQFXVst& unit, Signal& s, long frames, int block, const std::vector<Change>& changes)
{
    s.out[0].assign (static_cast<std::size_t> (frames), 0.0f);
    s.out[1].assign (static_cast<std::size_t> (frames), 0.0f);
    std::vector<float> a (static_cast<std::size_t> (block)), b (a), k (a);
    for (long at = 0; at < frames; at += block)
    {
        for (const Change& c : changes)
            if (c.at == at)
                setValue (unit, c.index, c.value);
        const int n = static_cast<int> (std::min<long> (block, frames - at));
        for (int i = 0; i < n; ++i)
        {
            a[static_cast<std::size_t> (i)] = s.in[0][static_cast<std::size_t> (at + i)];
            b[static_cast<std::size_t> (i)] = s.in[1][static_cast<std::size_t> (at + i)];
            k[static_cast<std::size_t> (i)] = s.in[2].empty() ? 0.0f : s.in[2][static_cast<std::size_t> (at + i)];
        }
        float* ins[3] = { a.data(), b.data(), k.data() };
        float* outs[2] = { a.data(), b.data() };
        unit.processReplacing (ins, outs, n);
        for (int i = 0; i < n; ++i)
        {
            s.out[0][static_cast<std::size_t> (at + i)] = a[static_cast<std::size_t> (i)];
            s.out[1][static_cast<std::size_t> (at + i)] = b[static_cast<std::size_t> (i)];
        }
    }
}

// The numpy reference's two outputs for the same request; the largest difference from the unit's.
inline double compareWithOracle (const std::string& script, const std::string& model, const Signal& s, long frames,
                                 int block, const std::vector<Change>& changes, double* rms = nullptr)
{
    std::ostringstream request;
    request.precision (9);
    request << model << "\n" << frames << " " << block << "\n" << changes.size() << "\n";
    for (const Change& c : changes)
        request << c.at << " " << c.index << " " << c.value << "\n";
    for (long n = 0; n < frames; ++n)
        request << s.in[0][static_cast<std::size_t> (n)] << " " << s.in[1][static_cast<std::size_t> (n)] << " "
                << (s.in[2].empty() ? 0.0f : s.in[2][static_cast<std::size_t> (n)]) << "\n";
    const std::string python = "/usr/bin/python3";
    if (! std::filesystem::exists (python))
    {
        ADD_FAILURE() << "no /usr/bin/python3 (scripts/deps.sh installs it)";
        return 1e9;
    }
    std::string reply;
    const auto path = plektra::test::sourceDir() / script;
    if (plektra::test::runProgram ({ python, path.string() }, &reply, request.str()) != 0)
    {
        ADD_FAILURE() << "the reference failed";
        return 1e9;
    }
    std::istringstream lines (reply);
    double worst = 0.0, energy = 0.0;
    for (long n = 0; n < frames; ++n)
    {
        double e1 = 0.0, e2 = 0.0;
        if (! (lines >> e1 >> e2))
        {
            ADD_FAILURE() << "reference ended at " << n;
            return 1e9;
        }
        worst = std::max (worst, std::fabs (e1 - s.out[0][static_cast<std::size_t> (n)]));
        worst = std::max (worst, std::fabs (e2 - s.out[1][static_cast<std::size_t> (n)]));
        energy += e1 * e1 + e2 * e2;
    }
    if (rms != nullptr)
        *rms = std::sqrt (energy / (2.0 * frames));
    return worst;
}

// One impulse on input 1 (and 2) at sample 0, silence after; the first sample whose output differs
// from the input beyond `threshold`, from sample `from` on.
inline long firstEcho (const std::vector<float>& out, long from, float threshold = 1e-6f)
{
    for (long n = from; n < static_cast<long> (out.size()); ++n)
        if (std::fabs (out[static_cast<std::size_t> (n)]) > threshold)
            return n;
    return -1;
}
} // namespace moddelaytest
