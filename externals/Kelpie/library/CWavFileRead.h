#pragma once

#include "externals/Kelpie/library/CPcmFileReadBase.h"
#include "externals/Kelpie/library/CWavFormat.h"

// Reads a RIFF/WAVE file: 16- or 24-bit integer PCM or 32-bit float, mono or stereo, at 44.1, 48,
// 88.2, 96, 176.4 or 192 kHz; "cue " points become markers and LIST/INFO texts metadata fields.
class CWavFileRead : public CPcmFileReadBase, public CWavFormat
{
public:
    CWavFileRead() = default;
    ~CWavFileRead() override;

    // 0, 2 cannot open, 3 format not supported or inconsistent, 4 not RIFF/WAVE or no "data" chunk.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "WAV"; }
    int64_t getRangeStartFrames() const override;
    int setRange (int64_t startFrame, int64_t endFrame) override;
    // Fills metadata fields 1, 2, 3, 4, 5 and 7 from the LIST/INFO chunk.
    virtual void readTags();

    uint32_t getSampleRate() const override { return sampleRate; }
    uint16_t getBitsPerSample() const override { return bitsPerSample; }
    uint16_t getNumChannels() const override { return numChannels; }
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* buffers, uint32_t frames, uint32_t offset) override;

protected:
    static constexpr uint32_t bufferBytes = 1032;

    template <typename T>
    uint32_t readWords (T* const* buffers, uint32_t frames, uint32_t offset);
    void loadMarkers();
    void seekData (int64_t position);
    void resetState();

    int64_t dataStart = 0;
    int64_t chunkAreaStart = 0;
    uint8_t readBuffer[bufferBytes] = {};
    uint32_t bufferFill = 0;
    uint32_t bufferReadPos = 0;
    int64_t dataEnd = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    int64_t infoStart = 0;
    int64_t listEnd = 0;
    int64_t cueStart = 0;
    int64_t cueEnd = 0;
    int64_t filePosition = 0; // kept beside the descriptor so that reads need no extra seek calls
};
