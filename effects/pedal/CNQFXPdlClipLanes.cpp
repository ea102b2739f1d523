/*
 * Instantiates the shared clip kernel with four-float SSE vectors and answers whether the
 * eight-lane form may be called. On x86-64 the wide entry point is built separately with AVX2, so
 * a caller has to ask clipLanesWideAvailable() first; on other builds it forwards to the narrow
 * form.
 */
#include "effects/pedal/CNQFXPdlClipLanesKernel.h"

#include <xmmintrin.h>

namespace
{
struct Lanes4
{
    using V = __m128;
    static constexpr int kWidth = 4;
    // Unaligned loads are required: the kernel also reads one, two and three floats behind each
    // vector's start.
    static V load (const float* p) noexcept { return _mm_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm_storeu_ps (p, v); }
    static V set1 (float v) noexcept { return _mm_set1_ps (v); }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm_max_ps (a, b); }
    static V andBits (V a, V b) noexcept { return _mm_and_ps (a, b); }
    static V orBits (V a, V b) noexcept { return _mm_or_ps (a, b); }
    // The first operand is the one complemented, (~a) & b, so the kernel passes the sign mask
    // first to get a magnitude.
    static V andNotBits (V a, V b) noexcept { return _mm_andnot_ps (a, b); }
};
} // namespace

void clipLanesNarrow (CNQFXPdlClipLanes& d, const float* g, float scale, const float* level, float* y, int n) noexcept
{
    clipLanesRun<Lanes4> (d, g, scale, level, y, n);
}

#if !(defined(__x86_64__) || defined(_M_X64))
void clipLanesWide (CNQFXPdlClipLanes& d, const float* g, float scale, const float* level, float* y, int n) noexcept
{
    clipLanesNarrow (d, g, scale, level, y, n);
}
#endif

bool clipLanesWideAvailable() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    // The processor is queried once, on the first call, and later calls read the stored answer.
    static const bool available = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }();
    return available;
#else
    return false;
#endif
}
