#include "DizezuZovevavo/src/RealFft.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PLEKTRA_FFT_SSE2 1
#else
#define PLEKTRA_FFT_SSE2 0
#endif

// The real transform of n points runs as a complex transform of m = n / 2 points over the pairs
// (a[2j], a[2j + 1]), followed (forward) or preceded (inverse) by the step that separates the
// even and odd samples' spectra. The complex transform is an iterative decimation in time after a
// bit-reversal permutation, with radix-4 passes (one radix-2 pass first when log2 m is odd).
//
// The table area holds, first, nw = n / 4 doubles: the pairs (cos, sin) of 2 pi e / m for
// e < m / 4 (the other quadrant follows by a rotation by i); then nc = n / 4 doubles:
// cos (2 pi k / n) for k < n / 4, which also gives the sines of the separating step.

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

bool isPowerOfTwoFromTwo (int n) noexcept
{
    return n >= 2 && (n & (n - 1)) == 0;
}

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
        double* c = table + nw;
        for (int k = 0; k < nc; ++k)
            c[k] = std::cos (kTwoPi * k / n);
        workIndex[1] = nc;
    }
}

// Bytes with their bits in reverse order, for the permutation below.
struct ByteReversal
{
    constexpr ByteReversal()
    {
        for (int b = 0; b < 256; ++b)
        {
            int r = 0;
            for (int bit = 0; bit < 8; ++bit)
                if ((b & (1 << bit)) != 0)
                    r |= 1 << (7 - bit);
            values[b] = static_cast<unsigned char> (r);
        }
    }
    unsigned char values[256] {};
};
constexpr ByteReversal kByteReversal;

inline void swapPairs (double* a, int i, int j) noexcept
{
#if PLEKTRA_FFT_SSE2
    const __m128d x = _mm_loadu_pd (a + 2 * i);
    _mm_storeu_pd (a + 2 * i, _mm_loadu_pd (a + 2 * j));
    _mm_storeu_pd (a + 2 * j, x);
#else
    const double re = a[2 * i], im = a[2 * i + 1];
    a[2 * i] = a[2 * j];
    a[2 * i + 1] = a[2 * j + 1];
    a[2 * j] = re;
    a[2 * j + 1] = im;
#endif
}

// m = 2^bits complex pairs, bits <= 16. An index is split into its top h bits t, a middle bit
// when bits is odd, and its low h bits b; its reversal is (rev b, middle, rev t). Walking t below
// rev b visits each pair to swap exactly once, without a test per index that the processor could
// not predict.
void bitReverse (double* a, int bits) noexcept
{
    const unsigned char* r = kByteReversal.values;
    const int h = bits / 2;
    const int odd = bits & 1;
    const auto reverse = [r, h] (int x) { return ((r[x & 255] << 8) | r[(x >> 8) & 255]) >> (16 - h); };
    for (int b = 0; b < (1 << h); ++b)
    {
        const int rb = reverse (b);
        for (int middle = 0; middle <= odd; ++middle)
        {
            const int low = (middle << h) | b;
            const int high = (rb << (h + odd)) | (middle << h);
            for (int t = 0; t < rb; ++t)
                swapPairs (a, (t << (h + odd)) | low, high | reverse (t));
        }
    }
}

// Larger sizes than 2^16 pairs take the counting form.
void bitReverseLarge (double* a, int m) noexcept
{
    int j = 0;
    for (int i = 0; i < m - 1; ++i)
    {
        if (i < j)
        {
            const double r = a[2 * i], im = a[2 * i + 1];
            a[2 * i] = a[2 * j];
            a[2 * i + 1] = a[2 * j + 1];
            a[2 * j] = r;
            a[2 * j + 1] = im;
        }
        int k = m >> 1;
        while (k <= j)
        {
            j -= k;
            k >>= 1;
        }
        j += k;
    }
}

constexpr double kZeroPair[2] = {0.0, 0.0};

#if PLEKTRA_FFT_SSE2
using Complex = __m128d;

inline Complex load (const double* p) noexcept { return _mm_loadu_pd (p); }
inline void store (double* p, Complex v) noexcept { _mm_storeu_pd (p, v); }
inline Complex add (Complex x, Complex y) noexcept { return _mm_add_pd (x, y); }
inline Complex sub (Complex x, Complex y) noexcept { return _mm_sub_pd (x, y); }

inline Complex mul (Complex x, Complex w) noexcept
{
    const __m128d wr = _mm_unpacklo_pd (w, w);
    const __m128d wi = _mm_unpackhi_pd (w, w);
    const __m128d swapped = _mm_shuffle_pd (x, x, 1);
    const __m128d t = _mm_xor_pd (_mm_mul_pd (swapped, wi), _mm_set_pd (0.0, -0.0));
    return _mm_add_pd (_mm_mul_pd (x, wr), t);
}

