#pragma once

#include <cstdint>

// The header fields of a DSF file ("DSD ", "fmt " and "data" chunks, little-endian, 64-bit sizes),
// shared by the DSF reader and writer.
class CDsfFormat
{
public:
    static constexpr uint32_t blockSize = 4096;
    static constexpr int64_t soundStart = 92;

    CDsfFormat() { reset(); }
    virtual ~CDsfFormat() = default;

    // "DSD " 28, file size 92, no metadata; "fmt " 52, version 1, raw DSD, stereo at 2822400 Hz,
    // 1 bit, no samples, blocks of 4096; "data" 12.
    void reset() noexcept;
    // The channel count and the channel type that goes with it.
    void setNumChannels (uint32_t n) noexcept;

protected:
    // The 92 header bytes of the current fields.
    void packHeader (uint8_t* out) const noexcept;

    char dsdId[4];
    uint64_t dsdSize;
    uint64_t totalFileSize;
    uint64_t metadataPointer;
    char fmtId[4];
    uint64_t fmtSize;
    uint32_t formatVersion;
    uint32_t formatId;
    uint32_t channelType;
    uint32_t channelCount;
    uint32_t samplingFrequency;
    uint32_t bitsPerSample;
    uint64_t sampleCount;
    uint32_t blockSizePerChannel;
    uint32_t reserved;
    char dataId[4];
    uint64_t dataSize;
};
