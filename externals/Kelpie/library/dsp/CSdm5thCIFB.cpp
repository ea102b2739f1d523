/*
 * Fifth-order sigma-delta modulator that turns float samples into packed one-bit output, working
 * on four lanes at once with SSE2. Five integrators, the last output and the samples of an
 * unfinished byte persist between calls; process loads them into registers, runs whole bytes and
 * stores them back. Until the first block with signal it writes a silence pattern and leaves the
 * integrators alone. Peaks gathered on the way are read and cleared by the level and overload
 * queries.
 */
#include "externals/Kelpie/library/dsp/CSdm5thCIFB.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"
#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// A linear congruential generator whose modulus is the natural 2^32 wrap of uint32_t. The fixed
// seed makes the dither repeat exactly after a reset.
constexpr uint32_t generatorMultiplier = 196314165u;
constexpr uint32_t generatorIncrement = 907633515u;
constexpr int32_t generatorSeed = 22222;
// A factor of two in amplitude, so that half modulation reads as about full scale.
constexpr float levelOffsetDb = 6.0205998f;

float floatFromBits (uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}
} // namespace

// Every per-channel quantity is one four-lane vector, so a bit time is a handful of vector
// operations with no shuffles.
struct alignas (16) CSdm5thCIFB::State
{
    // Integrators by stage, then lane. Stage 0 takes the input and stage 4 is nearest the
    // quantizer.
    float x[5][4];
    // Last output as +1 or -1; 0 after a reset.
    float v[4];
    // Largest magnitude of each integrator since its channel was last asked about overload.
    float peaks[5][4];
    // Input samples of the byte being assembled, in time order; `pending` of them are filled.
    float fifo[8][4];
    int pending;
    uint32_t generator;
    float ditherScale;
};

float CSdm5thCIFB::quietDitherScale() noexcept
{
    return floatFromBits (0x2E99999Au); // 1.2 x 2^-34
}

float CSdm5thCIFB::mediumDitherScale() noexcept
{
    return floatFromBits (0x2E800000u); // 2^-34
}

CSdm5thCIFB::CSdm5thCIFB (int channels)
{
    lanes = std::clamp (channels, 0, maxLanes);
    // aligned_alloc wants a size that is a multiple of the alignment, which alignas (16) on State
    // ensures.
    void* p = std::aligned_alloc (16, sizeof (State));
    if (p == nullptr)
        throw std::bad_alloc();
    state = static_cast<State*> (p);
    // Needs the allocated state, as it writes the current dither scale there.
    setDither (true);
    resetModulator();
}

CSdm5thCIFB::~CSdm5thCIFB()
{
    std::free (state);
}

void CSdm5thCIFB::reset()
{
    resetModulator();
}

int CSdm5thCIFB::resetModulator()
{
    std::memset (state, 0, sizeof (State));
    // The seed goes in after the memset, which would otherwise wipe it.
    state->generator = static_cast<uint32_t> (generatorSeed);
    std::fill (std::begin (inputPeaks), std::end (inputPeaks), 0.0f);
    started = false;
    setDither (ditherOn);
    return 0;
}

float CSdm5thCIFB::getIntegratorValue (int stage, int channel) const noexcept
{
    if (stage < 0 || stage >= 5 || channel < 0 || channel >= lanes)
        return 0.0f;
    return state->x[stage][channel];
}

float CSdm5thCIFB::getInputLevelDb (int channel) noexcept
{
    if (channel < 0 || channel >= lanes)
        return kelpie::gainToDecibelsHalfSteps (0.0f) + levelOffsetDb;
    const float db = kelpie::gainToDecibelsHalfSteps (inputPeaks[channel]) + levelOffsetDb;
    // Reading clears the peak, so each answer covers the time since the previous one and two
    // readers would split the peaks between them.
    inputPeaks[channel] = 0.0f;
    return db;
}

bool CSdm5thCIFB::setDither (bool on) noexcept
{
    ditherOn = on;
    // The generator spans about -2^31 to 2^31, so the quiet scale gives dither within 0.15 either
    // way and the medium one within 0.125. Loud blocks get none.
    ditherQuiet = on ? quietDitherScale() : 0.0f;
    ditherMedium = on ? mediumDitherScale() : 0.0f;
    ditherLoud = 0.0f;
    state->ditherScale = 0.0f;
    return on;
}

float CSdm5thCIFB::getCurrentDitherScale() const noexcept
{
    return state->ditherScale;
}

