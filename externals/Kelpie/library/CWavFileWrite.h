#pragma once

#include "externals/Kelpie/library/CPcmFileWriteBase.h"
#include "externals/Kelpie/library/CWavFormat.h"

// Records into a RIFF/WAVE file: the 44-byte header at create (placeholder sizes), samples through a
// 1032-byte buffer, and at close a "cue " chunk for the markers, a LIST/INFO chunk for the metadata and
// the header again with the final sizes. The sample data is capped below 4 GiB so that no 32-bit size
// field can wrap; a write error stops the recording and close still leaves a valid file.
class CWavFileWrite : public CPcmFileWriteBase, public CWavFormat
{
public:
    CWavFileWrite() = default;
    ~CWavFileWrite() override;

    int create (const wchar_t* path) override;
    int close() override;
    const char* getFormatName() const override { return "WAV"; }
    int64_t getLengthFrames() const override;
    uint32_t setSampleRate (uint32_t rate) override;
    uint16_t setBitsPerSample (uint16_t bits) override;
    uint16_t setNumChannels (uint16_t channels) override;

    uint32_t getSampleRate() const override { return sampleRate; }
    uint16_t getNumChannels() const override { return numChannels; }
    uint16_t getBitsPerSample() const override { return bitsPerSample; }
    uint32_t writeInt (int32_t* const* buffers, uint32_t frames) override;
    uint32_t writeFloat (float* const* buffers, uint32_t frames) override;

    // The largest sample data this writer takes: the RIFF size (file length - 8) must stay a 32-bit
    // number with room for the trailing chunks.
    static constexpr uint64_t maxDataBytes = 0xFFFFFFFFull - 36 - 32768;

protected:
    // Both write at the current position; false when the file refused bytes.
    virtual bool writeHeader();
    virtual bool writeTrailer();

    template <typename T>
    uint32_t writeWords (T* const* buffers, uint32_t frames);
    bool flush();
    void resetState();

    static constexpr uint32_t bufferBytes = 1032;

    int64_t headerEnd = 0;
    int64_t dataStart = 0;
    int64_t dataEnd = 0;
    uint8_t writeBuffer[bufferBytes] = {};
    uint32_t bufferFill = 0;
};
