/*
 * Allocates and frees the coefficient table and the channel histories of a ring-based FIR filter
 * and sets up its designer. No coefficients are computed here.
 */
#include "externals/Kelpie/library/dsp/CRingFirFilter.h"

#include "externals/Kelpie/library/util/AlignedMemory.h"

#include <algorithm>

CRingFirFilter::CRingFirFilter (int channels, size_t coefficientFloats, size_t ringFloats, double attenuationDb, uint32_t initialTaps)
    : taps (initialTaps)
{
    // A negative count becomes 0 channels and anything above 8 becomes 8.
    channelCount = static_cast<unsigned> (std::clamp (channels, 0, static_cast<int> (maxChannels)));
    coefficients = kelpie::allocAligned16<float> (coefficientFloats);
    try
    {
        for (unsigned c = 0; c < channelCount; ++c)
            rings[c] = kelpie::allocAligned16<float> (ringFloats);
        designer = std::make_unique<CFirLpfCoeffs>();
    }
    catch (...)
    {
        // No destructor runs for an object whose constructor throws, so what was taken has to be
        // given back here before rethrowing.
        for (auto* r : rings)
            kelpie::freeAligned (r);
        kelpie::freeAligned (coefficients);
        throw;
    }
    designer->setAttenuation (attenuationDb);
    designer->setBesselTerms (15);
}

CRingFirFilter::~CRingFirFilter()
{
    for (auto* r : rings)
        kelpie::freeAligned (r);
    kelpie::freeAligned (coefficients);
}
