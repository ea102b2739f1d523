#pragma once

// The real transform's arithmetic, written once over a vector policy P and compiled once per
// instruction set (RealFft.cpp for SSE2, RealFftAvx2.cpp for AVX2 with FMA). Everything here has
// internal linkage, so the two compilations never share a function compiled for the other.
//
// P holds P::width complex doubles per register, interleaved (re, im) as in memory:
//   V load (const double*), store (double*, V), add, sub, scale (V, double)
//   Twiddle prepare (V w): w in the form the products below take (for the wide path, real and
//     imaginary parts each doubled), made once and used for many products
//   V times (V x, Twiddle w) = x w, timesConj (V x, Twiddle w) = x conj (w)
//   V timesI<inverse> (V x): x i forward, x (-i) inverse; plusTimesI / minusTimesI<inverse>
//     (V a, V d): a + that and a - that
//   V twiddles (tw, e, step, quarter, turns): w^e, w^(e + step), ... for indexes all in quarter
//     `turns` of the circle; twiddlesAnyQuarter: each index in its own quarter
//   V conjugate (V x)
//   V loadReversed (const double*), storeReversed (double*, V): the width pairs in opposite order
//   Twiddle postTwiddle (const double* c, int k, int half): cos, sin of 2 pi k / n for the width k's
//   leafPass4<inverse> (double* x, int count): the last radix-4 step over every 4 pairs
//   exchangeBlocks4, transposeBlock4: the block moves of the bit reversal below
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
// 16 KB of pairs: half of a usual first-level data cache, so the steps inside a block, which
// stride through all its blocks of the same length, keep hitting it.
constexpr int kCacheBlock = 1024;
constexpr double kSqrtHalf = 0.70710678118654752440084436210485;

// w_8^j (forward sense) for j = 0..3, the twiddles of the radix-2 step at length 8.
alignas (32) constexpr double kEighthTurns[8] = {1.0, 0.0, kSqrtHalf, kSqrtHalf, 0.0, 1.0, -kSqrtHalf, kSqrtHalf};

template <class P, bool inverse>
inline typename P::V applyTwiddle (typename P::V x, const typename P::Twiddle& w) noexcept
{
    if constexpr (inverse)
        return P::timesConj (x, w);
    else
        return P::times (x, w);
}

// One radix-4 butterfly group: the same place x0..x3 in the four quarters of a block, twiddles
// w1, w2, w3. The outputs go to the quarters in the order 0, 2, 1, 3.
template <class P, bool inverse>
inline void butterfly4 (double* x0, double* x1, double* x2, double* x3, const typename P::Twiddle& w1,
                        const typename P::Twiddle& w2, const typename P::Twiddle& w3) noexcept
{
    using V = typename P::V;
    const V a0 = P::load (x0);
    const V a1 = P::load (x1);
    const V a2 = P::load (x2);
    const V a3 = P::load (x3);
    const V s02 = P::add (a0, a2), d02 = P::sub (a0, a2);
    const V s13 = P::add (a1, a3);
    const V d13 = P::sub (a1, a3);
    P::store (x0, P::add (s02, s13));
    P::store (x1, applyTwiddle<P, inverse> (P::sub (s02, s13), w2));
    P::store (x2, applyTwiddle<P, inverse> (P::template plusTimesI<inverse> (d02, d13), w1));
    P::store (x3, applyTwiddle<P, inverse> (P::template minusTimesI<inverse> (d02, d13), w3));
}

// The radix-4 butterflies of every block of 4q pairs in `count` pairs, for j in [from, to)
// (multiples of the width), with w^(2j s) turned by t2 and w^(3j s) by t3 quarter turns from the
// stored quarter. The twiddles of one j serve all blocks.
template <class P, bool inverse, int t2, int t3>
inline void radix4Range (double* x, int count, int q, int s, int quarter, const double* tw, int from, int to) noexcept
{
    const int span = 8 * q; // doubles per block
    double* const end = x + 2 * count;
    for (int j = from; j < to; j += P::width)
    {
        const auto w1 = P::prepare (P::twiddles (tw, j * s, s, quarter, std::integral_constant<int, 0>()));
        const auto w2 = P::prepare (P::twiddles (tw, 2 * j * s, 2 * s, quarter, std::integral_constant<int, t2>()));
        const auto w3 = P::prepare (P::twiddles (tw, 3 * j * s, 3 * s, quarter, std::integral_constant<int, t3>()));
        for (double* b = x + 2 * j; b < end; b += span)
            butterfly4<P, inverse> (b, b + 2 * q, b + 4 * q, b + 6 * q, w1, w2, w3);
    }
}

