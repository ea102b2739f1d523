#include "externals/Kelpie/library/dsp/CFscBase.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#include <algorithm>
#include <cstring>

CFscBase::CFscBase (int channels)
{
    channelCount = static_cast<unsigned> (std::clamp (channels, 0, static_cast<int> (maxChannels)));
    designer = std::make_unique<COversamplingFilterCoeffs>();
    for (unsigned c = 0; c < channelCount; ++c)
        rings[c] = kelpie::allocAligned16<float> (ringSize + 4);
    designer->setAttenuation (100.0);
    designer->setBesselTerms (15);
}

CFscBase::~CFscBase()
{
    freePhases();
    for (auto* r : rings)
        kelpie::freeAligned (r);
}

COversamplingFilterCoeffs& CFscBase::oversamplingDesigner() noexcept
{
    return static_cast<COversamplingFilterCoeffs&> (*designer);
}

void CFscBase::freePhases() noexcept
{
    for (auto*& p : phases)
    {
        kelpie::freeAligned (p);
        p = nullptr;
    }
}

void CFscBase::reset()
{
    for (unsigned c = 0; c < channelCount; ++c)
        std::memset (rings[c], 0, (ringSize + 4) * sizeof (float));
    writePosition = 0;
    carriedPhase = 0;
}

void CFscBase::design (int taps, int inputRate, int cutoffHz, int phaseArg, int stepArg, double gainDb)
{
    freePhases();
    const unsigned L = static_cast<unsigned> (std::clamp (phaseArg, 1, static_cast<int> (maxPhases)));
    const unsigned T = static_cast<unsigned> (std::max (taps, 1));
    phaseCount = L;
    step = static_cast<uint32_t> (std::max (stepArg, 1));
    unitsPerInput = L;

    auto& d = oversamplingDesigner();
    d.setSampleRate (inputRate);
    d.setFactor (static_cast<int> (L));
    d.setLength (static_cast<int> (T));
    d.setCutoff (cutoffHz);
    d.setGainDb (gainDb);

    perPhase = ((T + L - 1) / L + 3) & ~3u;
    for (unsigned k = 0; k <= L; ++k)
    {
        phases[k] = kelpie::allocAligned16<float> (perPhase);
        for (unsigned j = 0, n = k; n < T; ++j, n += L)
            phases[k][j] = static_cast<float> (d.getCoefficient (static_cast<int> (n)));
    }
    reset();
}

unsigned CFscBase::runBank (float** input, float** output, unsigned frames)
{
    if (phases[0] == nullptr || frames == 0)
        return 0;
    // Largest block whose last position plus one step still fits in 32 bits.
    const uint64_t limit = (0xFFFFFFFFull - step) / unitsPerInput;
    const unsigned maxFrames = static_cast<unsigned> (std::max<uint64_t> (1, std::min<uint64_t> (limit, 0xFFFFFFFFull)));
    float* in[maxChannels] = {};
    float* out[maxChannels] = {};
    unsigned done = 0, produced = 0;
    while (done < frames)
    {
        const unsigned n = std::min (frames - done, maxFrames);
        for (unsigned c = 0; c < channelCount; ++c)
        {
            in[c] = input != nullptr && input[c] != nullptr ? input[c] + done : nullptr;
            out[c] = output != nullptr && output[c] != nullptr ? output[c] + produced : nullptr;
        }
        produced += runChunk (in, out, n);
        done += n;
    }
    return produced;
}

unsigned CFscBase::runChunk (float* const* input, float* const* output, unsigned frames)
{
    kelpie::CFloatModeGuard guard;
    const uint32_t U = unitsPerInput;
    const uint32_t S = step;
    const uint32_t end = U * frames;
    const bool interpolate = fractionMask != 0xFFFFFFFFu;
    const uint32_t P = perPhase;
    uint32_t finalW = writePosition, finalPhase = carriedPhase;
    unsigned count = 0;

    for (unsigned c = 0; c < channelCount; ++c)
    {
        float* ring = rings[c];
        const float* x = input[c];
        float* y = output[c];
        uint32_t w = writePosition;
        uint32_t phase = carriedPhase;
        uint32_t b = 0;
        unsigned in = 0;
        count = 0;
        auto push = [&] {
            w = (w + 1) & ringMask;
            ring[w] = x != nullptr ? x[in] : 0.0f;
            ++in;
            b += U;
        };
        auto dot = [&] (const float* h) {
            float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
            for (uint32_t j = 0; j < P; j += 4)
            {
                a0 += ring[(w - j) & ringMask] * h[j];
                a1 += ring[(w - j - 1) & ringMask] * h[j + 1];
                a2 += ring[(w - j - 2) & ringMask] * h[j + 2];
                a3 += ring[(w - j - 3) & ringMask] * h[j + 3];
            }
            return (a0 + a1) + (a2 + a3);
        };
        while (phase < end)
        {
            while (phase >= b)
                push();
            const uint32_t offset = phase - (b - U);
            float v;
            if (interpolate)
            {
                const uint32_t k = offset >> phaseShift;
                const float f = static_cast<float> (offset & fractionMask) * fractionScale;
                const float A = dot (phases[k]);
                const float B = dot (phases[k + 1]);
                v = A + f * (B - A);
            }
            else
            {
                v = dot (phases[offset]);
            }
            if (y != nullptr)
                y[count] = v;
            ++count;
            phase += S;
        }
        while (b < end)
            push();
        finalW = w;
        finalPhase = phase - b;
    }
    writePosition = finalW;
    carriedPhase = finalPhase;
    return count;
}
