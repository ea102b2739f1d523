#pragma once

#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/transport/RingIndices.h"

// Lock-free ring between one producer thread and one consumer thread, kept in the channel arrays of
// a block (floats of CSimpleBufferPcm, DSD bytes of CSimpleBufferDsd). The size must be a power of
// two; a ring of N holds at most N - 2 frames.
template <typename Block, typename Sample>
class CRingBuffer : public Block
{
public:
    CRingBuffer (unsigned size, unsigned channels);

    void clear() override;
    uint32_t write (const Sample* const* channels, uint32_t count) noexcept;
    // Short of data, the rest of each output channel is the block's silence. Null outputs are
    // consumed unseen.
    uint32_t read (Sample* const* channels, uint32_t count) noexcept;
    uint32_t getReadable() const noexcept { return indices.readable(); }
    uint32_t getFree() const noexcept { return indices.freeSpace(); }
    bool canRead (uint32_t n) const noexcept { return n < getReadable(); }
    bool canWrite (uint32_t n) const noexcept { return n < getFree(); }
    double getFillPercent() const noexcept;
    void flush() noexcept { indices.flush(); }

private:
    RingIndices indices;
};

extern template class CRingBuffer<CSimpleBufferPcm, float>;
extern template class CRingBuffer<CSimpleBufferDsd, uint8_t>;
