// Built for AVX2 (see CMakeLists.txt); called only where clipLanesWideAvailable() holds.
#include "effects/pedal/CNQFXPdlClipLanesKernel.h"

#include <immintrin.h>

namespace
{
// The eight-lane counterpart of Lanes4. Operand order matters in min and max: the instruction
// returns its second operand when either is NaN, which is how clampLanes() lets a NaN through.
struct Lanes8
{
    using V = __m256;
    static constexpr int kWidth = 8;
    static V load (const float* p) noexcept { return _mm256_loadu_ps (p); }
    static void store (float* p, V v) noexcept { _mm256_storeu_ps (p, v); }
    static V set1 (float v) noexcept { return _mm256_set1_ps (v); }
    static V add (V a, V b) noexcept { return _mm256_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm256_sub_ps (a, b); }
    // Multiply and add stay separate operations, because a fused one rounds once and could differ
    // in the last bit from the four-lane form.
    static V mul (V a, V b) noexcept { return _mm256_mul_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm256_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm256_max_ps (a, b); }
    static V andBits (V a, V b) noexcept { return _mm256_and_ps (a, b); }
    static V orBits (V a, V b) noexcept { return _mm256_or_ps (a, b); }
    static V andNotBits (V a, V b) noexcept { return _mm256_andnot_ps (a, b); }
};
} // namespace

void clipLanesWide (CNQFXPdlClipLanes& d, const float* g, float scale, const float* level, float* y, int n) noexcept
{
    // With n = 5 this makes one pass that writes y[0] to y[7], three floats past the run.
    clipLanesRun<Lanes8> (d, g, scale, level, y, n);
}
