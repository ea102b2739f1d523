#include "effects/utility/CMixer2chVst.h"
#include "effects/utility/CMixer5chVst.h"
#include "effects/utility/CNQFXEmptyVst.h"
#include "effects/utility/CNQFXHpfVst.h"
#include "effects/utility/CNQFXLivenessVst.h"
#include "effects/utility/CNQFXLoudnessVst.h"
#include "effects/utility/CNQFXMetronomeVst.h"
#include "effects/utility/CNQFXNoiseReductionVst.h"
#include "effects/utility/CNQFXPickupVst.h"
#include "effects/utility/CNQFXProgramLevelVst.h"
#include "effects/utility/CNQFXShelvingHighEqDeEmphasisVst.h"
#include "effects/utility/CNQFXShelvingHighEqEmphasisMonoVst.h"
#include "effects/utility/CNQFXTarnVst.h"
#include "effects/utility/CNQFXTunerVst.h"
#include "effects/utility/CountingStart.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// One unit on 256-frame blocks of a guitar-like tone at 44.1 kHz; items are frames.
template <typename Unit>
void processFrames (benchmark::State& state, int inputs, int outputs, void (*prepare) (Unit&) = nullptr)
{
    const int frames = static_cast<int> (state.range (0));
    Unit unit (nullptr);
    unit.setSampleRate (44100.0f);
    unit.setBlockSize (frames);
    if (prepare != nullptr)
        prepare (unit);
    unit.resume();
    std::vector<std::vector<float>> in (static_cast<std::size_t> (std::max (inputs, 1)), std::vector<float> (static_cast<std::size_t> (frames)));
    std::vector<std::vector<float>> out (4, std::vector<float> (static_cast<std::size_t> (frames)));
    std::vector<float*> ip, op;
    for (auto& c : in)
        ip.push_back (c.data());
    for (auto& c : out)
        op.push_back (c.data());
    // 440 Hz at 44.1 kHz; a whole number of blocks repeats, so the tone is filled once outside the loop.
    for (auto& c : in)
        for (int i = 0; i < frames; ++i)
            c[static_cast<std::size_t> (i)] = 0.4f * std::sin (0.0627f * static_cast<float> (i));
    for (auto _ : state)
    {
        unit.processReplacing (ip.data(), op.data(), frames);
        benchmark::DoNotOptimize (op[0][0]);
    }
    state.SetItemsProcessed (state.iterations() * frames);
}

void BM_CNQFXHpfVst_Process (benchmark::State& s) { processFrames<CNQFXHpfVst> (s, 1, 1); }
void BM_CNQFXEmptyVst_Process (benchmark::State& s) { processFrames<CNQFXEmptyVst> (s, 2, 2); }
void BM_CNQFXShelvingHighEqEmphasisMonoVst_Process (benchmark::State& s) { processFrames<CNQFXShelvingHighEqEmphasisMonoVst> (s, 1, 1); }
void BM_CNQFXShelvingHighEqDeEmphasisVst_Process (benchmark::State& s) { processFrames<CNQFXShelvingHighEqDeEmphasisVst> (s, 2, 2); }
void BM_CNQFXTunerVst_Process (benchmark::State& s) { processFrames<CNQFXTunerVst> (s, 1, 1); }
void BM_CNQFXTarnVst_Process (benchmark::State& s) { processFrames<CNQFXTarnVst> (s, 1, 1); }
void BM_CNQFXLivenessVst_Process (benchmark::State& s)
{
    processFrames<CNQFXLivenessVst> (s, 2, 2, [] (CNQFXLivenessVst& u) { u.setValue (CNQFXLivenessVst::kMix, 5.0f); });
}
void BM_CNQFXLoudnessVst_Process (benchmark::State& s)
{
    processFrames<CNQFXLoudnessVst> (s, 2, 2, [] (CNQFXLoudnessVst& u) { u.setValue (CNQFXLoudnessVst::kMix, 50.0f); });
}
void BM_CNQFXMetronomeVst_Process (benchmark::State& s)
{
    processFrames<CNQFXMetronomeVst> (s, 0, 1, [] (CNQFXMetronomeVst& u) {
        u.loadEmbeddedVoices();
        u.setValue (CNQFXMetronomeVst::kRhythm, 4.0f);
        u.setValue (CNQFXMetronomeVst::kStartSwitch, 1.0f);
    });
}
void BM_CountingStart_Process (benchmark::State& s) { processFrames<CountingStart> (s, 1, 2); }
void BM_CNQFXProgramLevelVst_Process (benchmark::State& s) { processFrames<CNQFXProgramLevelVst> (s, 2, 2); }
void BM_CMixer2chVst_Process (benchmark::State& s) { processFrames<CMixer2chVst> (s, 4, 4); }
void BM_CMixer5chVst_Process (benchmark::State& s) { processFrames<CMixer5chVst> (s, 10, 4); }
// The output mixer's post-processing types beside the Clipper above: None skips the clip, Saturation
// bends every bus sample with tanh.
void BM_CMixer5chVst_ProcessUnclipped (benchmark::State& s)
{
    processFrames<CMixer5chVst> (s, 10, 4, [] (CMixer5chVst& m) { m.setPostProcessType (CMixerVstBase::kPostProcessNone); });
}
void BM_CMixer5chVst_ProcessSaturated (benchmark::State& s)
{
    processFrames<CMixer5chVst> (s, 10, 4, [] (CMixer5chVst& m) { m.setPostProcessType (CMixerVstBase::kPostProcessSaturation); });
}
void BM_CNQFXNoiseReductionVst_Process (benchmark::State& s) { processFrames<CNQFXNoiseReductionVst> (s, 2, 1); }
void BM_CNQFXPickupVst_Process (benchmark::State& s) { processFrames<CNQFXPickupVst> (s, 1, 1); }
} // namespace

BENCHMARK (BM_CNQFXHpfVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXEmptyVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXShelvingHighEqEmphasisMonoVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXShelvingHighEqDeEmphasisVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXTunerVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXTarnVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXLivenessVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXLoudnessVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXMetronomeVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CountingStart_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXProgramLevelVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CMixer2chVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CMixer5chVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CMixer5chVst_ProcessUnclipped)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CMixer5chVst_ProcessSaturated)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXNoiseReductionVst_Process)->ArgName ("frames")->Arg (256);
BENCHMARK (BM_CNQFXPickupVst_Process)->ArgName ("frames")->Arg (256);
