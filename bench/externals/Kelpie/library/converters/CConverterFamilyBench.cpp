// The offline converters on a second of stereo noise in the jobs' block sizes: 44.1 to 48 kHz and
// 96 to 44.1 kHz beside soxr's HQ recipe fed the same blocks, and 44.1 kHz to DSD64 and back. The
// counter "xRealtime" is seconds of audio converted per second of one core.
#include "externals/Kelpie/library/converters/CConverterFamily.h"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <random>
#include <vector>

namespace
{
// A fixed seed gives the same samples on each call, so our converter and soxr get identical input;
// the two channels use different seeds and therefore differ.
std::vector<float> noise (size_t n, unsigned seed, float amplitude)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> d (-amplitude, amplitude);
    std::vector<float> v (n);
    for (auto& x : v)
        x = d (gen);
    return v;
}

void setRealtime (benchmark::State& state, double audioSeconds)
{
    state.counters["xRealtime"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

// One second of input in blocks of blockFrames, through a PCM-output member.
void runPcm (benchmark::State& state, ConverterMember id, unsigned rate, unsigned blockFrames)
{
    auto c = createPcmOutputMember (id, 2);
    auto l = noise (rate, 1, 0.5f), r = noise (rate, 2, 0.5f);
    std::vector<float> ol (8192), orr (8192);
    for (auto _ : state)
    {
        // Only whole blocks are fed. At 44100 frames and blocks of 3763 that is 11 blocks, 41393
        // frames, and the rest is left out; runSoxr uses the same condition, so both sides convert
        // the same amount.
        for (unsigned pos = 0; pos + blockFrames <= rate; pos += blockFrames)
        {
            float* in[2] = {l.data() + pos, r.data() + pos};
            float* out[2] = {ol.data(), orr.data()};
            benchmark::DoNotOptimize (c->process (in, out, blockFrames));
        }
    }
    setRealtime (state, 1.0);
}

// Uses split-channel floats on both ends, so soxr needs no interleaving and gets the same layout
// as runPcm. The null runtime spec leaves soxr on its single-threaded default. The resampler is
// created once, so its setup is not timed and its stream simply continues from one iteration to
// the next.
void runSoxr (benchmark::State& state, double rate, double outRate, unsigned blockFrames)
{
    soxr_error_t err = nullptr;
    const soxr_io_spec_t io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const soxr_quality_spec_t q = soxr_quality_spec (SOXR_HQ, 0);
    soxr_t s = soxr_create (rate, outRate, 2, &err, &io, &q, nullptr);
    const auto n = static_cast<unsigned> (rate);
    auto l = noise (n, 1, 0.5f), r = noise (n, 2, 0.5f);
    std::vector<float> ol (8192), orr (8192);
    for (auto _ : state)
    {
        for (unsigned pos = 0; pos + blockFrames <= n; pos += blockFrames)
        {
            const float* in[2] = {l.data() + pos, r.data() + pos};
            float* out[2] = {ol.data(), orr.data()};
            size_t used = 0, done = 0;
            // ol.size() is the output room in frames per channel. soxr may hold samples back, so
            // done varies from call to call and need not match the input times the rate ratio.
            soxr_process (s, in, blockFrames, &used, out, ol.size(), &done);
            benchmark::DoNotOptimize (done);
        }
    }
    soxr_delete (s);
    setRealtime (state, 1.0);
}

void BM_Ours_44k1_To_48k (benchmark::State& state)
{
    // 3763 frames become about 3763 * 48000 / 44100 = 4096 at the output, well inside the
    // 8192-frame buffers. A larger block or ratio must still fit them.
    runPcm (state, ConverterMember::CConverter44_1kHz_To_48kHz, 44100, 3763);
}

void BM_SoxrHQ_44k1_To_48k (benchmark::State& state)
{
    runSoxr (state, 44100, 48000, 3763);
}

void BM_Ours_96k_To_44k1 (benchmark::State& state)
{
    // 8192 frames shrink to about 8192 * 44100 / 96000 = 3763 at the output.
    runPcm (state, ConverterMember::CConverter96kHz_To_44_1kHz, 96000, 8192);
}

void BM_SoxrHQ_96k_To_44k1 (benchmark::State& state)
{
    runSoxr (state, 96000, 44100, 8192);
}

// Each input frame becomes 64 one-bit samples, so 512 frames make 32768 bits, or 4096 bytes per
// channel when eight samples share a byte. That is exactly the size of the output buffers, so
// block cannot grow without them.
void BM_Ours_44k1_To_Dsd64 (benchmark::State& state)
{
    auto c = createDsdOutputMember (ConverterMember::CConverter44_1kHz_To_2_8MHz, 2);
    constexpr unsigned block = 512;
    auto l = noise (44100, 1, 0.5f), r = noise (44100, 2, 0.5f);
    std::vector<unsigned char> ol (4096), orr (4096);
    for (auto _ : state)
    {
        for (unsigned pos = 0; pos + block <= 44100; pos += block)
        {
            float* in[2] = {l.data() + pos, r.data() + pos};
            unsigned char* out[2] = {ol.data(), orr.data()};
            benchmark::DoNotOptimize (c->process (in, out, block));
        }
    }
    setRealtime (state, 1.0);
}

void BM_Ours_Dsd64_To_44k1 (benchmark::State& state)
{
    auto c = createPcmOutputMember (ConverterMember::CConverter2_8MHz_To_44_1kHz, 2);
    constexpr unsigned block = 8192;
    // One second of DSD64, 64 * 44100 samples per channel. Each block of 8192 yields about 8192 /
    // 64 = 128 PCM frames, which the 256-frame buffers hold.
    constexpr unsigned n = 2822400;
    // A one-bit stream as the DSD readers deliver it: +-1.0 per sample.
    auto bits = [] (unsigned seed) {
        std::mt19937 gen (seed);
        std::vector<float> v (n);
        for (auto& x : v)
            x = (gen() & 1u) != 0 ? 1.0f : -1.0f;
        return v;
    };
    auto l = bits (1), r = bits (2);
    std::vector<float> ol (256), orr (256);
    for (auto _ : state)
    {
        for (unsigned pos = 0; pos + block <= n; pos += block)
        {
            float* in[2] = {l.data() + pos, r.data() + pos};
            float* out[2] = {ol.data(), orr.data()};
            benchmark::DoNotOptimize (c->process (in, out, block));
        }
    }
    setRealtime (state, 1.0);
}
} // namespace

BENCHMARK (BM_Ours_44k1_To_48k)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SoxrHQ_44k1_To_48k)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Ours_96k_To_44k1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SoxrHQ_96k_To_44k1)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Ours_44k1_To_Dsd64)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Ours_Dsd64_To_44k1)->Unit (benchmark::kMillisecond);
