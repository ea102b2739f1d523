#pragma once

#include "externals/Kelpie/library/CAudioMetaData.h"
#include "externals/Kelpie/library/CMarker.h"

#include <cstdint>

// A sink of audio frames; every file writer implements it. Buffers are planar, as for
// CAudioPlayerInput. writeFloat on an integer file converts the caller's floats to integer words in
// place before writing them.
class CAudioRecorderOutput
{
public:
    CAudioRecorderOutput() = default;
    virtual ~CAudioRecorderOutput() = default;

    CAudioRecorderOutput (const CAudioRecorderOutput&) = delete;
    CAudioRecorderOutput& operator= (const CAudioRecorderOutput&) = delete;

    // Abandons the recording: closes and deletes the file.
    virtual void discard() = 0;
    virtual uint32_t getSampleRate() const = 0;
    virtual uint16_t getNumChannels() const = 0;
    virtual uint16_t getBitsPerSample() const = 0;
    virtual uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) { return 0; }
    virtual uint32_t writeInt (int32_t* const* channels, uint32_t frames) { return 0; }
    virtual uint32_t writeFloat (float* const* channels, uint32_t frames) { return 0; }
    virtual CMarker& getMarker() { return marker; }
    virtual CAudioMetaData& getMetaData() { return metaData; }

protected:
    CMarker marker;
    CAudioMetaData metaData;
};
