/*
 * Converts planar sample channels between floats, 32-bit words aligned at the top and interleaved
 * packed bytes, and clears or re-signs them in place. Packing and unpacking both run through
 * walkPackedChannels, which lets an eight-frame vector lead take 16-bit data and hands the frames
 * it left to a scalar loop per channel. The two paths must agree bit for bit on 16-bit samples,
 * because the frame count decides where one stops and the other begins. Two float rules coexist:
 * floatToWord truncates with a symmetric clamp, while roundedWordFromDouble rounds and can reach
 * INT32_MIN. No state is kept between calls.
 */
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpie
{
namespace
{
// Both factors are powers of two, so multiplying a double by them only moves its exponent. A
// 32-bit word fits the significand of a double, so word * intToFloatScale is exact until it is
// narrowed to float.
constexpr double intToFloatScale = 1.0 / 2147483648.0;
constexpr double floatToIntScale = 2147483648.0;

int32_t floatToWord (float x) noexcept
{
    double v = static_cast<double> (x) * floatToIntScale;
    // NaN fails both comparisons; map it to silence rather than to an undefined conversion.
    if (! (v == v))
        return 0;
    // The limits must come before the cast, since converting a double outside the int32_t range is
    // undefined. A double holds 2147483647 exactly, so the limit can be the largest word itself.
    if (v > 2147483647.0)
        v = 2147483647.0;
    if (v < -2147483647.0)
        v = -2147483647.0;
    return static_cast<int32_t> (v);
}

// x * 2^31 rounded to the nearest word, halves away from zero, clamped to the 32-bit range.
int32_t roundedWordFromDouble (double x) noexcept
{
    const double v = x * floatToIntScale;
    if (! (v == v))
        return 0;
    // Each limit lies half a step beyond the last word, so moving by 0.5 and truncating stays
    // within int32_t. -1.0 scales to -2147483648.0, passes the test, and -2147483648.5 truncates
    // to INT32_MIN; 1.0 scales to 2147483648.0 and is held at INT32_MAX.
    if (v < 0.0)
        return v <= -2147483648.5 ? INT32_MIN : static_cast<int32_t> (v - 0.5);
    return v >= 2147483647.5 ? INT32_MAX : static_cast<int32_t> (v + 0.5);
}

// The assertion ties T to the word size, so the four bytes copied are exactly one sample,
// whichever of the two element types the buffer has.
template <typename T>
uint32_t loadWord (const T* p) noexcept
{
    uint32_t w;
    static_assert (sizeof (T) == 4);
    std::memcpy (&w, p, 4);
    return w;
}

template <typename T>
void storeWord (T* p, uint32_t w) noexcept
{
    std::memcpy (p, &w, 4);
}

// The top bytes of the word, rounded to the target width without wrapping past the largest value.
uint32_t roundedWord (uint32_t w, unsigned bits) noexcept
{
    // At full width nothing is dropped, and the shift count 31 - bits below would turn negative.
    if (bits >= 32)
        return w;
    // Half of the smallest kept step is added in 64 bits, where the sum can't wrap. For 16 bits
    // that is 0x8000: 0x00018000 becomes 0x00020000, whose top half is 2, while 0x7FFFFFFF passes
    // the largest word and is held there, giving 0x7FFF. Bits below the target width are not
    // cleared, because packChannel stores only the top bytes.
    int64_t v = static_cast<int64_t> (static_cast<int32_t> (w)) + (int64_t {1} << (31 - bits));
    if (v > 2147483647)
        v = 2147483647;
    return static_cast<uint32_t> (static_cast<int32_t> (v));
}

#if defined(__SSE2__)
// floatToWord on four samples. x * 2^31 is exact in single precision (a power-of-two scale), so the
// truncation agrees with the double form; only the clamps and NaN need masks.
inline __m128i floatToWords (__m128 x) noexcept
{
    const __m128 scale = _mm_set1_ps (2147483648.0f);
    const __m128 v = _mm_mul_ps (x, scale);
    // The masks are taken from the scaled floats because _mm_cvttps_epi32 answers 0x80000000 for
    // NaN and for both directions of overflow, so its result can't tell them apart.
    const __m128i high = _mm_castps_si128 (_mm_cmpge_ps (v, scale));
    // Comparing with -2^31 matches the scalar limit of -2147483647: floats just inside that
    // magnitude are 128 apart, so none lies between the two values.
    const __m128i low = _mm_castps_si128 (_mm_cmple_ps (v, _mm_set1_ps (-2147483648.0f)));
    const __m128i nan = _mm_castps_si128 (_mm_cmpunord_ps (v, v));
    __m128i w = _mm_cvttps_epi32 (v);
    // The andnot term keeps the converted lanes where the mask is clear and the and term supplies
    // the limit where it is set. NaN lanes set neither mask and are zeroed by the return.
    w = _mm_or_si128 (_mm_andnot_si128 (high, w), _mm_and_si128 (high, _mm_set1_epi32 (2147483647)));
    w = _mm_or_si128 (_mm_andnot_si128 (low, w), _mm_and_si128 (low, _mm_set1_epi32 (-2147483647)));
    return _mm_andnot_si128 (nan, w);
}

// roundedWord (w, 16) on eight words, giving the eight 16-bit samples.
inline __m128i roundedHalves (__m128i a, __m128i b) noexcept
{
    const __m128i half = _mm_set1_epi32 (0x8000);
    // The largest word that can take the added 0x8000: the sum is 0x7FFFFFFF. Anything above would
    // wrap to a negative lane, so those lanes take 0x7FFF in place of the sum.
    const __m128i last = _mm_set1_epi32 (0x7FFF7FFF);
    const __m128i top = _mm_set1_epi32 (0x7FFF);
    const auto round = [&] (__m128i w) {
        const __m128i over = _mm_cmpgt_epi32 (w, last);
        const __m128i r = _mm_srai_epi32 (_mm_add_epi32 (w, half), 16);
        return _mm_or_si128 (_mm_andnot_si128 (over, r), _mm_and_si128 (over, top));
    };
    // round leaves values that already fit 16 bits, so the saturation of the pack changes nothing.
    // The four samples of a come out in front of those of b.
    return _mm_packs_epi32 (round (a), round (b));
}

// SSE2 has no general byte shuffle, so each 16-bit lane is rotated by 8 with two shifts: 0x1234
// becomes 0x3412.
inline __m128i swapBytes16 (__m128i x) noexcept
{
    return _mm_or_si128 (_mm_slli_epi16 (x, 8), _mm_srli_epi16 (x, 8));
}

// The load is unaligned because a channel pointer plus a frame offset need not fall on a 16-byte
// boundary. The bits are taken unchanged, also from a float buffer that carries words.
template <typename T>
inline __m128i load4 (const T* p) noexcept
{
    return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
}

// 16-bit mono and stereo, the shapes recordings and imports take: eight frames at a time, the rest by
// the scalar loop. Returns the frames done.
template <typename T, bool bigEndian>
uint32_t pack16Vector (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                       uint32_t srcOffset) noexcept
{
    if (numChannels == 1 && src[0] != nullptr)
    {
        const T* in = src[0] + srcOffset;
        uint32_t i = 0;
        for (; i + 8 <= frames; i += 8)
        {
            __m128i v = roundedHalves (load4 (in + i), load4 (in + i + 4));
            if (bigEndian)
                v = swapBytes16 (v);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 2 * i), v);
        }
        return i;
    }
    if (numChannels == 2 && src[0] != nullptr && src[1] != nullptr)
    {
        const T* l = src[0] + srcOffset;
        const T* r = src[1] + srcOffset;
        uint32_t i = 0;
        for (; i + 8 <= frames; i += 8)
        {
            const __m128i a = roundedHalves (load4 (l + i), load4 (l + i + 4));
            const __m128i b = roundedHalves (load4 (r + i), load4 (r + i + 4));
            // Interleaving the lanes gives L0 R0 L1 R1 and so on: lo holds frames 0 to 3 and hi
            // frames 4 to 7, 16 bytes each, hence the stores at 4 * i and 4 * i + 16.
            __m128i lo = _mm_unpacklo_epi16 (a, b), hi = _mm_unpackhi_epi16 (a, b);
            if (bigEndian)
            {
                lo = swapBytes16 (lo);
                hi = swapBytes16 (hi);
            }
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 4 * i), lo);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dst + 4 * i + 16), hi);
        }
        return i;
    }
    // Any other layout: each channel's eight samples are rounded together and stored at their stride.
    const size_t stride = static_cast<size_t> (numChannels) * 2;
    // With 20 frames, whole is 16 and the caller's scalar loop packs the last 4. The count covers
    // every channel alike, since the caller applies one number to all of them.
    const uint32_t whole = frames / 8 * 8;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        const T* in = src[c] != nullptr ? src[c] + srcOffset : nullptr;
        uint8_t* out = dst + static_cast<size_t> (c) * 2;
        for (uint32_t i = 0; i < whole; i += 8)
        {
            // The zeroed lanes let a null channel write silence into its slots, so the frames
            // reported as done are complete for that channel too.
            alignas (16) uint16_t lanes[8] = {};
            if (in != nullptr)
            {
                __m128i v = roundedHalves (load4 (in + i), load4 (in + i + 4));
                if (bigEndian)
                    v = swapBytes16 (v);
                _mm_store_si128 (reinterpret_cast<__m128i*> (lanes), v);
            }
            for (unsigned k = 0; k < 8; ++k)
                std::memcpy (out + (i + k) * stride, &lanes[k], 2);
        }
    }
    return whole;
}
#else
// Reporting no frames done sends all of them through packChannel.
template <typename T, bool bigEndian>
uint32_t pack16Vector (const T* const*, uint8_t*, uint32_t, uint16_t, uint32_t) noexcept
{
    return 0;
}
#endif