// A group of P::width butterflies whose twiddles lie in different quarters: each lane turned on
// its own. Only wider vectors meet this, at most twice per step.
template <class P, bool inverse>
inline void radix4Mixed (double* x, int count, int q, int s, int quarter, const double* tw, int j) noexcept
{
    const auto w1 = P::prepare (P::twiddlesAnyQuarter (tw, j * s, s, quarter));
    const auto w2 = P::prepare (P::twiddlesAnyQuarter (tw, 2 * j * s, 2 * s, quarter));
    const auto w3 = P::prepare (P::twiddlesAnyQuarter (tw, 3 * j * s, 3 * s, quarter));
    double* const end = x + 2 * count;
    for (double* b = x + 2 * j; b < end; b += 8 * q)
        butterfly4<P, inverse> (b, b + 2 * q, b + 4 * q, b + 6 * q, w1, w2, w3);
}

// Runs [from, to) with fixed turns, peeling a group that straddles the end.
template <class P, bool inverse, int t2, int t3>
inline void radix4Stretch (double* x, int count, int q, int s, int quarter, const double* tw, int from, int to) noexcept
{
    constexpr int w = P::width;
    const int alignedFrom = (from + w - 1) / w * w;
    const int alignedTo = to / w * w;
    if (alignedFrom > alignedTo)
        return; // the whole stretch lies inside one mixed group, done with the stretch before
    radix4Range<P, inverse, t2, t3> (x, count, q, s, quarter, tw, alignedFrom, alignedTo);
    if (alignedTo != to && alignedTo < q)
        radix4Mixed<P, inverse> (x, count, q, s, quarter, tw, alignedTo);
}

// One radix-4 step over every block of 4q pairs (q >= 4) in `count` pairs; twiddles
// w_{4q}^j = w^(j s), s = m / (4q).
template <class P, bool inverse>
void radix4Step (double* x, int count, int q, int s, int quarter, const double* tw) noexcept
{
    // w^(2js) and w^(3js) leave the stored quarter at j = q / 2, q / 3 and 2q / 3.
    const int c1 = (q + 2) / 3, c2 = q / 2, c3 = (2 * q + 2) / 3;
    radix4Stretch<P, inverse, 0, 0> (x, count, q, s, quarter, tw, 0, c1);
    radix4Stretch<P, inverse, 0, 1> (x, count, q, s, quarter, tw, c1, c2);
    radix4Stretch<P, inverse, 1, 1> (x, count, q, s, quarter, tw, c2, c3);
    radix4Stretch<P, inverse, 1, 2> (x, count, q, s, quarter, tw, c3, q);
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
            P::store (p + 2 * j + 8, applyTwiddle<P, inverse> (P::sub (a, b), P::prepare (P::load (kEighthTurns + 2 * j))));
        }
    }
}

// w_16^j, w_16^(2j) and w_16^(3j) (forward sense) for j = 0..3: the twiddles of the radix-4 step at
// length 16, which every 16 pairs share.
constexpr double kCos16 = 0.92387953251128675612818318939679; // cos (pi / 8)
constexpr double kSin16 = 0.38268343236508977172845998403040; // sin (pi / 8)
alignas (32) constexpr double kSixteenthTurns[3][8] = {
    {1.0, 0.0, kCos16, kSin16, kSqrtHalf, kSqrtHalf, kSin16, kCos16},
    {1.0, 0.0, kSqrtHalf, kSqrtHalf, 0.0, 1.0, -kSqrtHalf, kSqrtHalf},
    {1.0, 0.0, kSin16, kCos16, -kSqrtHalf, kSqrtHalf, -kCos16, -kSin16},
};

