#pragma once

// The real transform's arithmetic, written once over a vector policy P and compiled once per
// instruction set (RealFft.cpp for SSE2, RealFftAvx2.cpp for AVX2 with FMA). Everything here has
// internal linkage, so the two compilations never share a function compiled for the other.
//
// P holds P::width complex doubles per register, interleaved (re, im) as in memory:
//   V load (const double*), store (double*, V), add, sub, scale (V, double)
//   V twiddles (const double* tw, int e, int step, int quarter, ...): w^e, w^(e + step), ...
//   V times (V x, V w) = x w, timesConj (V x, V w) = x conj (w)
//   V timesI<inverse> (V x): x i forward, x (-i) inverse
//   V conjugate (V x), V swapReIm (V x), V negateEven (V x)  (the last: (-re, im))
//   V loadReversed (const double*): the width pairs at p in the opposite order
//   void storeReversed (double*, V)
//   V twiddleLane<quarterTurns> (const double* tw, int e)
//   void leafPass4<inverse> (double* x, int m): the last radix-4 step over every 4 pairs
//   V postTwiddle (const double* c, int k, int half): cos, sin of 2 pi k / n for the width k's
//
// The complex transform of m = n / 2 pairs runs as a decimation in frequency, natural order in,
// bit-reversed order out: radix-4 steps whose four outputs go to the quarters in the order 0, 2,
// 1, 3 (so that two radix-4 digits read as four bits), with one radix-2 step at length 8 when
// log2 m is odd. Large blocks are taken depth first, so that all steps below a block of
// kCacheBlock pairs run on data that stays in the first-level cache. The permutation to natural
// order follows, then the step between the pairs' spectrum and the real spectrum.
//
// Table: tw = table[0 .. n/4), the pairs (cos, sin) of 2 pi e / m for e < m / 4; the other quarters
// follow by turns of i. c = table[n/4 .. n/2): cos (2 pi k / n) for k < n / 4; the sine of 2 pi k / n
// is c[n/4 - k].

#include <type_traits>

