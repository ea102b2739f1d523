// The Reverb module's models and the microphone's echo unit on 256-frame blocks beside open reverb
// plug-ins hosted through lilv in the same run, and the cost of a reset's clear on the audio thread.
#include "PeerBench.h"

#include "effects/delay/CNQFXEchoVst.h"
#include "effects/framework/ParameterRecord.h"
#include "effects/reverb/CNQFXRvbCalyxVst.h"
#include "effects/reverb/CNQFXRvbGateVst.h"
#include "effects/reverb/CNQFXRvbReverbVst.h"
#include "effects/reverb/ReverbModelFactory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
const char* const kNames[] = {"SLAP",   "GATE",   "SPRING 1", "SPRING 2", "PLATE 1", "PLATE 2", "CHAMBER 1", "CHAMBER 2",
                              "ROOM 1", "ROOM 2", "HALL 1",   "HALL 2",   "HD-ROOM", "HD-CHAMBER", "HD-HALL"};

const std::string kCalfReverb = "http://calf.sourceforge.net/plugins/Reverb";
const std::string kZita = "http://guitarix.sourceforge.net/plugins/gx_zita_rev1_stereo#_zita_rev1_stereo";

// A reset on the audio thread: the clear it asks for, done in the next block with that block's work.
template <typename Make>
void resetAndBlock (benchmark::State& state, Make make)
{
    auto unit = make();
    std::vector<float> a (256, 0.1f), b (256, 0.1f);
    float* ins[2] = {a.data(), b.data()};
    float* outs[2] = {a.data(), b.data()};
    for (auto _ : state)
    {
        unit->vendorSpecific (kSelectorResetState, 0, nullptr, 0.0f);
        unit->processReplacing (ins, outs, 256);
        benchmark::DoNotOptimize (a[0]);
    }
}

const bool registered = []
{
    for (int type = 0; type < kNumReverbModels; ++type)
        peerbench::registerUnit (kNames[type], [type] { return createReverbModel (type, nullptr); }, 2);
    peerbench::registerUnit ("ECHO (MIX 50)",
                             []
                             {
                                 auto echo = std::make_unique<CNQFXEchoVst> (nullptr);
                                 float mix = 50.0f;
                                 echo->vendorSpecific (kSelectorSetValue, 0, &mix, 0.0f);
                                 return echo;
                             },
                             2);
    peerbench::registerPeer ("Calf Reverb", kCalfReverb);
    peerbench::registerPeer ("zita-rev1", kZita);
    peerbench::registerPeer ("gx reverb stereo", "http://guitarix.sourceforge.net/plugins/gx_reverb_stereo#_reverb_stereo");
    benchmark::RegisterBenchmark ("reset/HD-HALL clear and one block",
                                  [] (benchmark::State& s) { resetAndBlock (s, [] { return createReverbModel (14, nullptr); }); })
        ->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("reset/PLATE 1 clear and one block",
                                  [] (benchmark::State& s) { resetAndBlock (s, [] { return createReverbModel (4, nullptr); }); })
        ->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("reset/GATE clear and one block",
                                  [] (benchmark::State& s) { resetAndBlock (s, [] { return createReverbModel (1, nullptr); }); })
        ->Unit (benchmark::kMicrosecond);
    return true;
}();
} // namespace
