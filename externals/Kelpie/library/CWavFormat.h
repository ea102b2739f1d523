#pragma once

#include <cstdint>

// The canonical RIFF/WAVE header fields, in file order, shared by the WAV reader and writer.
class CWavFormat
{
public:
    CWavFormat() { reset(); }
    virtual ~CWavFormat() = default;

    // "RIFF", 36, "WAVE", "fmt ", 16, PCM, stereo, 44100 Hz, 16 bits, "data", 0.
    void reset() noexcept;
    uint16_t computeBlockAlign() const noexcept;
    uint32_t computeByteRate() const noexcept;
    // data size / block align; 0 for a block align of 0.
    int64_t getTotalFrames() const noexcept;
    void setNumChannels (uint16_t n) noexcept;
    // 32 bits and more are IEEE float (format tag 3), below that integer PCM (tag 1).
    void setBitsPerSample (uint16_t bits) noexcept;
    void setSampleRate (uint32_t rate) noexcept;
    void updateBlockAlign() noexcept { blockAlign = computeBlockAlign(); }
    void updateByteRate() noexcept { byteRate = computeByteRate(); }

    static constexpr uint16_t formatPcm = 1;
    static constexpr uint16_t formatFloat = 3;

protected:
    char riffId[4];
    uint32_t riffSize;
    char formType[4];
    char fmtId[4];
    uint32_t fmtSize;
    uint16_t formatTag;
    uint16_t numChannels;
    uint32_t sampleRate;
    uint32_t byteRate;
    uint16_t blockAlign;
    uint16_t bitsPerSample;
    char dataId[4];
    uint32_t dataSize;
};