// times +i (forward) or -i (inverse)
template <bool inverse>
inline Complex quarter (Complex x) noexcept
{
    const __m128d swapped = _mm_shuffle_pd (x, x, 1); // (im, re)
    return inverse ? _mm_xor_pd (swapped, _mm_set_pd (-0.0, 0.0)) : _mm_xor_pd (swapped, _mm_set_pd (0.0, -0.0));
}

inline Complex conjugate (Complex x) noexcept { return _mm_xor_pd (x, _mm_set_pd (-0.0, 0.0)); }
#else
struct Complex
{
    double re, im;
};

inline Complex load (const double* p) noexcept { return {p[0], p[1]}; }
inline void store (double* p, Complex v) noexcept
{
    p[0] = v.re;
    p[1] = v.im;
}
inline Complex add (Complex x, Complex y) noexcept { return {x.re + y.re, x.im + y.im}; }
inline Complex sub (Complex x, Complex y) noexcept { return {x.re - y.re, x.im - y.im}; }
inline Complex mul (Complex x, Complex w) noexcept
{
    return {x.re * w.re - x.im * w.im, x.im * w.re + x.re * w.im};
}
template <bool inverse>
inline Complex quarter (Complex x) noexcept
{
    return inverse ? Complex {x.im, -x.re} : Complex {-x.im, x.re};
}
inline Complex conjugate (Complex x) noexcept { return {x.re, -x.im}; }
#endif

// w^(e) for e in quarter turn `turns` of the table: the stored value rotated by that many
// quarter turns (i forward, -i inverse), conjugated for the inverse.
template <bool inverse, int turns>
inline Complex rotatedTwiddle (const double* tw, int e, int quarterTurn) noexcept
{
    const Complex stored = load (tw + 2 * (e - turns * quarterTurn));
    const Complex w = inverse ? conjugate (stored) : stored;
    if constexpr (turns == 0)
        return w;
    else if constexpr (turns == 1)
        return quarter<inverse> (w);
    else
        return sub (load (kZeroPair), w);
}

// One radix-4 decimation-in-time butterfly per j in [from, to): the four length-q transforms at
// block, block + q, block + 2q, block + 3q (of the samples 0, 2, 1 and 3 modulo 4) join into one
// of length 4q.
template <bool inverse, int turns2, int turns3>
inline void radix4Stretch (double* block, int q, int stride, int quarterTurn, const double* tw, int from, int to) noexcept
{
    double* p0 = block;
    double* p1 = p0 + 2 * q;
    double* p2 = p1 + 2 * q;
    double* p3 = p2 + 2 * q;
    for (int j = from; j < to; ++j)
    {
        const Complex w1 = rotatedTwiddle<inverse, 0> (tw, stride * j, quarterTurn);
        const Complex w2 = rotatedTwiddle<inverse, turns2> (tw, 2 * stride * j, quarterTurn);
        const Complex w3 = rotatedTwiddle<inverse, turns3> (tw, 3 * stride * j, quarterTurn);
        const Complex t0 = load (p0 + 2 * j);
        const Complex t2 = mul (load (p1 + 2 * j), w2);
        const Complex t1 = mul (load (p2 + 2 * j), w1);
        const Complex t3 = mul (load (p3 + 2 * j), w3);
        const Complex s02 = add (t0, t2), d02 = sub (t0, t2);
        const Complex s13 = add (t1, t3), d13 = quarter<inverse> (sub (t1, t3));
        store (p0 + 2 * j, add (s02, s13));
        store (p2 + 2 * j, sub (s02, s13));
        store (p1 + 2 * j, add (d02, d13));
        store (p3 + 2 * j, sub (d02, d13));
    }
}

