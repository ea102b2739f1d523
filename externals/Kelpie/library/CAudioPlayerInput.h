#pragma once

#include "externals/Kelpie/library/CAudioMetaData.h"
#include "externals/Kelpie/library/CMarker.h"

#include <cstdint>

// A positioned source of audio frames; every file reader implements it. Buffers are planar (one
// pointer per channel, a null pointer skips that channel). PCM words carry the sample in their top
// bits; floats are that word times 2^-31. Reads fill the whole requested block: frames beyond the end
// are silence, and the answer counts only the real frames.
class CAudioPlayerInput
{
public:
    CAudioPlayerInput() = default;
    virtual ~CAudioPlayerInput() = default;

    CAudioPlayerInput (const CAudioPlayerInput&) = delete;
    CAudioPlayerInput& operator= (const CAudioPlayerInput&) = delete;

    virtual bool isOpen() const = 0;
    virtual uint32_t getSampleRate() const = 0;
    virtual uint16_t getBitsPerSample() const = 0;
    virtual uint16_t getNumChannels() const = 0;
    virtual uint32_t getBitRate() const;
    virtual int isCompressed() const { return 0; }
    virtual int isVariableBitRate() const { return 0; }
    virtual int64_t getLengthFrames() const = 0;
    virtual int64_t getRemainingFrames() const;
    virtual int64_t getPositionFrames() const = 0;
    // Clamped to 0 and to the length; answers the resulting position.
    virtual int64_t setPositionFrames (int64_t frame) = 0;
    virtual double getLengthSeconds() const;
    virtual void getLengthHms (int& hours, int& minutes, float& seconds) const;
    virtual double getPositionPercent() const;
    virtual double getPositionSeconds() const;
    virtual void getPositionHms (int& hours, int& minutes, float& seconds) const;
    virtual double setPositionPercent (double percent);
    virtual double setPositionSeconds (double seconds);
    // DSD: bytes of eight one-bit samples; bitOffset is a multiple of 8. The default delivers idle bytes.
    virtual uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset);
    virtual uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset);
    virtual uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset);
    virtual CMarker& getMarker() { return marker; }
    virtual CAudioMetaData& getMetaData() { return metaData; }

protected:
    CMarker marker;
    CAudioMetaData metaData;
};