// The sample width is a constant of each loop: a loop over a run-time byte count per sample costs
// several times the memory traffic.
template <typename T, bool bigEndian, unsigned bytes>
void packChannel (const T* in, uint8_t* out, uint32_t frames, size_t stride, uint16_t bitsPerSample) noexcept
{
    for (uint32_t i = 0; i < frames; ++i, out += stride)
    {
        // A null channel still walks its frames and writes zero bytes; otherwise its slots in the
        // interleaved output would keep their former contents.
        const uint32_t w = in != nullptr ? roundedWord (loadWord (in + i), bitsPerSample) : 0u;
        // Bytes leave from the top down, k = 0 being bits 31 to 24. At 24 bits 0x12345678 rounds
        // to 0x123456F8 and is stored as 12 34 56 big-endian or 56 34 12 little-endian.
        for (unsigned k = 0; k < bytes; ++k)
            out[bigEndian ? k : bytes - 1 - k] = static_cast<uint8_t> (w >> (24 - 8 * k));
    }
}

// The walk packing and unpacking share: nothing for widths below a byte; for 16 bits the vector
// lead first (it answers the frames it did); then each channel through
// channel (bytes, c, done, stride), bytes the sample width as a constant (4 for any wider), stride the
// bytes of a packed frame, for the frames behind the first `done`.
template <typename Vector, typename Channel>
uint32_t walkPackedChannels (uint32_t frames, uint16_t numChannels, uint16_t bitsPerSample, Vector vector, Channel channel) noexcept
{
    const unsigned b = bitsPerSample / 8u;
    // Neither callback runs here, so the destination stays untouched although the full frame count
    // is returned.
    if (b == 0)
        return frames;
    const size_t stride = static_cast<size_t> (numChannels) * b;
    // vector runs once, ahead of the channel loop, and its answer is the starting frame for every
    // channel. It must therefore have finished that many frames in each of them.
    const uint32_t done = b == 2 ? vector() : 0u;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        // The integral_constant carries the width in its type, so the generic lambda is
        // instantiated per width and can pass it on as a template argument.
        switch (b)
        {
            case 1: channel (std::integral_constant<unsigned, 1> {}, c, done, stride); break;
            case 2: channel (std::integral_constant<unsigned, 2> {}, c, done, stride); break;
            case 3: channel (std::integral_constant<unsigned, 3> {}, c, done, stride); break;
            default: channel (std::integral_constant<unsigned, 4> {}, c, done, stride); break;
        }
    }
    return frames;
}