namespace
{
namespace fftkernels
{
constexpr int kCacheBlock = 1024;
constexpr double kSqrtHalf = 0.70710678118654752440084436210485;

// w_8^j (forward sense) for j = 0..3, the twiddles of the radix-2 step at length 8.
alignas (32) constexpr double kEighthTurns[8] = {1.0, 0.0, kSqrtHalf, kSqrtHalf, 0.0, 1.0, -kSqrtHalf, kSqrtHalf};

template <class P, bool inverse>
inline typename P::V applyTwiddle (typename P::V x, typename P::V w) noexcept
{
    if constexpr (inverse)
        return P::timesConj (x, w);
    else
        return P::times (x, w);
}

// The radix-4 butterflies of one block of 4q pairs for j in [from, to) (multiples of the width),
// with w^(2j s) turned by t2 and w^(3j s) by t3 quarter turns from the stored quarter.
template <class P, bool inverse, int t2, int t3>
inline void radix4Range (double* x, int q, int s, int quarter, const double* tw, int from, int to) noexcept
{
    using V = typename P::V;
    double* x0 = x;
    double* x1 = x + 2 * q;
    double* x2 = x + 4 * q;
    double* x3 = x + 6 * q;
    for (int j = from; j < to; j += P::width)
    {
        const V w1 = P::twiddles (tw, j * s, s, quarter, std::integral_constant<int, 0>());
        const V w2 = P::twiddles (tw, 2 * j * s, 2 * s, quarter, std::integral_constant<int, t2>());
        const V w3 = P::twiddles (tw, 3 * j * s, 3 * s, quarter, std::integral_constant<int, t3>());
        const V a0 = P::load (x0 + 2 * j);
        const V a1 = P::load (x1 + 2 * j);
        const V a2 = P::load (x2 + 2 * j);
        const V a3 = P::load (x3 + 2 * j);
        const V s02 = P::add (a0, a2), d02 = P::sub (a0, a2);
        const V s13 = P::add (a1, a3);
        const V d13 = P::template timesI<inverse> (P::sub (a1, a3));
        P::store (x0 + 2 * j, P::add (s02, s13));
        P::store (x1 + 2 * j, applyTwiddle<P, inverse> (P::sub (s02, s13), w2));
        P::store (x2 + 2 * j, applyTwiddle<P, inverse> (P::add (d02, d13), w1));
        P::store (x3 + 2 * j, applyTwiddle<P, inverse> (P::sub (d02, d13), w3));
    }
}

// A group of P::width butterflies whose twiddles lie in different quarters: each lane turned on
// its own. Only wider vectors meet this, at most twice per block.
template <class P, bool inverse>
inline void radix4Mixed (double* x, int q, int s, int quarter, const double* tw, int j) noexcept
{
    using V = typename P::V;
    const V w1 = P::twiddlesAnyQuarter (tw, j * s, s, quarter);
    const V w2 = P::twiddlesAnyQuarter (tw, 2 * j * s, 2 * s, quarter);
    const V w3 = P::twiddlesAnyQuarter (tw, 3 * j * s, 3 * s, quarter);
    double* x0 = x;
    double* x1 = x + 2 * q;
    double* x2 = x + 4 * q;
    double* x3 = x + 6 * q;
    const V a0 = P::load (x0 + 2 * j);
    const V a1 = P::load (x1 + 2 * j);
    const V a2 = P::load (x2 + 2 * j);
    const V a3 = P::load (x3 + 2 * j);
    const V s02 = P::add (a0, a2), d02 = P::sub (a0, a2);
    const V s13 = P::add (a1, a3);
    const V d13 = P::template timesI<inverse> (P::sub (a1, a3));
    P::store (x0 + 2 * j, P::add (s02, s13));
    P::store (x1 + 2 * j, applyTwiddle<P, inverse> (P::sub (s02, s13), w2));
    P::store (x2 + 2 * j, applyTwiddle<P, inverse> (P::add (d02, d13), w1));
    P::store (x3 + 2 * j, applyTwiddle<P, inverse> (P::sub (d02, d13), w3));
}

// Runs [from, to) with fixed turns, peeling a group that straddles either end.
template <class P, bool inverse, int t2, int t3>
inline void radix4Stretch (double* x, int q, int s, int quarter, const double* tw, int from, int to) noexcept
{
    constexpr int w = P::width;
    const int alignedFrom = (from + w - 1) / w * w;
    const int alignedTo = to / w * w;
    if (alignedFrom > alignedTo)
        return; // the whole stretch lies inside one mixed group, handled by its neighbours' peel
    radix4Range<P, inverse, t2, t3> (x, q, s, quarter, tw, alignedFrom, alignedTo);
    if (alignedTo != to && alignedTo < q)
        radix4Mixed<P, inverse> (x, q, s, quarter, tw, alignedTo);
}

// One radix-4 step over a block of 4q pairs, q >= 4, twiddles w_{4q}^j = w^(j s), s = m / (4q).
template <class P, bool inverse>
void radix4Block (double* x, int q, int s, int quarter, const double* tw) noexcept
{
    // w^(2js) and w^(3js) leave the stored quarter at j = q / 2, q / 3 and 2q / 3.
    const int c1 = (q + 2) / 3, c2 = q / 2, c3 = (2 * q + 2) / 3;
    radix4Stretch<P, inverse, 0, 0> (x, q, s, quarter, tw, 0, c1);
    radix4Stretch<P, inverse, 0, 1> (x, q, s, quarter, tw, c1, c2);
    radix4Stretch<P, inverse, 1, 1> (x, q, s, quarter, tw, c2, c3);
    radix4Stretch<P, inverse, 1, 2> (x, q, s, quarter, tw, c3, q);
}

// The radix-2 step at length 8 over the whole block of `count` pairs.
template <class P, bool inverse>
void radix2Length8 (double* x, int count) noexcept
{
    using V = typename P::V;
    for (int base = 0; base < count; base += 8)
    {
        double* p = x + 2 * base;
        for (int j = 0; j < 4; j += P::width)
        {
            const V a = P::load (p + 2 * j);
            const V b = P::load (p + 2 * j + 8);
            P::store (p + 2 * j, P::add (a, b));
            P::store (p + 2 * j + 8, applyTwiddle<P, inverse> (P::sub (a, b), P::load (kEighthTurns + 2 * j)));
        }
    }
}

// All steps of a block of `length` pairs (a power of two, at least 2) of the transform of m pairs.
template <class P, bool inverse>
void decimate (double* x, int length, int m, const double* tw) noexcept
{
    const int quarter = m / 4;
    if (length > kCacheBlock)
    {
        const int q = length / 4;
        radix4Block<P, inverse> (x, q, m / length, quarter, tw);
        for (int r = 0; r < 4; ++r)
            decimate<P, inverse> (x + 2 * r * q, q, m, tw);
        return;
    }
    int len = length;
    for (; len >= 16; len /= 4)
    {
        const int q = len / 4;
        for (int base = 0; base < length; base += len)
            radix4Block<P, inverse> (x + 2 * base, q, m / len, quarter, tw);
    }
    if (len == 8)
    {
        radix2Length8<P, inverse> (x, length);
        len = 4;
    }
    if (len == 4)
        P::template leafPass4<inverse> (x, length);
    else if (len == 2)
    {
        const double r = x[0], i = x[1];
        x[0] = r + x[2];
        x[1] = i + x[3];
        x[2] = r - x[2];
        x[3] = i - x[3];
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
    const double re = a[2 * i], im = a[2 * i + 1];
    a[2 * i] = a[2 * j];
    a[2 * i + 1] = a[2 * j + 1];
    a[2 * j] = re;
    a[2 * j + 1] = im;
}

// m = 2^bits complex pairs, bits <= 16. An index is split into its top h bits t, a middle bit
// when bits is odd, and its low h bits b; its reversal is (rev b, middle, rev t). Walking t below
// rev b visits each pair to swap exactly once, without a test per index that the processor could
// not predict.
template <class P>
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
                P::swap (a, (t << (h + odd)) | low, high | reverse (t));
        }
    }
}

