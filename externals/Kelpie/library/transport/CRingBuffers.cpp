#include "externals/Kelpie/library/transport/CRingBufferDsd.h"
#include "externals/Kelpie/library/transport/CRingBufferPcm.h"

#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>

namespace
{
double fillPercent (uint32_t readable, uint32_t size) noexcept
{
    return size == 0 ? 0.0 : std::clamp (static_cast<double> (readable) / size * 100.0, 0.0, 100.0);
}
} // namespace

CRingBufferPcm::CRingBufferPcm (unsigned sizeArg, unsigned channelsArg)
    : CSimpleBufferPcm (sizeArg, channelsArg), indices (sizeArg)
{
    indices.clear();
}

void CRingBufferPcm::clear()
{
    CSimpleBufferPcm::clear();
    indices.clear();
}

uint32_t CRingBufferPcm::write (const float* const* src, uint32_t count) noexcept
{
    return indices.write (channels, src, channelCount, count);
}

uint32_t CRingBufferPcm::read (float* const* dst, uint32_t count) noexcept
{
    const uint32_t taken = indices.read (channels, dst, channelCount, count);
    if (taken < count)
        kelpie::clearChannelSamples2 (dst, count - taken, channelCount, taken);
    return taken;
}

double CRingBufferPcm::getFillPercent() const noexcept
{
    return fillPercent (getReadable(), size);
}

CRingBufferDsd::CRingBufferDsd (unsigned sizeArg, unsigned channelsArg)
    : CSimpleBufferDsd (sizeArg, channelsArg), indices (sizeArg)
{
    indices.clear();
}

void CRingBufferDsd::clear()
{
    CSimpleBufferDsd::clear();
    indices.clear();
}

uint32_t CRingBufferDsd::write (const uint8_t* const* src, uint32_t count) noexcept
{
    return indices.write (channels, src, channelCount, count);
}

uint32_t CRingBufferDsd::read (uint8_t* const* dst, uint32_t count) noexcept
{
    const uint32_t taken = indices.read (channels, dst, channelCount, count);
    if (taken < count)
        kelpie::fillDsdSilence (dst, static_cast<int> (count - taken), channelCount, static_cast<int> (taken), false);
    return taken;
}

double CRingBufferDsd::getFillPercent() const noexcept
{
    return fillPercent (getReadable(), size);
}