template <typename T, bool bigEndian>
uint32_t pack (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels, uint16_t bitsPerSample,
               uint32_t srcOffset) noexcept
{
    const auto lead = [&] { return pack16Vector<T, bigEndian> (src, dst, frames, numChannels, srcOffset); };
    return walkPackedChannels (frames, numChannels, bitsPerSample, lead, [&] (auto bytes, uint16_t c, uint32_t done, size_t stride) {
        // Channel c starts c samples into frame `done`. For 16-bit stereo the stride is 4, so with
        // 8 frames done channel 1 resumes at byte 8 * 4 + 2 = 34.
        uint8_t* out = dst + done * stride + static_cast<size_t> (c) * decltype (bytes)::value;
        // Offsets are added only to a real pointer, so a null channel reaches packChannel still
        // null and is packed as zeros.
        const T* in = src[c] != nullptr ? src[c] + srcOffset + done : nullptr;
        packChannel<T, bigEndian, decltype (bytes)::value> (in, out, frames - done, stride, bitsPerSample);
    });
}

// Unpacked samples go out either as words or, with toFloat, as the floats the words stand for.
template <typename T, bool toFloat>
inline void storeUnpacked (T* p, uint32_t w) noexcept
{
    // The word is read as signed: 0xC0000000 is -1073741824 and becomes -0.5. The product is a
    // double, so rounding happens once, on narrowing to float.
    if constexpr (toFloat)
        *p = static_cast<float> (static_cast<int32_t> (w) * intToFloatScale);
    else
        storeWord (p, w);
}

