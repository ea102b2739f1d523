#pragma once

#include "externals/Kelpie/library/CAudioFileReadBase.h"

// Base of PCM file readers: they supply readInt and readFloat; readDsd keeps the idle default. The
// samples of the selected range are unpacked by the format where the file's read-ahead shows them; a
// frame split across the read-ahead's edge comes through a small buffer refilled with whole frames.
class CPcmFileReadBase : public CAudioFileReadBase
{
public:
    ~CPcmFileReadBase() override = default;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override = 0;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override = 0;

    int64_t getRangeStartFrames() const override;
    int setRange (int64_t startFrame, int64_t endFrame) override;
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;

protected:
    static constexpr uint32_t maxBufferBytes = 1032;

    // bufferSize (at most maxBufferBytes) is the most asked of the file in one read.
    explicit CPcmFileReadBase (uint32_t bufferSize) noexcept;

    // Bytes of one frame of all channels; 0 while the format has none.
    virtual uint32_t getFrameBytes() const = 0;
    // Unpacks whole frames of the file's byte layout into 32-bit top-aligned words.
    virtual void convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset) = 0;
    virtual void convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset) = 0;

    // A new range is set; the position goes to its start right after.
    virtual void rangeChanged() {}

    // Fills frames words per channel from the position on, silence past the end of the range; answers
    // the real frames.
    template <typename T>
    uint32_t readWords (T* const* buffers, uint32_t frames, uint32_t offset);
    // Moves the file to position and drops what the buffer held.
    void seekData (int64_t position);
    // Forgets the data area and range of the last file.
    void resetData() noexcept;

    int64_t dataStart = 0;
    int64_t dataEnd = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;

private:
    const uint32_t bufferSize;
    uint8_t readBuffer[maxBufferBytes] = {};
    uint32_t bufferFill = 0;
    uint32_t bufferReadPos = 0;
    int64_t filePosition = 0; // kept beside the descriptor so that reads need no extra seek calls
};
