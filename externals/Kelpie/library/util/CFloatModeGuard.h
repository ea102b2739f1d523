#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define KELPIE_HAS_MXCSR 1
#else
#define KELPIE_HAS_MXCSR 0
#endif

namespace kelpie
{
// Whether the processor offers SSE and SSE2; asked on every call, as the vector kernels choose per call.
bool hasSse() noexcept;
bool hasSse2() noexcept;
// The control word the sample kernels run under: flush-to-zero, rounding toward zero and every
// exception masked, plus denormals-are-zero where SSE2 is there (0xFFC0, else 0xFF80).
unsigned getMxcsrFlushMode() noexcept;

// Runs the enclosing scope under getMxcsrFlushMode() and gives the caller back its own floating-point
// state on every way out. The filters and fades are specified with truncating arithmetic and no
// denormals, so their results (and their cost on long silent tails) do not depend on the caller.
// Inside a scope that already runs in that mode (a chain of kernels under one outer guard) the
// control word is left alone, as loading it costs more than most short blocks of samples.
class CFloatModeGuard
{
public:
    CFloatModeGuard() noexcept
    {
#if KELPIE_HAS_MXCSR
        saved = _mm_getcsr();
        const unsigned mode = getMxcsrFlushMode();
        // The low six bits are the sticky exception flags, not part of the mode.
        changed = (saved & ~0x3Fu) != (mode & ~0x3Fu);
        if (changed)
            _mm_setcsr (mode);
#endif
    }
    ~CFloatModeGuard()
    {
#if KELPIE_HAS_MXCSR
        if (changed)
            _mm_setcsr (saved);
#endif
    }
    CFloatModeGuard (const CFloatModeGuard&) = delete;
    CFloatModeGuard& operator= (const CFloatModeGuard&) = delete;

private:
    unsigned saved = 0;
    bool changed = false;
};
} // namespace kelpie
