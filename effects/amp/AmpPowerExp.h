#pragma once

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

// level (1 - e^x) in double precision for the power stage's saturation curve, inline and on two
// lanes, so the four exponentials of a sample neither call out (a call spills every live register
// of the feedback loop) nor wait for each other, and the feedback loop's path through it is short.
// Only x <= 0 is asked for.
//
// x = (k + r) ln2/128 with k whole and |r| <= 1/2; e^x = 2^(k/128) e^(r ln2/128). 2^(j/128) is a
// table of the nearest double and its relative remainder. e^x is rounded to a double before 1 - e,
// as a library exponential's result would be: near x = 0 that rounding decides the float the
// curve gives, and the amp's guards and feedback carry a one-place change on into the output.
namespace amppower
{
// Each entry: bits of the nearest double to 2^(j/128) less j << 45 (so adding k << 45 for
// k = 128 m + j gives 2^m 2^(j/128)), and (2^(j/128) - that double) / that double.
// Generated with Python's decimal module at 60 digits.
struct ExpEntry
{
    std::uint64_t scaledBits;
    double tail;
};

inline constexpr ExpEntry kExpTable[128] = {
    {0x3ff0000000000000ull, 0x0.0p+0}, {0x3feff63da9fb3335ull, 0x1.b3b4f1a88bf6ep-54},
    {0x3fefec9a3e778061ull, -0x1.160139cd8dc5dp-56}, {0x3fefe315e86e7f85ull, -0x1.05e7a108766d1p-54},
    {0x3fefd9b0d3158574ull, 0x1.cd2523567f613p-55}, {0x3fefd06b29ddf6deull, -0x1.bce8023f98efap-55},
    {0x3fefc74518759bc8ull, 0x1.0f74e61e6c861p-57}, {0x3fefbe3ecac6f383ull, 0x1.0a3e45b33d399p-54},
    {0x3fefb5586cf9890full, 0x1.79aa65d837b6dp-54}, {0x3fefac922b7247f7ull, 0x1.eb51a92fdeffcp-55},
    {0x3fefa3ec32d3d1a2ull, 0x1.ebe3d702f9cd1p-60}, {0x3fef9b66affed31bull, -0x1.a033489906e0bp-57},
    {0x3fef9301d0125b51ull, -0x1.556522a2fbd0ep-54}, {0x3fef8abdc06c31ccull, -0x1.080ef8c4eea55p-58},
    {0x3fef829aaea92de0ull, -0x1.1c923b9d5f416p-54}, {0x3fef7a98c8a58e51ull, 0x1.0d3e3e95c55afp-55},
    {0x3fef72b83c7d517bull, -0x1.01b15eaa59348p-55}, {0x3fef6af9388c8deaull, -0x1.f1ff055de323dp-55},
    {0x3fef635beb6fcb75ull, 0x1.b898c3f1353bfp-55}, {0x3fef5be084045cd4ull, -0x1.6d99c7611eb26p-54},
    {0x3fef54873168b9aaull, 0x1.aecf73e3a2f60p-54}, {0x3fef4d5022fcd91dull, -0x1.fe782cb86389dp-55},
    {0x3fef463b88628cd6ull, 0x1.a6f4144a6c38dp-55}, {0x3fef3f49917ddc96ull, 0x1.07a05b0e4047dp-55},
    {0x3fef387a6e756238ull, 0x1.68efde3a8a894p-54}, {0x3fef31ce4fb2a63full, 0x1.75e18f274487dp-55},
    {0x3fef2b4565e27cddull, 0x1.0472b981fe7f2p-55}, {0x3fef24dfe1f56381ull, -0x1.6b87b3f71085ep-54},
    {0x3fef1e9df51fdee1ull, 0x1.2f7e16d09ab31p-55}, {0x3fef187fd0dad990ull, -0x1.d219b1a6fbffap-60},
    {0x3fef1285a6e4030bull, 0x1.b3782720c0ab4p-55}, {0x3fef0cafa93e2f56ull, 0x1.e149289cecb8fp-57},
    {0x3fef06fe0a31b715ull, 0x1.34d754db0abb6p-55}, {0x3fef0170fc4cd831ull, 0x1.64201e2ac744cp-55},
    {0x3feefc08b26416ffull, 0x1.fdd395dd3f84ap-55}, {0x3feef6c55f929ff1ull, -0x1.6a3803b8e5b04p-55},
    {0x3feef1a7373aa9cbull, -0x1.24aedcc4b5068p-54}, {0x3feeecae6d05d866ull, -0x1.907f81b512d8ep-54},
    {0x3feee7db34e59ff7ull, -0x1.1d1e83e9436d2p-56}, {0x3feee32dc313a8e5ull, -0x1.91919b3ce1b15p-54},
    {0x3feedea64c123422ull, 0x1.59f48a72a4c6dp-55}, {0x3feeda4504ac801cull, -0x1.312607a28698ap-54},
    {0x3feed60a21f72e2aull, -0x1.8a78f4817895bp-58}, {0x3feed1f5d950a897ull, -0x1.c2c9b67499a1bp-56},
    {0x3feece086061892dull, 0x1.363ed60c2ac11p-59}, {0x3feeca41ed1d0057ull, 0x1.666093b0664efp-54},
    {0x3feec6a2b5c13cd0ull, 0x1.ecce1daa10379p-57}, {0x3feec32af0d7d3deull, 0x1.3ff8e3f0f1230p-54},
    {0x3feebfdad5362a27ull, 0x1.690cebb7aafb0p-56}, {0x3feebcb299fddd0dull, 0x1.31dbdeb54e077p-54},
    {0x3feeb9b2769d2ca7ull, -0x1.f94340071a38ep-55}, {0x3feeb6daa2cf6642ull, -0x1.7deccdc93a349p-55},
    {0x3feeb42b569d4f82ull, -0x1.8dec6bd0f385fp-56}, {0x3feeb1a4ca5d920full, -0x1.61246ec7b5cf6p-55},
    {0x3feeaf4736b527daull, 0x1.3350518fdd78ep-54}, {0x3feead12d497c7fdull, 0x1.b98b72f8a9b05p-56},
    {0x3feeab07dd485429ull, 0x1.063e1e21c5409p-54}, {0x3feea9268a5946b7ull, 0x1.4c7855019c6eap-60},
    {0x3feea76f15ad2148ull, 0x1.432e62b64c035p-54}, {0x3feea5e1b976dc09ull, -0x1.ce44a6199769fp-55},
    {0x3feea47eb03a5585ull, -0x1.c33c53bef4da8p-55}, {0x3feea34634ccc320ull, -0x1.45378892be9aep-55},
    {0x3feea23882552225ull, -0x1.3cedd78565858p-54}, {0x3feea155d44ca973ull, 0x1.710aa807e1964p-58},
    {0x3feea09e667f3bcdull, -0x1.3b3efbf5e2228p-54}, {0x3feea012750bdabfull, -0x1.a12ad8734b982p-57},
    {0x3fee9fb23c651a2full, -0x1.367efb86da9eep-57}, {0x3fee9f7df9519484ull, -0x1.0dc3d54e08851p-55},
    {0x3fee9f75e8ec5f74ull, -0x1.81f647e5a3ecfp-56}, {0x3fee9f9a48a58174ull, -0x1.6ee4ac08b7db0p-55},
    {0x3fee9feb564267c9ull, -0x1.619321e55e68ap-55}, {0x3feea0694fde5d3full, 0x1.09ccb5e09d4d3p-54},
    {0x3feea11473eb0187ull, -0x1.b32dcb94da51dp-56}, {0x3feea1ed0130c132ull, 0x1.4ecfd5467c06bp-54},
    {0x3feea2f336cf4e62ull, 0x1.5ebe1abd66c55p-57}, {0x3feea427543e1a12ull, -0x1.8a1c52fb3cf42p-55},
    {0x3feea589994cce13ull, -0x1.369b6f13b3734p-54}, {0x3feea71a4623c7adull, -0x1.05e843a19ff1ep-55},
    {0x3feea8d99b4492edull, -0x1.4d450d872576ep-54}, {0x3feeaac7d98a6699ull, 0x1.0ad675b0e8a00p-54},
    {0x3feeace5422aa0dbull, 0x1.db72fc1f0eab4p-55}, {0x3feeaf3216b5448cull, -0x1.5b6609cc5e7ffp-57},
    {0x3feeb1ae99157736ull, 0x1.bf68359f35f44p-56}, {0x3feeb45b0b91ffc6ull, -0x1.3091fa71e3d83p-54},
    {0x3feeb737b0cdc5e5ull, -0x1.da9b88b6c1e29p-58}, {0x3feeba44cbc8520full, -0x1.c23f97c90b959p-57},
    {0x3feebd829fde4e50ull, -0x1.2434322f4f9aap-54}, {0x3feec0f170ca07baull, -0x1.5ca6cd7668e4bp-55},
    {0x3feec49182a3f090ull, 0x1.1affc2b91ce27p-56}, {0x3feec86319e32323ull, 0x1.dd235e10a73bbp-57},
    {0x3feecc667b5de565ull, -0x1.7c50422622263p-55}, {0x3feed09bec4a2d33ull, 0x1.b1c86e3e231d5p-55},
    {0x3feed503b23e255dull, -0x1.1bbd1d3bcbb15p-54}, {0x3feed99e1330b358ull, 0x1.0cc319cee31d2p-54},
    {0x3feede6b5579fdbfull, 0x1.469846e735ab3p-55}, {0x3feee36bbfd3f37aull, -0x1.2dfcd978e9db4p-55},
    {0x3feee89f995ad3adull, 0x1.c1a7792cb3387p-55}, {0x3feeee07298db666ull, -0x1.07b8f4ad1d9fap-54},
    {0x3feef3a2b84f15fbull, -0x1.5c3d956dcaebap-58}, {0x3feef9728de5593aull, -0x1.0a40e3da6f640p-54},
    {0x3feeff76f2fb5e47ull, -0x1.8d6f438ad9334p-57}, {0x3fef05b030a1064aull, -0x1.1eee26b588a35p-54},
    {0x3fef0c1e904bc1d2ull, 0x1.4ffd70a5fddcdp-56}, {0x3fef12c25bd71e09ull, -0x1.1bdfbfa9298acp-54},
    {0x3fef199bdd85529cull, 0x1.36eae30af0cb3p-56}, {0x3fef20ab5fffd07aull, 0x1.ee3325c9ffd94p-55},
    {0x3fef27f12e57d14bull, 0x1.4e08fd10959acp-55}, {0x3fef2f6d9406e7b5ull, 0x1.3cdaf384e1a67p-57},
    {0x3fef3720dcef9069ull, 0x1.76b2c6c921968p-57}, {0x3fef3f0b555dc3faull, -0x1.08a1883ccb5d2p-55},
    {0x3fef472d4a07897cull, -0x1.fad5d3ffffa6fp-55}, {0x3fef4f87080d89f2ull, -0x1.00dae3875a949p-54},
    {0x3fef5818dcfba487ull, 0x1.4a385a63d07a7p-56}, {0x3fef60e316c98398ull, -0x1.2919e2040220fp-55},
    {0x3fef69e603db3285ull, 0x1.e5a50d5c192acp-55}, {0x3fef7321f301b460ull, 0x1.43a59ac016b4bp-55},
    {0x3fef7c97337b9b5full, -0x1.2d52107b43e1fp-55}, {0x3fef864614f5a129ull, -0x1.92ab93b470dc9p-55},
    {0x3fef902ee78b3ff6ull, 0x1.4b604603a88d3p-56}, {0x3fef9a51fbc74c83ull, 0x1.3c5ec519d7271p-55},
    {0x3fefa4afa2a490daull, -0x1.ff7128fd391f0p-55}, {0x3fefaf482d8e67f1ull, -0x1.dae98e223747dp-55},
    {0x3fefba1bee615a27ull, 0x1.ec3bc41aa2008p-55}, {0x3fefc52b376bba97ull, 0x1.42b94c3a9eb32p-55},
    {0x3fefd0765b6e4540ull, 0x1.a64a931d185eep-55}, {0x3fefdbfdad9cbe14ull, -0x1.e37bae43be3edp-55},
    {0x3fefe7c1819e90d8ull, 0x1.7893b4d91cd9dp-56}, {0x3feff3c22b8f71f1ull, 0x1.305c14160cc89p-58},
};

// Exponents come in units of ln2/128 (y = 128 x / ln2), so the caller folds the conversion into
// its own constant and the reduction is a rounding and one exact subtraction.
inline constexpr double kUnitsPerNeper = 0x1.71547652b82fep+7; // 128 / ln2
inline constexpr double kLowestUnits = -7680.0;                // 2^-60: below it 1 - e^x is 1 in double
inline constexpr double kRoundShift = 0x1.8p52; // adding it rounds to an integer held in the low bits
// (ln2/128)^n / n!: e^(r ln2/128) - 1 for |r| <= 1/2 to the fifth power (the next term is below 2^-60).
inline constexpr double kC1 = 0x1.62e42fefa39efp-8, kC2 = 0x1.ebfbdff82c58fp-17, kC3 = 0x1.c6b08d704a0c0p-26,
                        kC4 = 0x1.3b2ab6fba4e77p-35, kC5 = 0x1.5d87fe78a6731p-45;

// level (1 - 2^(y/128)) on both lanes, y <= 0. With kShort the scale meets the level before the
// polynomial is done, so only a product and a difference follow it: (level - level s) - level s q
// in place of level (1 - (s + s q)). That is the feedback loop's path; near y = 0 it keeps q's
// low bits that rounding e^x to a double would drop, so a curve value there may differ from the
// library's in its last place.
// kSame: both lanes of y hold the same value, so one table entry serves both.
template <bool kShort = false, bool kSame = false>
inline __m128d levelOneMinusExp2 (__m128d y, __m128d level) noexcept
{
    const __m128d shift = _mm_set1_pd (kRoundShift);
    const __m128d k = _mm_sub_pd (_mm_add_pd (y, shift), shift);
    const __m128d r = _mm_sub_pd (y, k); // exact
    // The scale 2^(k/128): the table entry of k mod 128 (taken from y + shift, so the loads start
    // early) and the exponent bits of k, held at 2^-60 so the exponent field cannot wrap. Where k is
    // held, the mantissa the two give is not 2^(k/128)'s, but the scale is below 2^-58 either way
    // and 1 - e^x is 1.
    const __m128i indexBits = _mm_castpd_si128 (_mm_add_pd (y, shift));
    const auto j0 = static_cast<unsigned> (_mm_cvtsi128_si32 (indexBits)) & 127u;
    const auto j1 =
        kSame ? j0 : static_cast<unsigned> (_mm_cvtsi128_si32 (_mm_unpackhi_epi64 (indexBits, indexBits))) & 127u;
    const __m128i table = _mm_set_epi64x (static_cast<long long> (kExpTable[j1].scaledBits),
                                          static_cast<long long> (kExpTable[j0].scaledBits));
    const __m128i bits = _mm_castpd_si128 (_mm_add_pd (_mm_max_pd (k, _mm_set1_pd (kLowestUnits)), shift));
    const __m128d scale = _mm_castsi128_pd (_mm_add_epi64 (table, _mm_slli_epi64 (bits, 45)));
    const __m128d tail = _mm_set_pd (kExpTable[j1].tail, kExpTable[j0].tail);
    const __m128d r2 = _mm_mul_pd (r, r);
    const __m128d r4 = _mm_mul_pd (r2, r2);
    const __m128d low = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (kC1), r), tail);
    const __m128d mid = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (kC2), _mm_mul_pd (_mm_set1_pd (kC3), r)));
    const __m128d high = _mm_mul_pd (r4, _mm_add_pd (_mm_set1_pd (kC4), _mm_mul_pd (_mm_set1_pd (kC5), r)));
    if constexpr (kShort)
    {
        const __m128d scaled = _mm_mul_pd (level, scale);
        const __m128d head = _mm_sub_pd (level, scaled);
        return _mm_sub_pd (_mm_sub_pd (head, _mm_mul_pd (scaled, low)), _mm_mul_pd (scaled, _mm_add_pd (mid, high)));
    }
    const __m128d q = _mm_add_pd (_mm_add_pd (low, mid), high);
    const __m128d e = _mm_add_pd (scale, _mm_mul_pd (scale, q));
    return _mm_mul_pd (level, _mm_sub_pd (_mm_set1_pd (1.0), e));
}

} // namespace amppower
