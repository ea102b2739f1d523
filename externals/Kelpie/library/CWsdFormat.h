#pragma once

#include <cstdint>

// The 2048-byte header of a WSD file: general information, data format block (big-endian) and the
// 1920-byte text area of fixed-width ASCII blocks padded with spaces.
class CWsdFormat
{
public:
    static constexpr uint32_t headerBytes = 2048;
    static constexpr uint32_t textOffsetWritten = 128;
    static constexpr uint32_t textBytes = 1920;

    // Text blocks in file order: offset in the text area and width.
    enum TextBlock
    {
        titleBlock,
        text1Block,
        text2Block,
        artistBlock,
        albumBlock,
        genreBlock,
        dateTimeBlock,
        locationBlock,
        softwareBlock,
        userBlock,
        numTextBlocks
    };
    static constexpr uint32_t blockOffset[numTextBlocks] = {0, 128, 256, 384, 512, 640, 672, 704, 736, 1248};
    static constexpr uint32_t blockWidth[numTextBlocks] = {128, 128, 128, 128, 128, 32, 32, 32, 512, 672};

    CWsdFormat() { reset(); }
    virtual ~CWsdFormat() = default;

    // "1bit", file size 2048, text at 128, data at 2048, 2822400 Hz stereo, text area all spaces.
    void reset() noexcept;
    void setSampleRate (uint32_t hz) noexcept;
    void setNumChannels (uint32_t count) noexcept;
    // The channel assignment of a one-channel file that is one position of a group.
    void setMonoChannelPosition (int position, int groupSize) noexcept;
    void setFileSize (uint64_t bytes) noexcept;
    uint64_t getFileSize() const noexcept { return fileSize; }
    // Playback time of a frame count as BCD seconds, minutes and hours.
    void setPlaybackTime (int64_t frames) noexcept;

    // The first 128 header bytes of the current fields.
    void packHeader (uint8_t* out) const noexcept;
    // Takes the fields from the first 128 header bytes (no checks).
    void unpackHeader (const uint8_t* in) noexcept;

protected:
    void updateVersion() noexcept;

    char fileId[4];
    uint8_t version;
    uint64_t fileSize;
    uint32_t textOffset;
    uint32_t dataOffset;
    uint8_t playbackTime[4];
    uint32_t samplingFrequency;
    uint8_t channelCount;
    uint8_t channelAssignment[4];
    char text[textBytes];
};
