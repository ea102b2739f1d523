#pragma once

#include "externals/Kelpie/library/CAiffFormat.h"
#include "externals/Kelpie/library/CPcmFileReadBase.h"

// Reads an AIFF file: big-endian 8-, 16-, 24- or 32-bit integer PCM, 1 to 8 channels, at 44.1, 48,
// 88.2, 96, 176.4 or 192 kHz; an embedded "ID3 " chunk fills the metadata. CAifcSowtFileRead reads
// AIFC files, whose compression type also allows little-endian integers and floats.
class CAiffFileRead : public CPcmFileReadBase, public CAiffFormat
{
public:
    CAiffFileRead() : CPcmFileReadBase (bufferBytes) {}
    ~CAiffFileRead() override;

    uint64_t readUInt (unsigned count) override { return readUIntBE (count); }

    // 0, 2 cannot open, 3 COMM missing or unsupported, 4 wrong form or no usable SSND chunk.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "AIFF"; }

    uint32_t getSampleRate() const override { return CAiffFormat::getSampleRate(); }
    uint16_t getBitsPerSample() const override { return sampleSize; }
    uint16_t getNumChannels() const override { return numChannels; }
    uint32_t readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* buffers, uint32_t frames, uint32_t offset) override;

protected:
    // Answer an open() result code; 0 when accepted.
    virtual int readCommonChunk (int64_t fileSize);
    // COMM's fields up to the rate, with rate and channel count checked; the position stays behind them.
    int readCommonFields (int64_t fileSize);
    bool isSupportedSampleSize() const noexcept;
    // The type the FORM header must carry.
    virtual const char* getFormType() const { return "AIFF"; }
    int readFormHeader();
    void convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset) override;
    void convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset) override;
    uint32_t getFrameBytes() const override { return getFrameSize(); }

    template <typename T>
    void unpackFrames (const uint8_t* src, T* const* dst, uint32_t frames, uint32_t offset);

    void readTags();
    void resetState();

    static constexpr uint32_t bufferBytes = 516;
    static constexpr uint16_t maxChannels = 8;

    enum class SampleCoding
    {
        bigEndianInt,
        littleEndianInt,
        bigEndianFloat,
        unsupported
    };
    SampleCoding sampleCoding = SampleCoding::bigEndianInt;

    int64_t chunkAreaStart = 0;
};
