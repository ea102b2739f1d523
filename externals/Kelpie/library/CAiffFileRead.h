#pragma once

#include "externals/Kelpie/library/CAiffFormat.h"
#include "externals/Kelpie/library/CPcmFileReadBase.h"

// Reads an AIFF file: big-endian 16- or 24-bit integer PCM, mono or stereo, at 44.1, 48, 88.2, 96,
// 176.4 or 192 kHz; an embedded "ID3 " chunk fills the metadata. CAifcSowtFileRead reads the
// little-endian AIFC variant.
class CAiffFileRead : public CPcmFileReadBase, public CAiffFormat
{
public:
    CAiffFileRead() = default;
    ~CAiffFileRead() override;

    uint64_t readUInt (unsigned count) override { return readUIntBE (count); }

    // 0, 2 cannot open, 3 COMM missing or unsupported, 4 wrong form or no usable SSND chunk.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "AIFF"; }
    int64_t getRangeStartFrames() const override;
    int setRange (int64_t startFrame, int64_t endFrame) override;

    uint32_t getSampleRate() const override { return CAiffFormat::getSampleRate(); }
    uint16_t getBitsPerSample() const override { return sampleSize; }
    uint16_t getNumChannels() const override { return numChannels; }
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* buffers, uint32_t frames, uint32_t offset) override;

protected:
    // Answer an open() result code; 0 when accepted.
    virtual int readCommonChunk (int64_t fileSize);
    virtual int readFormHeader();
    virtual void convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset);
    virtual void convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset);

    template <typename T>
    uint32_t readWords (T* const* buffers, uint32_t frames, uint32_t offset);
    void readTags();
    void seekData (int64_t position);
    void resetState();

    static constexpr uint32_t bufferBytes = 516;

    uint8_t readBuffer[bufferBytes] = {};
    uint32_t bufferFill = 0;
    uint32_t bufferReadPos = 0;
    int64_t dataStart = 0;
    int64_t dataEnd = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    int64_t chunkAreaStart = 0;
    int64_t filePosition = 0;
};