#if defined(__SSE2__)
template <typename T, bool toFloat>
inline void storeUnpacked4 (T* p, __m128i w) noexcept
{
    // 16-bit samples at the top of a word convert exactly, and 2^-31 is a power of two: the same floats
    // as the double product of the plain rule.
    if constexpr (toFloat)
        _mm_storeu_ps (p, _mm_mul_ps (_mm_cvtepi32_ps (w), _mm_set1_ps (static_cast<float> (intToFloatScale))));
    else
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (p), w);
}

// 16-bit mono and stereo, the shapes most files take: eight samples per load. Returns the frames done.
template <typename T, bool bigEndian, bool toFloat>
uint32_t unpack16Vector (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                         uint32_t dstOffset) noexcept
{
    // After this load each 16-bit lane holds its sample in host order. SSE2 hosts are
    // little-endian, so only big-endian input needs the swap.
    const auto load = [] (const uint8_t* p) {
        const __m128i v = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
        return bigEndian ? swapBytes16 (v) : v;
    };
    if (numChannels == 1 && dst[0] != nullptr)
    {
        T* out = dst[0] + dstOffset;
        const __m128i zero = _mm_setzero_si128();
        uint32_t i = 0;
        for (; i + 8 <= frames; i += 8)
        {
            const __m128i v = load (src + 2 * i);
            // Interleaving with zero below puts each sample in the upper half of a 32-bit lane:
            // 0x1234 becomes 0x12340000, the same word unpackChannel builds.
            storeUnpacked4<T, toFloat> (out + i, _mm_unpacklo_epi16 (zero, v));
            storeUnpacked4<T, toFloat> (out + i + 4, _mm_unpackhi_epi16 (zero, v));
        }
        return i;
    }
    if (numChannels == 2 && dst[0] != nullptr && dst[1] != nullptr)
    {
        T* l = dst[0] + dstOffset;
        T* r = dst[1] + dstOffset;
        // One 32-bit lane is one frame, left sample in its low half.
        const __m128i top = _mm_set1_epi32 (static_cast<int32_t> (0xFFFF0000u));
        uint32_t i = 0;
        for (; i + 8 <= frames; i += 8)
        {
            const __m128i a = load (src + 4 * i);
            const __m128i b = load (src + 4 * i + 16);
            // The shift lifts the left sample to the top and pushes the right one out. The right
            // sample already sits at the top, so masking off the low half is enough.
            storeUnpacked4<T, toFloat> (l + i, _mm_slli_epi32 (a, 16));
            storeUnpacked4<T, toFloat> (l + i + 4, _mm_slli_epi32 (b, 16));
            storeUnpacked4<T, toFloat> (r + i, _mm_and_si128 (a, top));
            storeUnpacked4<T, toFloat> (r + i + 4, _mm_and_si128 (b, top));
        }
        return i;
    }
    // More than two channels, or a null among one or two, count as no frames done; unpackChannel
    // then handles the channels that have a destination.
    return 0;
}
#else
// Without the vector unit every frame goes the plain way.
template <typename T, bool bigEndian, bool toFloat>
uint32_t unpack16Vector (const uint8_t*, T* const*, uint32_t, uint16_t, uint32_t) noexcept
{
    return 0;
}
#endif

