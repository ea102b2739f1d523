#pragma once

#include "externals/Kelpie/library/CPcmFileReadBase.h"
#include "externals/Kelpie/library/CWavFormat.h"

// Reads a RIFF/WAVE file: 16- or 24-bit integer PCM or 32-bit float, mono or stereo, at 44.1, 48,
// 88.2, 96, 176.4 or 192 kHz; "cue " points become markers and LIST/INFO texts metadata fields.
class CWavFileRead : public CPcmFileReadBase, public CWavFormat
{
public:
    CWavFileRead() : CPcmFileReadBase (bufferBytes) {}
    ~CWavFileRead() override;

    // 0, 2 cannot open, 3 format not supported or inconsistent, 4 not RIFF/WAVE or no "data" chunk.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "WAV"; }
    // Fills metadata fields 1, 2, 3, 4, 5 and 7 from the LIST/INFO chunk.
    virtual void readTags();

    uint32_t getSampleRate() const override { return sampleRate; }
    uint16_t getBitsPerSample() const override { return bitsPerSample; }
    uint16_t getNumChannels() const override { return numChannels; }
    uint32_t readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* buffers, uint32_t frames, uint32_t offset) override;

protected:
    static constexpr uint32_t bufferBytes = 1032;

    void convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset) override;
    void convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset) override;
    uint32_t getFrameBytes() const override { return blockAlign; }
    void rangeChanged() override { loadMarkers(); }

    void loadMarkers();
    void resetState();

    int64_t chunkAreaStart = 0;
    int64_t infoStart = 0;
    int64_t listEnd = 0;
    int64_t cueStart = 0;
    int64_t cueEnd = 0;
};