// Larger sizes than 2^16 pairs take the counting form.
inline void bitReverseLarge (double* a, int m) noexcept
{
    int j = 0;
    for (int i = 0; i < m - 1; ++i)
    {
        if (i < j)
            swapPairs (a, i, j);
        int k = m >> 1;
        while (k <= j)
        {
            j -= k;
            k >>= 1;
        }
        j += k;
    }
}

template <class P, bool inverse>
void complexFft (double* a, int m, const double* tw) noexcept
{
    if (m < 2)
        return;
    int bits = 0;
    while ((1 << bits) < m)
        ++bits;
    decimate<P, inverse> (a, m, m, tw);
    if (bits <= 16)
        bitReverse<P> (a, bits);
    else
        bitReverseLarge (a, m);
}

// Separates the spectrum Z of the pairs into those of the even (E) and odd (O) samples and joins
// them: Y_k = E_k + w^k O_k with w = e^(2 pi i / n), and Y_(m-k) = conj (E_k - w^k O_k). With
// F = conj (Z_(m-k)): E = (Z_k + F) / 2 and O = -i (Z_k - F) / 2.
template <class P>
void forwardPost (double* a, int m, const double* c) noexcept
{
    using V = typename P::V;
    const int half = m / 2;
    int k = 1;
    for (; k + P::width <= half; k += P::width)
    {
        double* pk = a + 2 * k;
        double* pj = a + 2 * (m - k - (P::width - 1));
        const V zk = P::load (pk);
        const V f = P::conjugate (P::loadReversed (pj));
        const V e = P::scale (P::add (zk, f), 0.5);
        const V d = P::scale (P::sub (zk, f), 0.5);
        // p = w d; w O = -i p
        const V p = P::times (d, P::postTwiddle (c, k, half));
        const V ps = P::swapReIm (p); // (p.im, p.re)
        P::store (pk, P::add (e, P::conjugate (ps)));
        P::storeReversed (pj, P::sub (P::conjugate (e), ps));
    }
    for (; k < half; ++k)
    {
        const int j = m - k;
        const double zkr = a[2 * k], zki = a[2 * k + 1];
        const double zjr = a[2 * j], zji = a[2 * j + 1];
        const double er = 0.5 * (zkr + zjr), ei = 0.5 * (zki - zji);
        const double orr = 0.5 * (zki + zji), oi = -0.5 * (zkr - zjr);
        const double wr = c[k], wi = c[half - k];
        const double tr = wr * orr - wi * oi, ti = wr * oi + wi * orr;
        a[2 * k] = er + tr;
        a[2 * k + 1] = ei + ti;
        a[2 * j] = er - tr;
        a[2 * j + 1] = -(ei - ti);
    }
}

// The inverse of the step above: E = (Y_k + G) / 2 and D = (Y_k - G) / 2 with G = conj (Y_(m-k)),
// O = D conj (w^k); Z_k = E + i O and Z_(m-k) = conj (E - i O).
template <class P>
void inversePre (double* a, int m, const double* c) noexcept
{
    using V = typename P::V;
    const int half = m / 2;
    int k = 1;
    for (; k + P::width <= half; k += P::width)
    {
        double* pk = a + 2 * k;
        double* pj = a + 2 * (m - k - (P::width - 1));
        const V yk = P::load (pk);
        const V g = P::conjugate (P::loadReversed (pj));
        const V e = P::scale (P::add (yk, g), 0.5);
        const V d = P::scale (P::sub (yk, g), 0.5);
        const V o = P::timesConj (d, P::postTwiddle (c, k, half));
        const V os = P::swapReIm (o); // (o.im, o.re)
        P::store (pk, P::add (e, P::negateEven (os)));
        P::storeReversed (pj, P::add (P::conjugate (e), os));
    }
    for (; k < half; ++k)
    {
        const int j = m - k;
        const double ykr = a[2 * k], yki = a[2 * k + 1];
        const double yjr = a[2 * j], yji = a[2 * j + 1];
        const double er = 0.5 * (ykr + yjr), ei = 0.5 * (yki - yji);
        const double dr = 0.5 * (ykr - yjr), di = 0.5 * (yki + yji);
        const double wr = c[k], wi = c[half - k];
        const double orr = dr * wr + di * wi, oi = di * wr - dr * wi;
        a[2 * k] = er - oi;
        a[2 * k + 1] = ei + orr;
        a[2 * j] = er + oi;
        a[2 * j + 1] = -ei + orr;
    }
}

template <class P>
void forward (int n, double* a, const double* table) noexcept
{
    const int m = n / 2;
    complexFft<P, false> (a, m, table);
    forwardPost<P> (a, m, table + n / 4);
    const double a0 = a[0];
    a[0] = a0 + a[1];
    a[1] = a0 - a[1];
}

template <class P>
void inverse (int n, double* a, const double* table) noexcept
{
    const int m = n / 2;
    a[1] = 0.5 * (a[0] - a[1]);
    a[0] -= a[1];
    inversePre<P> (a, m, table + n / 4);
    complexFft<P, true> (a, m, table);
}
} // namespace fftkernels
} // namespace
