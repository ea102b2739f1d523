#include "DizezuZovevavo/src/CDizezuZovevavo.h"
#include "DizezuZovevavo/src/RealFft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kSize = 8192;

void fillNoise (double* x, int n)
{
    std::mt19937 rng (99);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    for (int i = 0; i < n; ++i)
        x[i] = uniform (rng);
}

// Forward, inverse and the 2 / n scaling, as the unit runs them on each channel of a frame.
void runOurPair (benchmark::State& state, int n)
{
    // The same allocator (and so the same alignment) as FFTW's buffers.
    auto* a = static_cast<double*> (fftw_malloc (sizeof (double) * static_cast<std::size_t> (n)));
    const int tableSize = realFftTableSize (n);
    const int indexSize = realFftWorkIndexSize (n);
    auto* table = static_cast<double*> (fftw_malloc (sizeof (double) * static_cast<std::size_t> (tableSize)));
    std::vector<int> workIndex (static_cast<std::size_t> (indexSize), 0);
    fillNoise (a, n);
    realFft (n, 1, a, workIndex.data(), indexSize, table, tableSize); // builds the tables outside the timing
    realFft (n, -1, a, workIndex.data(), indexSize, table, tableSize);
    const double scale = 2.0 / n;
    for (int i = 0; i < n; ++i)
        a[i] *= scale;
    for (auto _ : state)
    {
        realFft (n, 1, a, workIndex.data(), indexSize, table, tableSize);
        realFft (n, -1, a, workIndex.data(), indexSize, table, tableSize);
        for (int i = 0; i < n; ++i)
            a[i] *= scale;
        benchmark::DoNotOptimize (a);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
    fftw_free (table);
    fftw_free (a);
}

void runFftwPair (benchmark::State& state, int n, unsigned extraFlags)
{
    auto* x = static_cast<double*> (fftw_malloc (sizeof (double) * static_cast<std::size_t> (n)));
    auto* spectrum = static_cast<fftw_complex*> (fftw_malloc (sizeof (fftw_complex) * static_cast<std::size_t> (n / 2 + 1)));
    const unsigned flags = FFTW_MEASURE | extraFlags;
    const fftw_plan forward = fftw_plan_dft_r2c_1d (n, x, spectrum, flags);
    const fftw_plan inverse = fftw_plan_dft_c2r_1d (n, spectrum, x, flags);
    fillNoise (x, n); // planning with FFTW_MEASURE overwrites the arrays
    const double scale = 1.0 / n;
    for (auto _ : state)
    {
        fftw_execute (forward);
        fftw_execute (inverse);
        for (int i = 0; i < n; ++i)
            x[i] *= scale;
        benchmark::DoNotOptimize (x);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
    fftw_destroy_plan (inverse);
    fftw_destroy_plan (forward);
    fftw_free (spectrum);
    fftw_free (x);
}

void ourPair (benchmark::State& state)
{
    runOurPair (state, kSize);
}
BENCHMARK (ourPair)->Name ("RealFft8192/ours/forward+inverse");

void fftwPair (benchmark::State& state)
{
    runFftwPair (state, kSize, static_cast<unsigned> (state.range (0)));
}
// Argument 0: FFTW with the vector units it picks at run time (AVX and wider where present);
// FFTW_NO_SIMD: FFTW's scalar codelets, for scale.
BENCHMARK (fftwPair)->Name ("RealFft8192/fftw-measure/r2c+c2r")->Arg (0)->Arg (FFTW_NO_SIMD);

// Every size from 2 to 65536 points, ours and FFTW's (its own choice of vector units) side by side.
void ourPairBySize (benchmark::State& state)
{
    runOurPair (state, static_cast<int> (state.range (0)));
}
BENCHMARK (ourPairBySize)->Name ("RealFftBySize/ours")->RangeMultiplier (2)->Range (2, 65536);

void fftwPairBySize (benchmark::State& state)
{
    runFftwPair (state, static_cast<int> (state.range (0)), 0u);
}
BENCHMARK (fftwPairBySize)->Name ("RealFftBySize/fftw-measure")->RangeMultiplier (2)->Range (2, 65536);

// The unit on 60 s of a stereo song-like signal in the player's 9216-frame calls, default program
// (Reduction, Beam, band 80..1600, Smooth, version 2) and the version-1 measure. The counter
// "realtime" is seconds of song per second of one core.
void unitOnSong (benchmark::State& state)
{
    const int seconds = 60;
    const std::size_t frames = static_cast<std::size_t> (seconds) * 44100;
    std::vector<float> l (frames), r (frames);
    std::mt19937 rng (5);
    std::normal_distribution<float> gauss (0.0f, 0.05f);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double> (i) / 44100.0;
        const double guitar = 0.3 * std::sin (2.0 * M_PI * 196.0 * t) * std::sin (2.0 * M_PI * 0.5 * t);
        const double bass = 0.3 * std::sin (2.0 * M_PI * 55.0 * t);
        const float shared = gauss (rng);
        l[i] = static_cast<float> (0.8 * guitar + bass) + shared + 0.3f * gauss (rng);
        r[i] = static_cast<float> (0.2 * guitar + bass) + shared + 0.3f * gauss (rng);
    }
    CDizezuZovevavo unit (nullptr);
    if (state.range (0) == 1)
    {
        float one = 1.0f;
        unit.vendorSpecific (kSelectorSetValue, CDizezuZovevavo::kVersion, &one, 0.0f);
    }
    std::vector<float> ol (9216), orr (9216);
    for (auto _ : state)
    {
        for (std::size_t done = 0; done < frames; done += 9216)
        {
            const auto n = static_cast<VstInt32> (std::min<std::size_t> (9216, frames - done));
            float* in[2] = {l.data() + done, r.data() + done};
            float* out[2] = {ol.data(), orr.data()};
            unit.processReplacing (in, out, n);
        }
        benchmark::DoNotOptimize (ol.data());
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations() * frames));
    state.counters["realtime"] = benchmark::Counter (static_cast<double> (seconds) * static_cast<double> (state.iterations()),
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK (unitOnSong)->Name ("SieveUnit/song60s/version")->Arg (2)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace
