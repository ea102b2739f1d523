/*
 * Computes an in-place real transform of power-of-two length and chooses at run time between a
 * baseline and a wide instruction set. realFft passes its arguments to realFftOn, which checks
 * them, settles the path, brings the caller's tables up to date and only then runs the transform.
 * The baseline hands a policy type, SSE2 or portable, to the kernel templates, which do the
 * arithmetic through its small operations; the wide path calls two separate functions that read
 * the same tables. Apart from a cached processor check, the state between calls lives in the
 * caller's work areas.
 */
#include "DizezuZovevavo/src/RealFft.h"

#include "DizezuZovevavo/src/RealFftKernels.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PLEKTRA_FFT_SSE2 1
#else
#define PLEKTRA_FFT_SSE2 0
#endif

#if PLEKTRA_FFT_SSE2 && defined(__GNUC__) && defined(__x86_64__)
// The wide path needs the GNU-style processor query used in hasWidePath, so other compilers get
// the baseline alone.
#define PLEKTRA_FFT_AVX2 1
// These may be called only after hasWidePath has returned true, as the instructions fault on a
// processor without them. They receive no work index, so the table must already match n.
void realFftForwardAvx2 (int n, double* a, const double* table) noexcept;
void realFftInverseAvx2 (int n, double* a, const double* table) noexcept;
#else
#define PLEKTRA_FFT_AVX2 0
#endif

// The table area holds, first, nw = n / 4 doubles: the pairs (cos, sin) of 2 pi e / m (m = n / 2)
// for e < m / 4 (the other quarters follow by turns of i); then nc = n / 4 doubles: cos (2 pi k / n)
// for k < n / 4, which also gives the sines of the step between the complex and the real spectrum.
// The arithmetic is in RealFftKernels.h.

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

bool isPowerOfTwoFromTwo (int n) noexcept
{
    // A power of two shares no bit with its predecessor: 8 & 7 is 0, while 6 & 5 is 4.
    return n >= 2 && (n & (n - 1)) == 0;
}

// Fills whichever table does not have its size recorded in workIndex. For n = 8192 that is 1024
// pairs (2048 doubles) followed by 2048 cosines, which together fill the n / 2 doubles asked for.
// For n = 2 both sizes are 0, so a zeroed work index already matches and nothing is written.
void buildTables (int n, int* workIndex, double* table) noexcept
{
    const int m = n / 2;
    const int nw = n / 4;
    const int nc = n / 4;
    if (workIndex[0] != nw)
    {
        for (int e = 0; e < m / 4; ++e)
        {
            const double angle = kTwoPi * e / m;
            table[2 * e] = std::cos (angle);
            table[2 * e + 1] = std::sin (angle);
        }
        workIndex[0] = nw;
    }
    if (workIndex[1] != nc)
    {
        // The cosines begin right after the pairs, so their place depends on n; a new n changes
        // both recorded sizes and rebuilds both parts.
        double* c = table + nw;
        for (int k = 0; k < nc; ++k)
            c[k] = std::cos (kTwoPi * k / n);
        workIndex[1] = nc;
    }
}

// What the policies with one complex double per register share, from their basic operations.
template <class D>
struct OnePairPerRegister
{
    static constexpr int width = 1;

    // Forward this gives a + i d and inverse a - i d, because timesI itself changes sign with the
    // direction; minusTimesI is the opposite in both cases.
    template <bool inverse, class V>
    static V plusTimesI (V a, V d) noexcept
    {
        return D::add (a, D::template timesI<inverse> (d));
    }
    template <bool inverse, class V>
    static V minusTimesI (V a, V d) noexcept
    {
        return D::sub (a, D::template timesI<inverse> (d));
    }
    // A register holds a single complex number, so there is no order to reverse and these are
    // plain loads and stores.
    static auto loadReversed (const double* p) noexcept { return D::load (p); }
    template <class V>
    static void storeReversed (double* p, V v) noexcept
    {
        D::store (p, v);
    }
    template <class V>
    static V turned (V w, int quarterTurns) noexcept
    {
        if (quarterTurns == 1)
            return D::template timesI<false> (w);
        if (quarterTurns == 2)
            return D::negate (w);
        return w;
    }
    // For callers that know the quarter at compile time; e must lie in quarter number turns, or
    // the index leaves the stored pairs.
    template <int turns>
    static auto twiddles (const double* tw, int e, int, int quarter, std::integral_constant<int, turns>) noexcept
    {
        return turned (D::load (tw + 2 * (e - turns * quarter)), turns);
    }
    // Only the first quarter of the circle is stored, so e is brought back into it and the missing
    // turns are applied. With quarter = 4 and e = 6, pair 2 (45 degrees) turned once gives 135
    // degrees. e must stay below 3 * quarter.
    static auto twiddlesAnyQuarter (const double* tw, int e, int, int quarter) noexcept
    {
        const int turns = (e >= quarter ? 1 : 0) + (e >= 2 * quarter ? 1 : 0);
        return turned (D::load (tw + 2 * (e - turns * quarter)), turns);
    }

    // The last radix-4 step, with unit twiddles, on one group of 4 pairs.
    template <bool inverse, class V>
    static void leaf4 (const V* a, double* p) noexcept
    {
        const V s02 = D::add (a[0], a[2]), d02 = D::sub (a[0], a[2]), s13 = D::add (a[1], a[3]);
        const V d13 = D::template timesI<inverse> (D::sub (a[1], a[3]));
        D::store (p, D::add (s02, s13));
        D::store (p + 2, D::sub (s02, s13));
        D::store (p + 4, D::add (d02, d13));
        D::store (p + 6, D::sub (d02, d13));
    }
    template <bool inverse>
    static void leafPass4 (double* x, int count) noexcept
    {
        for (int base = 0; base < count; base += 4)
        {
            double* p = x + 2 * base;
            // All four pairs are loaded before leaf4 stores anything, since it writes back over
            // the same places. count is in pairs and must be a multiple of 4.
            const decltype (D::load (p)) a[4] = {D::load (p), D::load (p + 2), D::load (p + 4), D::load (p + 6)};
            leaf4<inverse> (a, p);
        }
    }

    // The indices count complex pairs, not doubles.
    static void swap (double* a, int i, int j) noexcept
    {
        const auto x = D::load (a + 2 * i);
        D::store (a + 2 * i, D::load (a + 2 * j));
        D::store (a + 2 * j, x);
    }
    static void exchangeBlocks4 (double* a, int i, int j, int quarter) noexcept
    {
        fftkernels::exchangeBlocks4ByPairs<D> (a, i, j, quarter);
    }
    static void transposeBlock4 (double* a, int i, int quarter) noexcept
    {
        fftkernels::transposeBlock4ByPairs<D> (a, i, quarter);
    }
};

#if PLEKTRA_FFT_SSE2
struct Sse2 : OnePairPerRegister<Sse2>
{
    using V = __m128d;

    // Unaligned loads and stores, so the caller's arrays need no more than the alignment of a
    // double.
    static V load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static void store (double* p, V v) noexcept { _mm_storeu_pd (p, v); }
    static V add (V x, V y) noexcept { return _mm_add_pd (x, y); }
    static V sub (V x, V y) noexcept { return _mm_sub_pd (x, y); }
    static V scale (V x, double f) noexcept { return _mm_mul_pd (x, _mm_set1_pd (f)); }
    // Flips the sign bits alone, so a zero changes sign as well.
    static V negate (V x) noexcept { return _mm_xor_pd (x, _mm_set1_pd (-0.0)); }

    // A twiddle with its real and imaginary parts each in both halves of a register.
    struct Twiddle
    {
        V re, im;
    };
    static Twiddle prepare (V w) noexcept { return {_mm_unpacklo_pd (w, w), _mm_unpackhi_pd (w, w)}; }
    // SSE2 has no add-subtract instruction, so the sign of the low cross product is flipped before
    // a plain addition. For (1 + 2i)(3 + 4i), the cross products 8 and 4 become -8 and 4, and
    // adding 3 and 6 gives -5 + 10i.
    static V times (V x, const Twiddle& w) noexcept
    {
        const V t = _mm_mul_pd (_mm_shuffle_pd (x, x, 1), w.im);
        return _mm_add_pd (_mm_mul_pd (x, w.re), _mm_xor_pd (t, _mm_set_pd (0.0, -0.0)));
    }
    // Multiplies by the conjugate by flipping the high cross product instead: (1 + 2i) with w = 3
    // + 4i gives 11 + 2i.
    static V timesConj (V x, const Twiddle& w) noexcept
    {
        const V t = _mm_mul_pd (_mm_shuffle_pd (x, x, 1), w.im);
        return _mm_add_pd (_mm_mul_pd (x, w.re), _mm_xor_pd (t, _mm_set_pd (-0.0, 0.0)));
    }
    template <bool inverse>
    static V timesI (V x) noexcept
    {
        // Swapping the halves and flipping one sign replaces a full multiplication: forward gives
        // (-im, re), which is i x, and inverse gives (im, -re), which is -i x.
        const V s = _mm_shuffle_pd (x, x, 1);
        return inverse ? _mm_xor_pd (s, _mm_set_pd (-0.0, 0.0)) : _mm_xor_pd (s, _mm_set_pd (0.0, -0.0));
    }
    static V conjugate (V x) noexcept { return _mm_xor_pd (x, _mm_set_pd (-0.0, 0.0)); }
    // With half = n / 4, c[half - k] is the sine of the angle whose cosine is c[k], so one table
    // serves for both. k must start at 1, because c[n / 4] is not stored.
    static Twiddle postTwiddle (const double* c, int k, int half) noexcept
    {
        return {_mm_set1_pd (c[k]), _mm_set1_pd (c[half - k])};
    }
};
using Baseline = Sse2;
#else
// Portable form of the same operations, for processors without SSE2.
struct Scalar : OnePairPerRegister<Scalar>
{
    struct V
    {
        double re, im;
    };

