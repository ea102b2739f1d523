// The real transform with AVX2 and FMA: two complex doubles per register. This file alone is
// compiled for those instructions; RealFft.cpp calls it only after asking the processor.

#include "DizezuZovevavo/src/RealFftKernels.h"

#include <immintrin.h>

namespace
{
struct Avx2
{
    using V = __m256d;
    static constexpr int width = 2;

    static V load (const double* p) noexcept { return _mm256_loadu_pd (p); }
    static void store (double* p, V v) noexcept { _mm256_storeu_pd (p, v); }
    static V add (V x, V y) noexcept { return _mm256_add_pd (x, y); }
    static V sub (V x, V y) noexcept { return _mm256_sub_pd (x, y); }
    static V scale (V x, double f) noexcept { return _mm256_mul_pd (x, _mm256_set1_pd (f)); }

    // A twiddle with its real and imaginary parts each copied to both places of a pair.
    struct Twiddle
    {
        V re, im;
    };
    static Twiddle prepare (V w) noexcept { return {_mm256_movedup_pd (w), _mm256_permute_pd (w, 0xF)}; }
    static V times (V x, const Twiddle& w) noexcept
    {
        return _mm256_fmaddsub_pd (x, w.re, _mm256_mul_pd (_mm256_permute_pd (x, 0x5), w.im));
    }
    static V timesConj (V x, const Twiddle& w) noexcept
    {
        return _mm256_fmsubadd_pd (x, w.re, _mm256_mul_pd (_mm256_permute_pd (x, 0x5), w.im));
    }
    // a + i d and a - i d (forward); a - i d and a + i d (inverse)
    template <bool inverse>
    static V plusTimesI (V a, V d) noexcept
    {
        const V ds = _mm256_permute_pd (d, 0x5);
        return inverse ? _mm256_fmsubadd_pd (a, _mm256_set1_pd (1.0), ds) : _mm256_addsub_pd (a, ds);
    }
    template <bool inverse>
    static V minusTimesI (V a, V d) noexcept
    {
        return plusTimesI<!inverse> (a, d);
    }
    template <bool inverse>
    static V timesI (V x) noexcept
    {
        const V s = _mm256_permute_pd (x, 0x5);
        return inverse ? _mm256_xor_pd (s, _mm256_set_pd (-0.0, 0.0, -0.0, 0.0))
                       : _mm256_xor_pd (s, _mm256_set_pd (0.0, -0.0, 0.0, -0.0));
    }
    static V conjugate (V x) noexcept { return _mm256_xor_pd (x, _mm256_set_pd (-0.0, 0.0, -0.0, 0.0)); }
    static V loadReversed (const double* p) noexcept
    {
        const V v = _mm256_loadu_pd (p);
        return _mm256_permute2f128_pd (v, v, 1);
    }
    static void storeReversed (double* p, V v) noexcept { _mm256_storeu_pd (p, _mm256_permute2f128_pd (v, v, 1)); }

    static V turned (V w, int quarterTurns) noexcept
    {
        if (quarterTurns == 1)
            return timesI<false> (w);
        if (quarterTurns == 2)
            return _mm256_xor_pd (w, _mm256_set1_pd (-0.0));
        return w;
    }
    template <int turns>
    static V twiddles (const double* tw, int e, int step, int quarter, std::integral_constant<int, turns>) noexcept
    {
        const double* p = tw + 2 * (e - turns * quarter);
        const V v = _mm256_insertf128_pd (_mm256_castpd128_pd256 (_mm_loadu_pd (p)), _mm_loadu_pd (p + 2 * step), 1);
        return turned (v, turns);
    }
    static __m128d lane (const double* tw, int e, int quarter) noexcept
    {
        const int turns = (e >= quarter ? 1 : 0) + (e >= 2 * quarter ? 1 : 0);
        const __m128d v = _mm_loadu_pd (tw + 2 * (e - turns * quarter));
        if (turns == 1)
            return _mm_xor_pd (_mm_shuffle_pd (v, v, 1), _mm_set_pd (0.0, -0.0));
        if (turns == 2)
            return _mm_xor_pd (v, _mm_set1_pd (-0.0));
        return v;
    }
    static V twiddlesAnyQuarter (const double* tw, int e, int step, int quarter) noexcept
    {
        return _mm256_insertf128_pd (_mm256_castpd128_pd256 (lane (tw, e, quarter)), lane (tw, e + step, quarter), 1);
    }
    // (cos, sin) of 2 pi k / n and of 2 pi (k + 1) / n, each part copied to both places of its pair.
    static Twiddle postTwiddle (const double* c, int k, int half) noexcept
    {
        const V cosines = _mm256_castpd128_pd256 (_mm_loadu_pd (c + k)); // (c_k, c_k+1)
        const V sines = _mm256_castpd128_pd256 (_mm_loadu_pd (c + half - k - 1)); // (s_k+1, s_k)
        return {_mm256_permute4x64_pd (cosines, 0x50), _mm256_permute4x64_pd (sines, 0x05)};
    }