template <bool inverse>
void complexFft (double* a, int m, const double* tw) noexcept
{
    if (m < 2)
        return;
    int log2m = 0;
    while ((1 << log2m) < m)
        ++log2m;
    if (log2m <= 16)
        bitReverse (a, log2m);
    else
        bitReverseLarge (a, m);
    const int quarterTurn = m / 4;
    int length = 1;
    if ((log2m & 1) != 0)
    {
        for (int p = 0; p < m; p += 2)
        {
            const Complex x0 = load (a + 2 * p);
            const Complex x1 = load (a + 2 * p + 2);
            store (a + 2 * p, add (x0, x1));
            store (a + 2 * p + 2, sub (x0, x1));
        }
        length = 2;
    }
    // Each radix-4 pass joins four transforms of length q into one of 4 q, as two radix-2 steps:
    // (0,1) and (2,3) with w_{2q}^j, then (0,2) with w_{4q}^j and (1,3) with w_{4q}^(j+q).
    if (length == 1 && m >= 4)
    {
        // The first radix-4 pass has only unit twiddles.
        for (int p = 0; p < m; p += 4)
        {
            double* p0 = a + 2 * p;
            const Complex a0 = load (p0), a1 = load (p0 + 2), a2 = load (p0 + 4), a3 = load (p0 + 6);
            const Complex b0 = add (a0, a1), b1 = sub (a0, a1), b2 = add (a2, a3);
            const Complex b3 = quarter<inverse> (sub (a2, a3));
            store (p0, add (b0, b2));
            store (p0 + 4, sub (b0, b2));
            store (p0 + 2, add (b1, b3));
            store (p0 + 6, sub (b1, b3));
        }
        length = 4;
    }
    for (; length < m; length *= 4)
    {
        const int q = length;
        const int span = 4 * q;
        const int stride = m / span; // table step of w_{4q}
        // Twiddles W^j, W^2j and W^3j (W = w_{4q}) leave the table's quarter turn at j = q / 3,
        // q / 2 and 2 q / 3; each stretch between those points runs with fixed rotations.
        const int c1 = (q + 2) / 3, c2 = (q + 1) / 2, c3 = (2 * q + 2) / 3;
        for (int base = 0; base < m; base += span)
        {
            double* block = a + 2 * base;
            radix4Stretch<inverse, 0, 0> (block, q, stride, quarterTurn, tw, 0, c1);
            radix4Stretch<inverse, 0, 1> (block, q, stride, quarterTurn, tw, c1, c2);
            radix4Stretch<inverse, 1, 1> (block, q, stride, quarterTurn, tw, c2, c3);
            radix4Stretch<inverse, 1, 2> (block, q, stride, quarterTurn, tw, c3, q);
        }
    }
}

void forward (int n, double* a, const double* table) noexcept
{
    const int m = n / 2;
    const int nw = n / 4;
    complexFft<false> (a, m, table);
    const double* c = table + nw;
    // Split the spectrum Z of the pairs into those of the even (E) and odd (O) samples and join
    // them as Y_k = E_k + w^k O_k, w = e^(2 pi i / n); Y_(m-k) follows by symmetry.
    for (int k = 1; k < m / 2; ++k)
    {
        const int j = m - k;
        const double zkr = a[2 * k], zki = a[2 * k + 1];
        const double zjr = a[2 * j], zji = a[2 * j + 1];
        const double er = 0.5 * (zkr + zjr), ei = 0.5 * (zki - zji);
        const double orr = 0.5 * (zki + zji), oi = -0.5 * (zkr - zjr);
        const double wr = c[k], wi = c[m / 2 - k];
        const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        a[2 * k] = er + tr;
        a[2 * k + 1] = ei + ti;
        a[2 * j] = er - tr;
        a[2 * j + 1] = -(ei - ti);
    }
    const double a0 = a[0];
    a[0] = a0 + a[1];
    a[1] = a0 - a[1];
}

void inverse (int n, double* a, const double* table) noexcept
{
    const int m = n / 2;
    const int nw = n / 4;
    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];
    const double* c = table + nw;
    for (int k = 1; k < m / 2; ++k)
    {
        const int j = m - k;
        const double ykr = a[2 * k], yki = a[2 * k + 1];
        const double yjr = a[2 * j], yji = a[2 * j + 1];
        const double er = 0.5 * (ykr + yjr), ei = 0.5 * (yki - yji);
        const double dr = 0.5 * (ykr - yjr), di = 0.5 * (yki + yji);
        const double wr = c[k], wi = c[m / 2 - k];
        // O = D conj (w^k)
        const double orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        a[2 * k] = er - oi;
        a[2 * k + 1] = ei + orr;
        a[2 * j] = er + oi;
        a[2 * j + 1] = -ei + orr;
    }
    complexFft<true> (a, m, table);
}
} // namespace

int realFftWorkIndexSize (int n) noexcept
{
    if (!isPowerOfTwoFromTwo (n))
        return 0;
    int root = 1;
    while (root * root < n / 2)
        ++root;
    return 2 + root;
}

int realFftTableSize (int n) noexcept
{
    return isPowerOfTwoFromTwo (n) ? n / 2 : 0;
}

bool realFft (int n, int sign, double* a, int* workIndex, int workIndexSize, double* table, int tableSize) noexcept
{
    if (!isPowerOfTwoFromTwo (n) || (sign != 1 && sign != -1) || a == nullptr || workIndex == nullptr
        || table == nullptr || workIndexSize < realFftWorkIndexSize (n) || tableSize < realFftTableSize (n))
        return false;
    buildTables (n, workIndex, table);
    if (sign == 1)
        forward (n, a, table);
    else
        inverse (n, a, table);
    return true;
}