// The radix-4 step at length 16 over the whole block of `count` pairs.
template <class P, bool inverse>
void radix4Length16 (double* x, int count) noexcept
{
    typename P::Twiddle sixteenth[3][4 / P::width];
    for (int r = 0; r < 3; ++r)
        for (int j = 0; j < 4; j += P::width)
            sixteenth[r][j / P::width] = P::prepare (P::load (kSixteenthTurns[r] + 2 * j));
    for (int base = 0; base < count; base += 16)
    {
        double* x0 = x + 2 * base;
        double* x1 = x0 + 8;
        double* x2 = x0 + 16;
        double* x3 = x0 + 24;
        for (int j = 0; j < 4; j += P::width)
            butterfly4<P, inverse> (x0 + 2 * j, x1 + 2 * j, x2 + 2 * j, x3 + 2 * j, sixteenth[0][j / P::width],
                                    sixteenth[1][j / P::width], sixteenth[2][j / P::width]);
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
        radix4Step<P, inverse> (x, length, q, m / length, quarter, tw);
        for (int r = 0; r < 4; ++r)
            decimate<P, inverse> (x + 2 * r * q, q, m, tw);
        return;
    }
    int len = length;
    for (; len > 16; len /= 4)
        radix4Step<P, inverse> (x, length, len / 4, m / len, quarter, tw);
    if (len == 16)
    {
        radix4Length16<P, inverse> (x, length);
        len = 4;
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

// Reversal of the low `bits` bits of x, bits <= 16.
inline int reverseBits (int x, int bits) noexcept
{
    const unsigned char* r = kByteReversal.values;
    return ((r[x & 255] << 8) | r[(x >> 8) & 255]) >> (16 - bits);
}

// m = 2^bits complex pairs, 4 <= bits <= 16. An index is (top two bits, middle bits, bottom two
// bits); its reversal is (reversed bottom, reversed middle, reversed top). So the 16 pairs of one
// middle value, four runs of four adjacent pairs (a cache line each), one in each quarter, go as a
// 4 x 4 block, transposed with both indexes reversed, to those of the reversed middle value. Whole
// lines move, which keeps the larger sizes' scattered accesses few.
template <class P>
void bitReverse (double* a, int bits) noexcept
{
    const int middleBits = bits - 4;
    const int quarter = 1 << (bits - 2);
    for (int middle = 0; middle < (1 << middleBits); ++middle)
    {
        const int reversed = reverseBits (middle, middleBits);
        if (middle < reversed)
            P::exchangeBlocks4 (a, 4 * middle, 4 * reversed, quarter);
        else if (middle == reversed)
            P::transposeBlock4 (a, 4 * middle, quarter);
    }
}

// Pair (row, column) of a 4 x 4 block at pair i, rows `quarter` pairs apart.
inline int blockPair (int i, int row, int column, int quarter) noexcept
{
    return i + row * quarter + column;
}

constexpr int kReverse2[4] = {0, 2, 1, 3};

// Portable block moves for one pair per register: pair (row, column) of one block and pair
// (rev column, rev row) of the other trade places.
template <class P>
inline void exchangeBlocks4ByPairs (double* a, int i, int j, int quarter) noexcept
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            P::swap (a, blockPair (i, row, column, quarter), blockPair (j, kReverse2[column], kReverse2[row], quarter));
}

template <class P>
inline void transposeBlock4ByPairs (double* a, int i, int quarter) noexcept
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const int toRow = kReverse2[column], toColumn = kReverse2[row];
            if (row * 4 + column < toRow * 4 + toColumn)
                P::swap (a, blockPair (i, row, column, quarter), blockPair (i, toRow, toColumn, quarter));
        }
}

// Sizes below 16 and above 2^16 pairs take the counting form.
inline void bitReverseCounting (double* a, int m) noexcept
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
    if (bits >= 4 && bits <= 16)
        bitReverse<P> (a, bits);
    else
        bitReverseCounting (a, m);
}

// The step between the spectrum Z of the pairs and the real spectrum Y, over k = 1 .. m/2 - 1 with
// j = m - k, w = e^(2 pi i / n). Forward: E = (Z_k + conj Z_j) / 2 is the spectrum of the even
// samples and D = (Z_k - conj Z_j) / 2 is i times that of the odd ones (O), so Y_k = E + w^k O;
// with Q = D w^k, Y_k = E - i Q and Y_j = conj (E + i Q). The inverse undoes it: E and D from Y the same way,
// Q = D conj (w^k), Z_k = E + i Q and Z_j = conj (E - i Q).
template <class P, bool inverse>
void realStep (double* a, int m, const double* c) noexcept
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
        const V q = applyTwiddle<P, inverse> (d, P::postTwiddle (c, k, half));
        P::store (pk, P::template plusTimesI<!inverse> (e, q));
        P::storeReversed (pj, P::conjugate (P::template minusTimesI<!inverse> (e, q)));
    }
    // What the registers leave: one k at most.
    const double sign = inverse ? 1.0 : -1.0; // Y_k = E + sign i Q
    for (; k < half; ++k)
    {
        const int j = m - k;
        const double zkr = a[2 * k], zki = a[2 * k + 1];
        const double zjr = a[2 * j], zji = a[2 * j + 1];
        const double er = 0.5 * (zkr + zjr), ei = 0.5 * (zki - zji);
        const double dr = 0.5 * (zkr - zjr), di = 0.5 * (zki + zji);
        const double wr = c[k], wi = inverse ? -c[half - k] : c[half - k];
        const double qr = dr * wr - di * wi, qi = dr * wi + di * wr;
        a[2 * k] = er - sign * qi;
        a[2 * k + 1] = ei + sign * qr;
        a[2 * j] = er + sign * qi;
        a[2 * j + 1] = -(ei - sign * qr);
    }
}

template <class P>
void forward (int n, double* a, const double* table) noexcept
{
    const int m = n / 2;
    complexFft<P, false> (a, m, table);
    realStep<P, false> (a, m, table + n / 4);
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
    realStep<P, true> (a, m, table + n / 4);
    complexFft<P, true> (a, m, table);
}
} // namespace fftkernels
} // namespace
