/*
 * Joins the channel arrays of a block with ring indices that do the copying and the position
 * keeping. The template bodies live here, and the two instantiations at the end supply the code
 * that the header declares extern.
 */
#include "externals/Kelpie/library/transport/CRingBuffer.h"

#include "externals/Kelpie/library/util/CPcmKernels.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <type_traits>

template <typename Block, typename Sample>
CRingBuffer<Block, Sample>::CRingBuffer (unsigned sizeArg, unsigned channelsArg) : Block (sizeArg, channelsArg), indices (sizeArg)
{
    indices.clear();
}

// Rewrites the storage as well as the indices without a lock, so neither thread may be reading or
// writing meanwhile; flush leaves the samples alone.
template <typename Block, typename Sample>
void CRingBuffer<Block, Sample>::clear()
{
    Block::clear();
    indices.clear();
}

template <typename Block, typename Sample>
uint32_t CRingBuffer<Block, Sample>::write (const Sample* const* src, uint32_t count) noexcept
{
    return indices.write (this->channels, src, this->channelCount, count);
}

template <typename Block, typename Sample>
uint32_t CRingBuffer<Block, Sample>::read (Sample* const* dst, uint32_t count) noexcept
{
    const uint32_t taken = indices.read (this->channels, dst, this->channelCount, count);
    // If 300 of 512 are available, the remaining 212 are filled from offset 300 on.
    if (taken < count)
    {
        if constexpr (std::is_same_v<Sample, uint8_t>)
            kelpie::fillDsdSilence (dst, static_cast<int> (count - taken), this->channelCount, static_cast<int> (taken), false);
        else
            kelpie::clearChannelSamples2 (dst, count - taken, this->channelCount, taken);
    }
    return taken;
}

template <typename Block, typename Sample>
double CRingBuffer<Block, Sample>::getFillPercent() const noexcept
{
    const uint32_t size = this->size;
    // A full ring stays just below 100: with size 1024 it holds 1022, or 99.8 percent.
    return size == 0 ? 0.0 : std::clamp (static_cast<double> (getReadable()) / size * 100.0, 0.0, 100.0);
}

template class CRingBuffer<CSimpleBufferPcm, float>;
template class CRingBuffer<CSimpleBufferDsd, uint8_t>;