template <typename T, bool bigEndian, unsigned bytes, bool toFloat>
void unpackChannel (const uint8_t* in, T* out, uint32_t frames, size_t stride) noexcept
{
    for (uint32_t i = 0; i < frames; ++i, in += stride)
    {
        // The word starts at zero and fills from the top, so narrow samples leave the low bytes
        // clear: the single byte 0x40 becomes 0x40000000, or 0.5 with toFloat.
        uint32_t w = 0;
        for (unsigned k = 0; k < bytes; ++k)
            w |= static_cast<uint32_t> (in[bigEndian ? k : bytes - 1 - k]) << (24 - 8 * k);
        storeUnpacked<T, toFloat> (out + i, w);
    }
}

template <typename T, bool bigEndian, bool toFloat = false>
uint32_t unpack (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels, uint16_t bitsPerSample,
                 uint32_t dstOffset) noexcept
{
    const auto lead = [&] { return unpack16Vector<T, bigEndian, toFloat> (src, dst, frames, numChannels, dstOffset); };
    return walkPackedChannels (frames, numChannels, bitsPerSample, lead, [&] (auto bytes, uint16_t c, uint32_t done, size_t stride) {
        // Skipping a channel doesn't shift the others, because each computes its own start in the
        // packed data from c.
        if (dst[c] == nullptr)
            return;
        const uint8_t* in = src + done * stride + static_cast<size_t> (c) * decltype (bytes)::value;
        unpackChannel<T, bigEndian, decltype (bytes)::value, toFloat> (in, dst[c] + dstOffset + done, frames - done, stride);
    });
}
} // namespace

// Zero bytes are both the integer 0 and the float 0.0f, so this function and the float version
// below can use the same memset of four bytes per sample.
uint32_t clearChannelSamples (int32_t* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + offset, 0, static_cast<size_t> (frames) * 4);
    return frames;
}

uint32_t clearChannelSamples2 (float* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
        if (channels[c] != nullptr)
            std::memset (channels[c] + offset, 0, static_cast<size_t> (frames) * 4);
    return frames;
}

uint32_t floatToIntChannels (const float* const* src, int32_t* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const float* in = src[c] + srcOffset;
        int32_t* out = dst[c] + dstOffset;
        uint32_t i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= frames; i += 4)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), floatToWords (_mm_loadu_ps (in + i)));
#endif
        // i carries on from the vector loop, so with SSE2 at most three frames are left here;
        // without it this loop does them all.
        for (; i < frames; ++i)
            out[i] = floatToWord (in[i]);
    }
    return frames;
}

