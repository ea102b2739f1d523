#pragma once

#include "externals/Kelpie/library/transport/CSimpleBufferPcm.h"
#include "externals/Kelpie/library/transport/RingIndices.h"

// Lock-free ring of float frames between one producer thread and one consumer thread. The size must
// be a power of two; a ring of N holds at most N - 2 frames.
class CRingBufferPcm : public CSimpleBufferPcm
{
public:
    CRingBufferPcm (unsigned size, unsigned channels);

    void clear() override;
    uint32_t write (const float* const* channels, uint32_t count) noexcept;
    // Short of data, the rest of each output channel is zeroed. Null outputs are consumed unseen.
    uint32_t read (float* const* channels, uint32_t count) noexcept;
    uint32_t getReadable() const noexcept { return indices.readable(); }
    uint32_t getFree() const noexcept { return indices.freeSpace(); }
    bool canRead (uint32_t n) const noexcept { return n < getReadable(); }
    bool canWrite (uint32_t n) const noexcept { return n < getFree(); }
    double getFillPercent() const noexcept;
    void flush() noexcept { indices.flush(); }

private:
    RingIndices indices;
};
