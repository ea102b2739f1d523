#pragma once

#include "externals/Kelpie/library/transport/CSimpleBufferDsd.h"
#include "externals/Kelpie/library/transport/RingIndices.h"

// The DSD form of CRingBufferPcm, counted in bytes; short reads fill with the idle byte 0x96.
class CRingBufferDsd : public CSimpleBufferDsd
{
public:
    CRingBufferDsd (unsigned size, unsigned channels);

    void clear() override;
    uint32_t write (const uint8_t* const* channels, uint32_t count) noexcept;
    uint32_t read (uint8_t* const* channels, uint32_t count) noexcept;
    uint32_t getReadable() const noexcept { return indices.readable(); }
    uint32_t getFree() const noexcept { return indices.freeSpace(); }
    bool canRead (uint32_t n) const noexcept { return n < getReadable(); }
    bool canWrite (uint32_t n) const noexcept { return n < getFree(); }
    double getFillPercent() const noexcept;
    void flush() noexcept { indices.flush(); }

private:
    RingIndices indices;
};