    // The last radix-4 step, with unit twiddles, on one group of 4 pairs: (a0, a1) and (a2, a3)
    // share registers, so the halves are exchanged between the two.
    template <bool inverse>
    static void leaf4 (const V* a, double* p) noexcept
    {
        const V turnUpper = inverse ? _mm256_set_pd (-0.0, 0.0, 0.0, 0.0) : _mm256_set_pd (0.0, -0.0, 0.0, 0.0);
        const V s = add (a[0], a[1]); // (s02, s13)
        const V d = sub (a[0], a[1]); // (d02, a1 - a3)
        const V low = _mm256_permute2f128_pd (s, d, 0x20); // (s02, d02)
        V high = _mm256_permute2f128_pd (s, d, 0x31); // (s13, a1 - a3)
        high = _mm256_xor_pd (_mm256_permute_pd (high, 0x6), turnUpper); // (s13, d13)
        const V plus = add (low, high), minus = sub (low, high);
        store (p, _mm256_permute2f128_pd (plus, minus, 0x20));
        store (p + 4, _mm256_permute2f128_pd (plus, minus, 0x31));
    }
    template <bool inverse>
    static void leafPass4 (double* x, int count) noexcept
    {
        for (int base = 0; base < count; base += 4)
        {
            double* p = x + 2 * base;
            const V a[2] = {load (p), load (p + 4)};
            leaf4<inverse> (a, p);
        }
    }

    // A 4 x 4 block of pairs at pair i, rows `quarter` pairs apart, two registers a row, turned
    // into its transpose with both indexes reversed: out row r = (in[0][c], in[2][c], in[1][c],
    // in[3][c]) with c the reversal of r.
    static void loadBlock4 (const double* p, int quarter, V* rows) noexcept
    {
        for (int row = 0; row < 4; ++row)
        {
            rows[2 * row] = load (p + 2 * row * quarter);
            rows[2 * row + 1] = load (p + 2 * row * quarter + 4);
        }
    }
    static void storeBlock4Reversed (double* p, int quarter, const V* rows) noexcept
    {
        // rows[2 row + h] holds columns 2h and 2h + 1 of that row.
        for (int h = 0; h < 2; ++h)
        {
            const V* r0 = rows + h;
            // column 2h goes to output row rev (2h), column 2h + 1 to rev (2h + 1)
            const int even = h == 0 ? 0 : 1, odd = h == 0 ? 2 : 3;
            double* e = p + 2 * even * quarter;
            double* o = p + 2 * odd * quarter;
            store (e, _mm256_permute2f128_pd (r0[0], r0[4], 0x20));
            store (e + 4, _mm256_permute2f128_pd (r0[2], r0[6], 0x20));
            store (o, _mm256_permute2f128_pd (r0[0], r0[4], 0x31));
            store (o + 4, _mm256_permute2f128_pd (r0[2], r0[6], 0x31));
        }
    }
    static void exchangeBlocks4 (double* a, int i, int j, int quarter) noexcept
    {
        V first[8], second[8];
        loadBlock4 (a + 2 * i, quarter, first);
        loadBlock4 (a + 2 * j, quarter, second);
        storeBlock4Reversed (a + 2 * j, quarter, first);
        storeBlock4Reversed (a + 2 * i, quarter, second);
    }
    static void transposeBlock4 (double* a, int i, int quarter) noexcept
    {
        V rows[8];
        loadBlock4 (a + 2 * i, quarter, rows);
        storeBlock4Reversed (a + 2 * i, quarter, rows);
    }
};
} // namespace

void realFftForwardAvx2 (int n, double* a, const double* table) noexcept
{
    fftkernels::forward<Avx2> (n, a, table);
}

void realFftInverseAvx2 (int n, double* a, const double* table) noexcept
{
    fftkernels::inverse<Avx2> (n, a, table);
}
