#pragma once

#include "externals/Kelpie/library/CDsdFileReadBase.h"

// Base of the DSD readers whose sound is one byte per channel in turn (DSDIFF, WSD): the buffered
// reading of the byte range [rangeStart, rangeEnd) the reader set at open or setRange, split into
// channels, with idle bytes for what a file cut short does not hold.
class CInterleavedDsdFileRead : public CDsdFileReadBase
{
public:
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

protected:
    // Forgets what was read ahead; the next read starts at the file position.
    void emptyBuffer() noexcept { fill = cursor = 0; }

    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;

private:
    static constexpr uint32_t bufferBytes = 512;

    uint8_t buffer[bufferBytes] = {};
    uint32_t fill = 0;
    uint32_t cursor = 0;
};
