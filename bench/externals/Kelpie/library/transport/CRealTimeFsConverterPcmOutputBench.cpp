// The player's rate converter in the decoding thread's 1023-frame steps, stereo, beside soxr (QQ is
// the lowest recipe whose 1 kHz SNR is not below ours; LQ the lowest not below ours at 1, 10 and
// 18 kHz) and libsamplerate's fastest sinc converter, all fed the same noise.
#include "externals/Kelpie/library/dsp/CRealTimeFsConverterPcmOutput.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <random>
#include <vector>

namespace
{
// Frames per channel in each call; 1023 of them last about 21.3 ms at 48 kHz and 10.7 ms at 96
// kHz.
constexpr unsigned blockFrames = 1023;

// Seeds 1 and 2 are used for left and right in both planar benchmarks, so our converter and soxr
// work on identical samples.
std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-0.5f, 0.5f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = d (gen);
    return v;
}

void BM_CRealTimeFsConverterPcmOutput_Process (benchmark::State& state)
{
    const auto rate = static_cast<unsigned> (state.range (0));
    CRealTimeFsConverterPcmOutput c (2);
    c.setSampleRates (rate, 44100);
    auto l = noise (blockFrames, 1), r = noise (blockFrames, 2);
    // Enough only because the registered rates lie above 44100: 1023 frames become about 940 from
    // 48 kHz and 470 from 96 kHz. An input rate below 44100 would give more frames than it takes
    // and need larger buffers.
    std::vector<float> ol (blockFrames + 16), orr (blockFrames + 16);
    for (auto _ : state)
    {
        float* in[2] = { l.data(), r.data() };
        float* out[2] = { ol.data(), orr.data() };
        // The same block is fed in each iteration to one converter, so this times steady running
        // without the setup.
        benchmark::DoNotOptimize (c.process (in, out, blockFrames));
    }
    state.SetItemsProcessed (state.iterations() * blockFrames);
    // Holds the audio seconds divided by 100; the rate flag divides by CPU time and the invert
    // flag flips the result into a percentage. At 48 kHz, 1000 iterations are 21.3 s of audio, so
    // 0.0213 s of CPU time shows as 0.1.
    state.counters["core%"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockFrames / rate / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Only the quality recipe differs between the soxr benchmarks. Input and output are split-channel
// floats, as in our converter's benchmark, so no interleaving is added to the timing.
void soxrRecipe (benchmark::State& state, unsigned long recipe)
{
    const auto rate = static_cast<double> (state.range (0));
    soxr_error_t err = nullptr;
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t q = soxr_quality_spec (recipe, 0);
    soxr_t s = soxr_create (rate, 44100.0, 2, &err, &io, &q, nullptr);
    auto l = noise (blockFrames, 1), r = noise (blockFrames, 2);
    std::vector<float> ol (blockFrames + 64), orr (blockFrames + 64);
    for (auto _ : state)
    {
        const float* in[2] = { l.data(), r.data() };
        float* out[2] = { ol.data(), orr.data() };
        size_t used = 0, done = 0;
        soxr_process (s, in, blockFrames, &used, out, ol.size(), &done);
        benchmark::DoNotOptimize (done);
    }
    soxr_delete (s);
    state.SetItemsProcessed (state.iterations() * blockFrames);
    state.counters["core%"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockFrames / rate / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Soxr_QQ (benchmark::State& state)
{
    soxrRecipe (state, SOXR_QQ);
}

void BM_Soxr_LQ (benchmark::State& state)
{
    soxrRecipe (state, SOXR_LQ);
}

void BM_Libsamplerate_SincFastest (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    int err = 0;
    SRC_STATE* s = src_new (SRC_SINC_FASTEST, 2, &err);
    // libsamplerate takes interleaved frames; the interleaving is done once, outside the timing.
    auto in = noise (blockFrames * 2, 3);
    std::vector<float> out ((blockFrames + 64) * 2);
    for (auto _ : state)
    {
        // Zeroing the struct leaves end_of_input at 0, so libsamplerate treats each call as part
        // of a continuing stream and does not flush its filter.
        SRC_DATA d {};
        d.data_in = in.data();
        d.data_out = out.data();
        d.input_frames = blockFrames;
        // Counts are in frames, so the 2174 floats are halved to 1087.
        d.output_frames = static_cast<long> (out.size() / 2);
        // The ratio is output over input, 44100 / 48000 = 0.91875 for 48 kHz, whereas soxr_create
        // takes the two rates themselves.
        d.src_ratio = 44100.0 / rate;
        src_process (s, &d);
        benchmark::DoNotOptimize (d.output_frames_gen);
    }
    src_delete (s);
    state.SetItemsProcessed (state.iterations() * blockFrames);
    state.counters["core%"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockFrames / rate / 100.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

// The argument is the input rate; the output is 44100 in each benchmark.
BENCHMARK (BM_CRealTimeFsConverterPcmOutput_Process)->ArgName ("rate")->Arg (48000)->Arg (96000);
BENCHMARK (BM_Soxr_QQ)->ArgName ("rate")->Arg (48000)->Arg (96000);
BENCHMARK (BM_Soxr_LQ)->ArgName ("rate")->Arg (48000)->Arg (96000);
BENCHMARK (BM_Libsamplerate_SincFastest)->ArgName ("rate")->Arg (48000)->Arg (96000);
