#pragma once

#include "externals/Kelpie/library/CPcmFileReadBase.h"
#include "externals/Kelpie/library/CWavFormat.h"

// Reads a RIFF/WAVE file: 8-, 16-, 24- or 32-bit integer PCM or 32- or 64-bit float, plain or with the
// extensible format tag, 1 to 8 channels, at 44.1, 48, 88.2, 96, 176.4 or 192 kHz; "cue " points become
// markers and LIST/INFO texts metadata fields. readInt gives integer words for every format (floats
// rounded to the nearest word), readFloat floats.
class CWavFileRead : public CPcmFileReadBase, public CWavFormat
{
public:
    CWavFileRead() : CPcmFileReadBase (bufferBytes) {}
    ~CWavFileRead() override;

    // 0, 2 cannot open, 3 format not supported or inconsistent, 4 not RIFF/WAVE or no "data" chunk.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "WAV"; }
    // Fills metadata fields 1, 2, 3, 4, 5 and 7 from the LIST/INFO chunk, the album from its IPRD,
    // then what an "id3 " chunk holds.
    virtual void readTags();
    // Fills the fields an "id3 " chunk carries (album, artist, title, genre) over what INFO gave.
    void readId3Chunk();

    uint32_t getSampleRate() const override { return sampleRate; }
    uint16_t getBitsPerSample() const override { return bitsPerSample; }
    uint16_t getNumChannels() const override { return numChannels; }
    uint32_t readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* buffers, uint32_t frames, uint32_t offset) override;

protected:
    static constexpr uint32_t bufferBytes = 1032;
    static constexpr uint16_t formatExtensible = 0xFFFE;
    static constexpr uint32_t extensibleFmtBytes = 40;
    static constexpr uint16_t maxChannels = 8;

    void convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset) override;
    void convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset) override;
    uint32_t getFrameBytes() const override { return blockAlign; }
    void rangeChanged() override { loadMarkers(); }

    template <typename T>
    void unpackFrames (const uint8_t* src, T* const* dst, uint32_t frames, uint32_t offset);
    // The format tag behind the extensible tag (PCM or float); 0 for anything else.
    static uint16_t extensibleSubFormat (const uint8_t* fmt, uint32_t fmtSize) noexcept;
    bool isSupportedSampleFormat() const noexcept;

    void loadMarkers();
    void resetState();

    int64_t chunkAreaStart = 0;
    int64_t infoStart = 0;
    int64_t listEnd = 0;
    int64_t cueStart = 0;
    int64_t cueEnd = 0;
};
