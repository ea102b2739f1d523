#include "externals/Kelpie/library/dsp/CDecimationFilter.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"
#include "externals/Kelpie/library/util/CFloatModeGuard.h"

#include <algorithm>
#include <cstring>

CDecimationFilter::CDecimationFilter (int channels)
{
    channelCount = static_cast<unsigned> (std::clamp (channels, 0, static_cast<int> (maxChannels)));
    coefficients = kelpie::allocAligned16<float> (256);
    try
    {
        for (unsigned c = 0; c < channelCount; ++c)
            rings[c] = kelpie::allocAligned16<float> (ringSize + 4);
        designer = std::make_unique<CFirLpfCoeffs>();
    }
    catch (...)
    {
        for (auto* r : rings)
            kelpie::freeAligned (r);
        kelpie::freeAligned (coefficients);
        throw;
    }
    designer->setAttenuation (100.0);
    designer->setBesselTerms (15);
    reset();
}

CDecimationFilter::~CDecimationFilter()
{
    for (auto* r : rings)
        kelpie::freeAligned (r);
    kelpie::freeAligned (coefficients);
}

void CDecimationFilter::reset()
{
    for (unsigned c = 0; c < channelCount; ++c)
        std::memset (rings[c], 0, (ringSize + 4) * sizeof (float));
    writePosition = 0;
    readPosition = 0;
}

void CDecimationFilter::setDecimation (int tapsArg, unsigned inputRate, unsigned cutoffHz, unsigned factorArg, double gainDb)
{
    unsigned T = static_cast<unsigned> (std::clamp (tapsArg, 1, 255));
    factor = factorArg;
    T = (T & ~7u) + 1;
    taps = T;
    setFilter (static_cast<int> (T), static_cast<int> (inputRate), static_cast<int> (cutoffHz), gainDb);
    std::memset (coefficients, 0, 256 * sizeof (float));
    for (unsigned i = 0; i < T; ++i)
        coefficients[i] = static_cast<float> (designer->getCoefficient (static_cast<int> (i)));
    reset();
}

void CDecimationFilter::prime (float** input, unsigned frames)
{
    reset();
    for (unsigned c = 0; c < channelCount; ++c)
        if (input[c] != nullptr)
            for (unsigned j = 0; j < frames; ++j)
                rings[c][j & ringMask] = input[c][j];
    writePosition = frames & ringMask;
    readPosition = writePosition;
}

unsigned CDecimationFilter::process (float** input, float** output, unsigned frames)
{
    // Without a factor the read position would never advance.
    if (factor == 0 || frames == 0)
        return 0;
    kelpie::CFloatModeGuard guard;
    const unsigned half = (taps - 1) / 2;
    uint32_t finalW = writePosition, finalN = readPosition;
    unsigned count = 0;
    for (unsigned c = 0; c < channelCount; ++c)
    {
        float* ring = rings[c];
        const float* x = input[c];
        float* y = output[c];
        uint32_t w = writePosition & ringMask;
        uint32_t n = readPosition & ringMask;
        uint32_t u = (n - w) & ringMask;
        uint32_t pushed = 0;
        count = 0;
        auto pushUpTo = [&] (uint32_t last) {
            for (; pushed < last; ++pushed)
            {
                ring[w] = x != nullptr ? x[pushed] : 0.0f;
                w = (w + 1) & ringMask;
            }
        };
        while (u < frames)
        {
            if (u >= pushed)
                pushUpTo (u + 1);
            float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
            for (unsigned l = 0; l < half; l += 4)
            {
                a0 += coefficients[l] * (ring[(n - l) & ringMask] + ring[(n - taps + 1 + l) & ringMask]);
                a1 += coefficients[l + 1] * (ring[(n - l - 1) & ringMask] + ring[(n - taps + 2 + l) & ringMask]);
                a2 += coefficients[l + 2] * (ring[(n - l - 2) & ringMask] + ring[(n - taps + 3 + l) & ringMask]);
                a3 += coefficients[l + 3] * (ring[(n - l - 3) & ringMask] + ring[(n - taps + 4 + l) & ringMask]);
            }
            const float v = ((a0 + a1) + (a2 + a3)) + coefficients[half] * ring[(n - half) & ringMask];
            if (y != nullptr)
                y[count] = v;
            ++count;
            n = (n + factor) & ringMask;
            u += factor;
        }
        pushUpTo (frames);
        finalW = w;
        finalN = n;
    }
    writePosition = finalW;
    readPosition = finalN;
    return count;
}
