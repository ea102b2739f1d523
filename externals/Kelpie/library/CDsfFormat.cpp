/*
 * Keeps the header fields of a DSF file and packs them, little-endian, at fixed offsets. The DSF
 * reader takes the same offsets apart by hand, so a change of layout has to be made in both
 * places.
 */
#include "externals/Kelpie/library/CDsfFormat.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>

void CDsfFormat::reset() noexcept
{
    std::memcpy (dsdId, "DSD ", 4);
    dsdSize = 28;
    // The three parts before the sound add up to this: 28 + 52 + 12 = 92.
    totalFileSize = 92;
    metadataPointer = 0;
    std::memcpy (fmtId, "fmt ", 4);
    fmtSize = 52;
    formatVersion = 1;
    formatId = 0;
    channelType = 2;
    channelCount = 2;
    samplingFrequency = 2822400;
    bitsPerSample = 1;
    sampleCount = 0;
    blockSizePerChannel = blockSize;
    reserved = 0;
    std::memcpy (dataId, "data", 4);
    dataSize = 12;
}

void CDsfFormat::setNumChannels (uint32_t n) noexcept
{
    // Indexed by the channel count; 5 channels give type 6, and counts above 6 give 0. The count
    // itself is stored unchecked, so limits are the caller's business.
    static constexpr uint32_t types[] = {0, 1, 2, 3, 4, 6, 7};
    channelCount = n;
    channelType = n <= 6 ? types[n] : 0;
}

// Fills 92 bytes without a gap, so the buffer needs at least that many.
void CDsfFormat::packHeader (uint8_t* h) const noexcept
{
    std::memcpy (h, dsdId, 4);
    kelpie::packUIntLE (h + 4, dsdSize, 8);
    kelpie::packUIntLE (h + 12, totalFileSize, 8);
    kelpie::packUIntLE (h + 20, metadataPointer, 8);
    std::memcpy (h + 28, fmtId, 4);
    kelpie::packUIntLE (h + 32, fmtSize, 8);
    kelpie::packUIntLE (h + 40, formatVersion, 4);
    kelpie::packUIntLE (h + 44, formatId, 4);
    kelpie::packUIntLE (h + 48, channelType, 4);
    kelpie::packUIntLE (h + 52, channelCount, 4);
    kelpie::packUIntLE (h + 56, samplingFrequency, 4);
    kelpie::packUIntLE (h + 60, bitsPerSample, 4);
    kelpie::packUIntLE (h + 64, sampleCount, 8);
    kelpie::packUIntLE (h + 72, blockSizePerChannel, 4);
    kelpie::packUIntLE (h + 76, reserved, 4);
    std::memcpy (h + 80, dataId, 4);
    kelpie::packUIntLE (h + 84, dataSize, 8);
}
