/*
 * Turns each unit or peer into two Google Benchmark runs, one fed noise and one fed silence.
 * Registering only stores a closure; when the library calls it, the closure builds its own
 * instance, fills the inputs once and then times just the processing loop. Both kinds of run share
 * the block size, the noise generator and the counter formula, so their figures can be compared.
 */
#pragma once

// Registers Google Benchmark runs of our units and of LV2 peers on the same 256-frame blocks of
// noise (and of silence, for the tail), reporting ns per frame. A peer that is not installed is
// reported once on stderr and skipped, never failed.

#include "LilvPeer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace peerbench
{
constexpr int kBlock = 256;
constexpr double kRate = 44100.0;

// Steps a 32-bit linear congruential generator, whose unsigned overflow is the intended modulus,
// so one seed gives the same noise in every run. The top 24 bits fit a float exactly and map to -1
// up to just below 1, then scale by amp. Seed 17 steps to 1042201148, shifts to 4071098 and gives
// about -0.206 at amp 0.4. An amp of zero yields silence.
inline void fillNoise (std::vector<float>& v, std::uint32_t seed, float amp)
{
    for (float& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = amp * (static_cast<float> (seed >> 8) / 8388608.0f - 1.0f);
    }
}


// A peer run: the peer with its controls, blocks of noise or silence.
inline void registerPeer (const std::string& label, const std::string& uri,
                          std::vector<std::pair<std::string, float>> controls = {})
{
    // The closure captures the URI, the controls and the flag by value because it runs after this
    // function has returned.
    for (bool silent : { false, true })
        benchmark::RegisterBenchmark ((std::string ("peer/") + label + (silent ? "/silence" : "/signal")).c_str(),
                                      [uri, controls, silent] (benchmark::State& state)
                                      {
                                          std::string why;
                                          auto peer = LilvPeer::open (uri, kRate, kBlock, why);
                                          if (! peer)
                                          {
                                              // SkipWithError only marks the run, so the return is
                                              // what keeps the null peer from being used below.
                                              state.SkipWithError (why.c_str());
                                              return;
                                          }
                                          for (const auto& c : controls)
                                              peer->setControl (c.first, c.second);
                                          // The peer's input buffers are filled once, outside the
                                          // timed loop. Each channel gets its own seed, so a
                                          // stereo peer is not fed two identical channels.
                                          for (int ch = 0; ch < peer->numAudioInputs(); ++ch)
                                          {
                                              std::vector<float> v (kBlock);
                                              fillNoise (v, 17u + static_cast<std::uint32_t> (ch), silent ? 0.0f : 0.4f);
                                              std::copy (v.begin(), v.end(), peer->input (ch));
                                          }
                                          for (auto _ : state)
                                          {
                                              peer->run (kBlock);
                                              benchmark::DoNotOptimize (peer->output (0)[0]);
                                          }
                                          // kIsRate divides the frame count by the measured time
                                          // and kInvert turns that into seconds per frame. For
                                          // example, 1000 blocks are 256000 frames; in 2.56 ms
                                          // that comes to 1e-8 s, or 10 ns.
                                          state.counters["ns_per_frame"] = benchmark::Counter (
                                              static_cast<double> (state.iterations()) * kBlock,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
                                      })
            ->Unit (benchmark::kMicrosecond);
}

// One of our units: `make` builds it; inputs 1..3 get noise (or silence).
template <typename Make>
void registerUnit (const std::string& label, Make make, int inputs)
{
    // The closure keeps a copy of make and calls it on every run, so make must be callable
    // repeatedly and return something pointer-like with processReplacing.
    for (bool silent : { false, true })
        benchmark::RegisterBenchmark ((std::string ("unit/") + label + (silent ? "/silence" : "/signal")).c_str(),
                                      [make, inputs, silent] (benchmark::State& state)
                                      {
                                          auto unit = make();
                                          std::vector<float> in[3], out[2];
                                          for (int c = 0; c < 3; ++c)
                                          {
                                              in[c].resize (kBlock);
                                              fillNoise (in[c], 5u + static_cast<std::uint32_t> (c), silent ? 0.0f : 0.4f);
                                          }
                                          out[0].resize (kBlock);
                                          out[1].resize (kBlock);
                                          // Two input pointers are passed whatever the count says;
                                          // only a count above 2 supplies the third, which is
                                          // otherwise null to stand for an unconnected input.
                                          float* ins[3] = { in[0].data(), in[1].data(), inputs > 2 ? in[2].data() : nullptr };
                                          float* outs[2] = { out[0].data(), out[1].data() };
                                          for (auto _ : state)
                                          {
                                              unit->processReplacing (ins, outs, kBlock);
                                              benchmark::DoNotOptimize (out[0][0]);
                                          }
                                          state.counters["ns_per_frame"] = benchmark::Counter (
                                              static_cast<double> (state.iterations()) * kBlock,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
                                      })
            ->Unit (benchmark::kMicrosecond);
}
} // namespace peerbench
