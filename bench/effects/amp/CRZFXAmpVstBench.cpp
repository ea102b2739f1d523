#include "effects/amp/CRZFXAmpAtelierClVst.h"
#include "effects/amp/CRZFXAmpEbon2X12Vst.h"
#include "effects/amp/CRZFXAmpFennelVst.h"
#include "effects/amp/CRZFXAmpIsle68PVst.h"
#include "effects/amp/CRZFXAmpIsle80SVst.h"
#include "effects/amp/CRZFXAmpIsleModernVst.h"
#include "effects/amp/CRZFXAmpJuniperTbVst.h"
#include "effects/amp/CRZFXAmpPrairieModernVst.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// Cost of the compact amplifiers' block routine per model, 256-frame blocks at 44.1 kHz, beside the
// main family in the same program (BM_CNQFXAmpVst_Process).

namespace
{
std::unique_ptr<CRZFXAmpVst> makeCompact (int model)
{
    switch (model)
    {
        case 0: return std::make_unique<CRZFXAmpFennelVst> (nullptr);
        case 1: return std::make_unique<CRZFXAmpJuniperTbVst> (nullptr);
        case 2: return std::make_unique<CRZFXAmpEbon2X12Vst> (nullptr);
        case 3: return std::make_unique<CRZFXAmpAtelierClVst> (nullptr);
        case 4: return std::make_unique<CRZFXAmpIsle68PVst> (nullptr);
        case 5: return std::make_unique<CRZFXAmpIsle80SVst> (nullptr);
        case 6: return std::make_unique<CRZFXAmpIsleModernVst> (nullptr);
        default: return std::make_unique<CRZFXAmpPrairieModernVst> (nullptr);
    }
}

void BM_CRZFXAmpVst_Process (benchmark::State& state)
{
    const int frames = static_cast<int> (state.range (1));
    auto unit = makeCompact (static_cast<int> (state.range (0)));
    char name[64] = {};
    unit->getEffectName (name);
    state.SetLabel (name);
    std::vector<float> source (static_cast<size_t> (frames) * 64);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<float> (0.5 * std::sin (0.031 * static_cast<double> (i)) *
                                        std::exp (-0.0005 * static_cast<double> (i % 4096)));
    std::vector<float> in (static_cast<size_t> (frames)), out (static_cast<size_t> (frames));
    size_t at = 0;
    for (auto _ : state)
    {
        std::copy (source.begin() + static_cast<long> (at), source.begin() + static_cast<long> (at + in.size()), in.begin());
        at = (at + in.size()) % source.size();
        float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        unit->processReplacing (ins, outs, frames);
        benchmark::DoNotOptimize (out.data());
    }
    state.SetItemsProcessed (state.iterations() * frames);
}
} // namespace

BENCHMARK (BM_CRZFXAmpVst_Process)->ArgNames ({"model", "frames"})->ArgsProduct ({benchmark::CreateDenseRange (0, 7, 1), {256}});