uint32_t intToFloatChannels (const int32_t* const* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                             uint32_t srcOffset, uint32_t dstOffset) noexcept
{
    // 0x40000000 gives 0.5 and INT32_MIN gives -1.0. The word 2147483647 has no exact float and
    // rounds up to 1.0f, so a full-scale 1.0 survives the trip through floatToIntChannels and
    // back.
    for (uint16_t c = 0; c < numChannels; ++c)
        if (dst[c] != nullptr)
            for (uint32_t i = 0; i < frames; ++i)
                dst[c][dstOffset + i] = static_cast<float> (src[c][srcOffset + i] * intToFloatScale);
    return frames;
}

template <typename T>
uint32_t intToPackedBigEndian (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                               uint16_t bitsPerSample, uint32_t srcOffset) noexcept
{
    return pack<T, true> (src, dst, frames, numChannels, bitsPerSample, srcOffset);
}

template <typename T>
uint32_t intToPackedLittleEndian (const T* const* src, uint8_t* dst, uint32_t frames, uint16_t numChannels,
                                  uint16_t bitsPerSample, uint32_t srcOffset) noexcept
{
    return pack<T, false> (src, dst, frames, numChannels, bitsPerSample, srcOffset);
}

template <typename T>
uint32_t packedBigEndianToInt (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                               uint16_t bitsPerSample, uint32_t dstOffset) noexcept
{
    return unpack<T, true> (src, dst, frames, numChannels, bitsPerSample, dstOffset);
}

template <typename T>
uint32_t packedLittleEndianToInt (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                                  uint16_t bitsPerSample, uint32_t dstOffset) noexcept
{
    return unpack<T, false> (src, dst, frames, numChannels, bitsPerSample, dstOffset);
}

uint32_t packedBigEndianToFloat (const uint8_t* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                                 uint16_t bitsPerSample, uint32_t dstOffset) noexcept
{
    return unpack<float, true, true> (src, dst, frames, numChannels, bitsPerSample, dstOffset);
}

uint32_t packedLittleEndianToFloat (const uint8_t* src, float* const* dst, uint32_t frames, uint16_t numChannels,
                                    uint16_t bitsPerSample, uint32_t dstOffset) noexcept
{
    return unpack<float, false, true> (src, dst, frames, numChannels, bitsPerSample, dstOffset);
}

// The template bodies live in this source file, so other translation units can link only against
// the element types instantiated here. A new sample type needs its own line below.
#define KELPIE_PCM_INSTANTIATE(T)                                                                                      \
    template uint32_t intToPackedBigEndian<T> (const T* const*, uint8_t*, uint32_t, uint16_t, uint16_t,              \
                                               uint32_t) noexcept;                                                   \
    template uint32_t intToPackedLittleEndian<T> (const T* const*, uint8_t*, uint32_t, uint16_t, uint16_t,           \
                                                  uint32_t) noexcept;                                                \
    template uint32_t packedBigEndianToInt<T> (const uint8_t*, T* const*, uint32_t, uint16_t, uint16_t,              \
                                               uint32_t) noexcept;                                                   \
    template uint32_t packedLittleEndianToInt<T> (const uint8_t*, T* const*, uint32_t, uint16_t, uint16_t,           \
                                                  uint32_t) noexcept;
KELPIE_PCM_INSTANTIATE (int32_t)
KELPIE_PCM_INSTANTIATE (float)
#undef KELPIE_PCM_INSTANTIATE

template <typename T>
void flipSignBitInPlace (T* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    // Flipping is its own inverse, so the same call serves both directions. It has to act on
    // words, before any conversion to float: byte 0x80 unpacks to 0x80000000 and becomes 0, 0xFF
    // becomes 0x7F000000, and 0x00 becomes 0x80000000, the most negative word.
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        T* p = channels[c] + offset;
        for (uint32_t i = 0; i < frames; ++i)
            storeWord (p + i, loadWord (p + i) ^ 0x80000000u);
    }
}