    static V load (const double* p) noexcept { return {p[0], p[1]}; }
    static void store (double* p, V v) noexcept
    {
        p[0] = v.re;
        p[1] = v.im;
    }
    static V add (V x, V y) noexcept { return {x.re + y.re, x.im + y.im}; }
    static V sub (V x, V y) noexcept { return {x.re - y.re, x.im - y.im}; }
    static V scale (V x, double f) noexcept { return {x.re * f, x.im * f}; }
    static V negate (V x) noexcept { return {-x.re, -x.im}; }
    using Twiddle = V;
    static Twiddle prepare (V w) noexcept { return w; }
    static V times (V x, V w) noexcept { return {x.re * w.re - x.im * w.im, x.im * w.re + x.re * w.im}; }
    static V timesConj (V x, V w) noexcept { return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im}; }
    template <bool inverse>
    static V timesI (V x) noexcept
    {
        return inverse ? V {x.im, -x.re} : V {-x.im, x.re};
    }
    static V conjugate (V x) noexcept { return {x.re, -x.im}; }
    static V postTwiddle (const double* c, int k, int half) noexcept { return {c[k], c[half - k]}; }
};
using Baseline = Scalar;
#endif

bool hasWidePath() noexcept
{
#if PLEKTRA_FFT_AVX2
    // Both features are required, as the wide path also uses fused multiply-adds. The static makes
    // the query run once, on the first call.
    static const bool available = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return available;
#else
    return false;
#endif
}

// The length is tested first for a reason: the two size functions return 0 for a bad n, and their
// comparisons alone would then let it through.
bool acceptable (int n, int sign, const double* a, const int* workIndex, int workIndexSize, const double* table,
                 int tableSize) noexcept
{
    return isPowerOfTwoFromTwo (n) && (sign == 1 || sign == -1) && a != nullptr && workIndex != nullptr
           && table != nullptr && workIndexSize >= realFftWorkIndexSize (n) && tableSize >= realFftTableSize (n);
}

// Expects checked arguments and finished tables: any sign other than 1 is taken as the inverse.
void transform (bool wide, int n, int sign, double* a, const double* table) noexcept
{
#if PLEKTRA_FFT_AVX2
    if (wide)
    {
        if (sign == 1)
            realFftForwardAvx2 (n, a, table);
        else
            realFftInverseAvx2 (n, a, table);
        return;
    }
#else
    (void) wide;
#endif
    if (sign == 1)
        fftkernels::forward<Baseline> (n, a, table);
    else
        fftkernels::inverse<Baseline> (n, a, table);
}
} // namespace

// For n = 8192, half is 4096, the root is 64 and the result 66. For n = 4, the root of 2 is cut to
// 1, the first loop raises it to 2, and the result is 4.
int realFftWorkIndexSize (int n) noexcept
{
    if (!isPowerOfTwoFromTwo (n))
        return 0;
    // ceil (sqrt (n / 2)), from the floating-point root put right by at most a step either way
    const int half = n / 2;
    int root = static_cast<int> (std::sqrt (static_cast<double> (half)));
    while (root * root < half)
        ++root;
    while (root > 1 && (root - 1) * (root - 1) >= half)
        --root;
    return 2 + root;
}

int realFftTableSize (int n) noexcept
{
    return isPowerOfTwoFromTwo (n) ? n / 2 : 0;
}

bool realFftHasWidePath() noexcept
{
    return hasWidePath();
}

bool realFft (int n, int sign, double* a, int* workIndex, int workIndexSize, double* table, int tableSize) noexcept
{
    return realFftOn (RealFftPath::automatic, n, sign, a, workIndex, workIndexSize, table, tableSize);
}

// Every refusal comes before the first write, which is what leaves the data and the work areas
// untouched when it returns false.
bool realFftOn (RealFftPath path, int n, int sign, double* a, int* workIndex, int workIndexSize, double* table,
                int tableSize) noexcept
{
    if (!acceptable (n, sign, a, workIndex, workIndexSize, table, tableSize))
        return false;
    bool wide = false;
    switch (path)
    {
        // Below 32 points the wide registers have too little to hold: the baseline is quicker.
        case RealFftPath::automatic: wide = n >= 32 && hasWidePath(); break;
        case RealFftPath::baseline: wide = false; break;
        case RealFftPath::wide:
            // A request for the wide path is refused on a processor without it and does not fall
            // back to the baseline, so the caller knows which path ran.
            if (!hasWidePath())
                return false;
            wide = true;
            break;
    }
    // Must come before the transform, which reads the table without checking that it belongs to n.
    // When the recorded sizes match, this costs two comparisons.
    buildTables (n, workIndex, table);
    transform (wide, n, sign, a, table);
    return true;
}
