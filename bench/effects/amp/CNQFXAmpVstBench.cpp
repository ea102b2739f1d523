#include "effects/amp/AmpModelFactory.h"
#include "effects/amp/CNQFXAmpVst.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Cost of the amplifier block routine per model, 256-frame blocks at 44.1 kHz, beside a plain
// biquad cascade of the same length as a reference for the memory-bound floor.

namespace
{
std::vector<float> benchSignal (size_t n)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float> (0.5 * std::sin (0.031 * static_cast<double> (i)) *
                                   std::exp (-0.0005 * static_cast<double> (i % 4096)));
    return x;
}

void BM_CNQFXAmpVst_Process (benchmark::State& state)
{
    const int type = static_cast<int> (state.range (0));
    const int frames = static_cast<int> (state.range (1));
    auto unit = createAmpModel (type, nullptr);
    unit->setSampleRate (44100.0f);
    unit->loadDefaults();
    char name[64] = {};
    unit->getEffectName (name);
    state.SetLabel (name);
    const std::vector<float> source = benchSignal (static_cast<size_t> (frames) * 64);
    std::vector<float> in (static_cast<size_t> (frames)), out (static_cast<size_t> (frames));
    size_t at = 0;
    for (auto _ : state)
    {
        std::copy (source.begin() + static_cast<long> (at), source.begin() + static_cast<long> (at + in.size()),
                   in.begin());
        at = (at + in.size()) % source.size();
        float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        unit->processReplacing (ins, outs, frames);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
}

// Reference: eight float biquads in cascade per sample.
void BM_Reference_BiquadCascade8 (benchmark::State& state)
{
    const int frames = static_cast<int> (state.range (0));
    std::vector<float> in = benchSignal (static_cast<size_t> (frames)), out (static_cast<size_t> (frames));
    float z[8][4] = {};
    const float b0 = 0.2f, b1 = 0.1f, b2 = 0.05f, a1 = 0.5f, a2 = -0.2f;
    for (auto _ : state)
    {
        for (int i = 0; i < frames; ++i)
        {
            float x = in[static_cast<size_t> (i)];
            for (auto& s : z)
            {
                const float y = b0 * x + b1 * s[0] + b2 * s[1] + a1 * s[2] + a2 * s[3];
                s[1] = s[0], s[0] = x, s[3] = s[2], s[2] = y;
                x = y;
            }
            out[static_cast<size_t> (i)] = x;
        }
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
}
} // namespace

BENCHMARK (BM_CNQFXAmpVst_Process)
    ->ArgNames ({"model", "frames"})
    ->ArgsProduct ({benchmark::CreateDenseRange (0, 18, 1), {256}});
BENCHMARK (BM_Reference_BiquadCascade8)->ArgName ("frames")->Arg (256);