template void flipSignBitInPlace<int32_t> (int32_t* const*, uint32_t, uint16_t, uint32_t) noexcept;
template void flipSignBitInPlace<float> (float* const*, uint32_t, uint16_t, uint32_t) noexcept;

// Unlike floatToIntWordsInPlace this rounds: an input of 1.5 * 2^-31 becomes 2 here and 1 there,
// and -1.0 becomes INT32_MIN rather than -2147483647.
void floatBitsToIntWordsInPlace (int32_t* const* channels, uint32_t frames, uint16_t numChannels,
                                 uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        int32_t* p = channels[c] + offset;
        for (uint32_t i = 0; i < frames; ++i)
        {
            float x;
            // The bits are copied out before p[i] is overwritten, and the float is rebuilt from
            // them rather than read through a cast pointer.
            const uint32_t w = loadWord (p + i);
            std::memcpy (&x, &w, 4);
            p[i] = roundedWordFromDouble (x);
        }
    }
}

template <typename T>
uint32_t packedDoubleToSamples (const uint8_t* src, T* const* dst, uint32_t frames, uint16_t numChannels,
                                bool bigEndian, uint32_t dstOffset) noexcept
{
    // A frame is numChannels doubles of 8 bytes, so in stereo channel 1 starts at byte 8 and
    // advances by 16.
    const size_t stride = static_cast<size_t> (numChannels) * 8;
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (dst[c] == nullptr)
            continue;
        const uint8_t* in = src + static_cast<size_t> (c) * 8;
        T* out = dst[c] + dstOffset;
        for (uint32_t i = 0; i < frames; ++i, in += stride)
        {
            // The 64 bits are assembled by value from the most significant byte down, which makes
            // the result independent of host byte order and of the alignment of src.
            uint64_t bits = 0;
            for (unsigned k = 0; k < 8; ++k)
                bits |= static_cast<uint64_t> (in[bigEndian ? k : 7 - k]) << (56 - 8 * k);
            double x;
            std::memcpy (&x, &bits, 8);
            // Float output is only narrowed, so values beyond +-1.0 are kept; integer output is
            // clamped and turns NaN into 0.
            if constexpr (std::is_same_v<T, float>)
                out[i] = static_cast<float> (x);
            else
                out[i] = roundedWordFromDouble (x);
        }
    }
    return frames;
}

template uint32_t packedDoubleToSamples<int32_t> (const uint8_t*, int32_t* const*, uint32_t, uint16_t, bool,
                                                  uint32_t) noexcept;
template uint32_t packedDoubleToSamples<float> (const uint8_t*, float* const*, uint32_t, uint16_t, bool,
                                                uint32_t) noexcept;

void intWordsToFloatInPlace (float* const* channels, uint32_t frames, uint16_t numChannels, uint32_t offset) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        float* p = channels[c] + offset;
        for (uint32_t i = 0; i < frames; ++i)
        {
            // The word is taken out as an integer first, since the same four bytes then receive
            // the float.
            const auto w = static_cast<int32_t> (loadWord (p + i));
            p[i] = static_cast<float> (w * intToFloatScale);
        }
    }
}

// Starts at frame 0 of each channel, having no offset parameter. Afterwards the float buffer
// carries integer words, so its elements mean nothing as floats until intWordsToFloatInPlace
// converts them back.
void floatToIntWordsInPlace (float* const* channels, uint32_t frames, uint16_t numChannels) noexcept
{
    for (uint16_t c = 0; c < numChannels; ++c)
    {
        if (channels[c] == nullptr)
            continue;
        float* p = channels[c];
        uint32_t i = 0;
#if defined(__SSE2__)
        // Each group of four is loaded before it is stored to the same address, so no input is
        // lost.
        for (; i + 4 <= frames; i += 4)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (p + i), floatToWords (_mm_loadu_ps (p + i)));
#endif
        for (; i < frames; ++i)
            storeWord (p + i, static_cast<uint32_t> (floatToWord (p[i])));
    }
}
} // namespace kelpie
