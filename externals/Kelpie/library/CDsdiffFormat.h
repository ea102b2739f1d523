#pragma once

#include <cstdint>

// The header values of a DSDIFF file ("FRM8" form of type "DSD ", big-endian, 64-bit chunk sizes),
// shared by the DSDIFF reader and writer.
class CDsdiffFormat
{
public:
    // Bytes before the sound data of a stereo file; a mono file has 4 fewer.
    static constexpr int64_t stereoHeaderBytes = 130;

    CDsdiffFormat() { reset(); }
    virtual ~CDsdiffFormat() = default;

    // "FRM8"/"DSD ", version 1.4.0.0, "SND " at 2822400 Hz, stereo "SLFT"/"SRGT", uncompressed "DSD ",
    // no sound bytes.
    void reset() noexcept;
    // 2 or more gives stereo; 1 gives mono named "C000"; 0 is kept (the writer refuses it).
    void setNumChannels (uint16_t n) noexcept;
    // Names the channel of a mono file after a position of a multichannel layout; -1 when the file is
    // not mono or the position lies outside the layout.
    int setChannelId (int position, int layout) noexcept;
    // The identifier of a position in a layout of 2 to 6 channels, else "C%03d" of the position.
    static void getChannelId (char* out, int position, int layout) noexcept;

    // The header of the current values up to and including the "DSD " chunk header; answers its length.
    uint32_t packHeader (uint8_t* out) const noexcept;
    int64_t getHeaderBytes() const noexcept { return 122 + 4 * int64_t {channelCount}; }

protected:
    void updatePropSize() noexcept { propSize = fsSize + chnlSize + cmprSize + 40; }

    uint64_t formSize;
    uint64_t fverSize;
    uint32_t version;
    uint64_t propSize;
    uint64_t fsSize;
    uint32_t sampleRate;
    uint64_t chnlSize;
    uint16_t channelCount;
    char channelIds[2][4];
    uint64_t cmprSize;
    char compressionType[4];
    uint8_t compressionNameLength;
    char compressionName[14];
    uint64_t soundSize;
};
