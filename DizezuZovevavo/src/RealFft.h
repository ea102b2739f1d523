#pragma once

// In-place double-precision real DFT of n = 2^k points (k >= 1), the Sieve unit's transform.
//
// Packing (forward output, inverse input), with R[k] = sum a[j] cos (2 pi j k / n) and
// I[k] = sum a[j] sin (2 pi j k / n):
//   a[0] = R[0], a[1] = R[n/2], a[2k] = R[k], a[2k + 1] = I[k] for 0 < k < n/2.
// The imaginary part carries the plus sign of that sum: it is the negative of the usual
// e^(-i...) convention, which the unit does not mind (it looks at magnitudes only).
//
// sign 1 is the forward transform; sign -1 the inverse without scaling, so forward, inverse and a
// multiplication by 2 / n return the input.
//
// workIndex and table are the caller's work areas (at least realFftWorkIndexSize (n) ints and
// realFftTableSize (n) doubles). workIndex[0] and workIndex[1] record the sizes of the two tables built
// into table; when they do not match n (zeroed work areas, for instance), the tables are rebuilt
// inside the call. One pair of work areas serves any number of arrays of the same n.
//
// Returns false, with a, workIndex and table untouched, for an n that is not a power of two from
// 2 up, a sign other than 1 or -1, a null pointer, or work areas too small for n.
//
// Threads: [any], no allocation, no lock; the work areas must not be shared between threads
// running at the same time.
bool realFft (int n, int sign, double* a, int* workIndex, int workIndexSize, double* table, int tableSize) noexcept;

// The instruction sets the transform can run on. Both give the same spectrum to within rounding
// (the wide one rounds products differently through fused multiply-adds).
enum class RealFftPath
{
    automatic, // the wide one where the processor has it, from 32 points up
    baseline, // SSE2, two doubles per register
    wide // AVX2 with FMA, four doubles per register
};

// realFft on a chosen path; false as well when the processor lacks the path asked for.
bool realFftOn (RealFftPath path, int n, int sign, double* a, int* workIndex, int workIndexSize, double* table,
                int tableSize) noexcept;

// Whether this processor (and its operating system) runs the wide path.
bool realFftHasWidePath() noexcept;

// Smallest work-index size for n: 2 + ceil (sqrt (n / 2)) (66 for 8192).
int realFftWorkIndexSize (int n) noexcept;

// Smallest table size for n: n / 2 doubles (4096 for 8192).
int realFftTableSize (int n) noexcept;
