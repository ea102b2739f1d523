#pragma once

#include "externals/Kelpie/library/CAiffFormat.h"
#include "externals/Kelpie/library/CPcmFileWriteBase.h"

// Records into an AIFF file: the 54-byte header at create (placeholder sizes), big-endian samples
// through a 516-byte buffer, and at close an "ID3 " chunk with an ID3v2.3 tag of the metadata and the
// header again with the final sizes. The sample data is capped below 4 GiB so that no 32-bit size
// field can wrap; a write error stops the recording and close still leaves a valid file.
class CAiffFileWrite : public CPcmFileWriteBase, public CAiffFormat
{
public:
    CAiffFileWrite() : CPcmFileWriteBase (bufferBytes, maxDataBytes, true) {}
    ~CAiffFileWrite() override;

    int64_t writeUInt (uint64_t value, unsigned count) override { return writeUIntBE (value, count); }

    const char* getFormatName() const override { return "AIFF"; }
    uint32_t setSampleRate (uint32_t rate) override { return CAiffFormat::setSampleRate (rate); }
    uint16_t setBitsPerSample (uint16_t bits) override;
    uint16_t setNumChannels (uint16_t channels) override;

    uint32_t getSampleRate() const override { return CAiffFormat::getSampleRate(); }
    uint16_t getNumChannels() const override { return numChannels; }
    uint16_t getBitsPerSample() const override { return sampleSize; }
    uint32_t writeInt (int32_t* const* buffers, uint32_t frames) override;
    uint32_t writeFloat (float* const* buffers, uint32_t frames) override;

    // FORM size (file length - 8) and SSND size must stay 32-bit numbers with room for the tag.
    static constexpr uint64_t maxDataBytes = 0xFFFFFFFFull - 54 - 32768;

private:
    bool writeHeader() override;
    // The "ID3 " chunk; nothing when no field is set.
    bool writeTrailer() override;
    void resetFormat() override { CAiffFormat::reset(); }
    uint32_t getFrameBytes() const override { return getFrameSize(); }

    static constexpr uint32_t bufferBytes = 516;
};
