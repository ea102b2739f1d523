#pragma once

#include "externals/Kelpie/library/CPcmFileWriteBase.h"
#include "externals/Kelpie/library/CWavFormat.h"

class CBinaryFileWriteBuffer;

// Records into a RIFF/WAVE file: the 44-byte header at create (placeholder sizes), samples through a
// 1032-byte buffer, and at close a "cue " chunk for the markers, a LIST/INFO chunk for the metadata and
// the header again with the final sizes. The sample data is capped below 4 GiB so that no 32-bit size
// field can wrap; a write error stops the recording and close still leaves a valid file.
class CWavFileWrite : public CPcmFileWriteBase, public CWavFormat
{
public:
    CWavFileWrite() : CPcmFileWriteBase (bufferBytes, maxDataBytes, false) { eightBitUnsigned = true; }
    ~CWavFileWrite() override;

    const char* getFormatName() const override { return "WAV"; }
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
    bool writeHeader() override;
    // The "cue " chunk of the markers and the LIST/INFO chunk of the metadata.
    bool writeTrailer() override;
    // The "cue " chunk of the markers (nothing when there are none).
    void appendCueChunk (CBinaryFileWriteBuffer& trailer);
    void resetFormat() override { CWavFormat::reset(); }
    bool storesFloats() const override { return formatTag == formatFloat; }
    uint32_t getFrameBytes() const override { return blockAlign; }

    static constexpr uint32_t bufferBytes = 1032;
};