int CSdm5thCIFB::getPendingSamples() const noexcept
{
    return state->pending;
}

bool CSdm5thCIFB::isChannelOverloaded (int channel) noexcept
{
    if (channel < 0 || channel >= lanes)
        return false;
    // These equal the clamp limits in process, so reaching one means that the stage hit its limit.
    // Change both together.
    static constexpr float bounds[5] = {16.0f, 8.0f, 4.0f, 4.0f, 4.0f};
    bool over = false;
    for (int s = 0; s < 5; ++s)
    {
        over = over || state->peaks[s][channel] >= bounds[s];
        // Spare lanes carry the same channel and are cleared with it.
        for (int l = channel; l < maxLanes; l += lanes)
            state->peaks[s][l] = 0.0f;
    }
    return over;
}

// Stops at the first overloaded channel; the peaks of the channels after it stay for the next
// query.
bool CSdm5thCIFB::isOverloaded() noexcept
{
    for (int c = 0; c < lanes; ++c)
        if (isChannelOverloaded (c))
            return true;
    return false;
}

int CSdm5thCIFB::process (const float* const* input, unsigned char* const* output, int frames)
{
    if (frames <= 0 || lanes == 0)
        return 0;
    const auto count = static_cast<uint32_t> (frames);
    const auto numLanes = static_cast<uint16_t> (lanes);

    if (! started)
    {
        if (kelpie::isSilent (input, count, numLanes))
        {
            const uint32_t bytes = count / 8;
            kelpie::fillDsdSilence (output, bytes, uint32_t {numLanes}, uint32_t {0}, false);
            return static_cast<int> (8 * bytes);
        }
        // Stays set until a reset. Later silence goes through the loop, because the integrators
        // still hold signal that has to play out.
        started = true;
    }

    float blockPeak = 0.0f;
    for (int l = 0; l < lanes; ++l)
    {
        const float p = kelpie::peakAbsOfChannels (&input[l], count, 1);
        inputPeaks[l] = std::max (inputPeaks[l], p);
        blockPeak = std::max (blockPeak, p);
    }
    State& s = *state;
    // The loudest channel decides for all lanes and the whole block: a peak of 0.02 picks the
    // medium scale, 0.036 or more the loud one.
    s.ditherScale = blockPeak < 0.0078f ? ditherQuiet : (blockPeak < 0.036f ? ditherMedium : ditherLoud);

    kelpie::CFloatModeGuard guard;
    const float* in[maxLanes];
    unsigned char* out[maxLanes];
    for (int l = 0; l < maxLanes; ++l)
    {
        // Spare lanes repeat the real channels: mono fills all four, stereo gives 0, 1, 0, 1.
        // Repeated lanes compute the same bits, so writing them to the same buffer again does no
        // harm.
        in[l] = input[l % lanes];
        out[l] = output[l % lanes];
    }

    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    const __m128 c4 = _mm_set1_ps (0.5f), c3 = _mm_set1_ps (0.25f), c2 = _mm_set1_ps (0.125f),
                 c1 = _mm_set1_ps (0.0625f);
    // Feeds x4 back into stage 3 and x2 into stage 1 at -1/256, which forms two resonators.
    const __m128 g = _mm_set1_ps (-0.00390625f);
    const __m128 hi0 = _mm_set1_ps (16.0f), lo0 = _mm_set1_ps (-16.0f);
    const __m128 hi1 = _mm_set1_ps (8.0f), lo1 = _mm_set1_ps (-8.0f);
    const __m128 hi = _mm_set1_ps (4.0f), lo = _mm_set1_ps (-4.0f);
    // The limits stop the integrators from running away on overload. The operand order matters:
    // _mm_max_ps returns its second operand when one is NaN, so a NaN becomes the low limit
    // instead of staying in the loop.
    auto clamp = [] (__m128 x, __m128 low, __m128 high) { return _mm_min_ps (_mm_max_ps (x, low), high); };

    __m128 x0 = _mm_load_ps (s.x[0]), x1 = _mm_load_ps (s.x[1]), x2 = _mm_load_ps (s.x[2]),
           x3 = _mm_load_ps (s.x[3]), x4 = _mm_load_ps (s.x[4]), v = _mm_load_ps (s.v);
    __m128 p0 = _mm_load_ps (s.peaks[0]), p1 = _mm_load_ps (s.peaks[1]), p2 = _mm_load_ps (s.peaks[2]),
           p3 = _mm_load_ps (s.peaks[3]), p4 = _mm_load_ps (s.peaks[4]);
    uint32_t r = s.generator;
    const float scale = s.ditherScale;

    // With 5 samples waiting and 20 new ones, 25 make 3 bytes and 1 is left over.
    const uint32_t total = static_cast<uint32_t> (s.pending) + count;
    const uint32_t bytes = total / 8;
    uint32_t consumed = 0;
    for (uint32_t b = 0; b < bytes; ++b)
    {
        // Only the first byte can start part-filled; pending is then 0 and later bytes take eight
        // new samples.
        for (int t = s.pending; t < 8; ++t, ++consumed)
            _mm_store_ps (s.fifo[t], _mm_set_ps (in[3][consumed], in[2][consumed], in[1][consumed], in[0][consumed]));
        s.pending = 0;
        unsigned acc[maxLanes] = {};
        for (int t = 0; t < 8; ++t)
        {
            r = r * generatorMultiplier + generatorIncrement;
            const __m128 d = _mm_set1_ps (static_cast<float> (static_cast<int32_t> (r)) * scale);
            const __m128 x3c4 = _mm_mul_ps (x3, c4);
            // This is the value the last integrator is about to take, before clamping, plus
            // dither. Its sign is the new bit, which is why n4 below subtracts the old v while the
            // other stages subtract vNew.
            const __m128 u = _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_sub_ps (zero, v), x4), x3c4), d);
            const int negative = _mm_movemask_ps (u);
            // Copies the sign of u onto 1.0. The movemask above reads the same sign bits, so the
            // packed bit and the fed-back value agree even for -0.0.
            const __m128 vNew = _mm_or_ps (one, _mm_and_ps (u, signBit));
            const __m128 n4 = clamp (_mm_sub_ps (_mm_add_ps (x3c4, x4), v), lo, hi);
            const __m128 n3 = clamp (_mm_sub_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (g, x4), _mm_mul_ps (c3, x2)), x3), vNew), lo, hi);
            const __m128 n2 = clamp (_mm_sub_ps (_mm_add_ps (_mm_mul_ps (c2, x1), x2), vNew), lo, hi);
            const __m128 n1 = clamp (_mm_sub_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (c1, x0), _mm_mul_ps (g, x2)), x1), vNew), lo1, hi1);
            const __m128 n0 = clamp (_mm_sub_ps (_mm_add_ps (_mm_load_ps (s.fifo[t]), x0), vNew), lo0, hi0);
            p4 = _mm_max_ps (p4, _mm_and_ps (n4, magnitude));
            p3 = _mm_max_ps (p3, _mm_and_ps (n3, magnitude));
            p2 = _mm_max_ps (p2, _mm_and_ps (n2, magnitude));
            p1 = _mm_max_ps (p1, _mm_and_ps (n1, magnitude));
            p0 = _mm_max_ps (p0, _mm_and_ps (n0, magnitude));
            // The new values replace the old together, since each stage must see its neighbours as
            // they were before this bit.
            x0 = n0, x1 = n1, x2 = n2, x3 = n3, x4 = n4, v = vNew;
            const int ones = ~negative & 0xF;
            // Bits shift in from the right, so the earliest sample of the byte ends in the top
            // bit.
            for (int l = 0; l < maxLanes; ++l)
                acc[l] = (acc[l] << 1) | ((ones >> l) & 1);
        }
        for (int l = 0; l < maxLanes; ++l)
            if (out[l] != nullptr)
                out[l][b] = static_cast<unsigned char> (acc[l]);
    }
    // The rest waits for its byte.
    for (; consumed < count; ++consumed)
        _mm_store_ps (s.fifo[s.pending++], _mm_set_ps (in[3][consumed], in[2][consumed], in[1][consumed], in[0][consumed]));

    _mm_store_ps (s.x[0], x0), _mm_store_ps (s.x[1], x1), _mm_store_ps (s.x[2], x2), _mm_store_ps (s.x[3], x3),
        _mm_store_ps (s.x[4], x4), _mm_store_ps (s.v, v);
    _mm_store_ps (s.peaks[0], p0), _mm_store_ps (s.peaks[1], p1), _mm_store_ps (s.peaks[2], p2),
        _mm_store_ps (s.peaks[3], p3), _mm_store_ps (s.peaks[4], p4);
    s.generator = r;
    return static_cast<int> (8 * bytes);
}
