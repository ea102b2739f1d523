/*
 * Writes the parts of an AIFF file around its samples: a 54-byte header in front and an optional
 * "ID3 " chunk behind. The header takes its sizes from the file and data range as they stand at
 * the call, so it has to be written again once the samples and trailer are in place.
 */
#include "externals/Kelpie/library/CAiffFileWrite.h"

#include "externals/Kelpie/library/CID3v2_3Create.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <cstring>

CAiffFileWrite::~CAiffFileWrite()
{
    CAiffFileWrite::close();
}

uint16_t CAiffFileWrite::setBitsPerSample (uint16_t bits)
{
    sampleSize = bits;
    return sampleSize;
}

uint16_t CAiffFileWrite::setNumChannels (uint16_t channels)
{
    numChannels = channels;
    return numChannels;
}

bool CAiffFileWrite::writeHeader()
{
    seek (0, 0);
    const uint32_t fs = getFrameSize();
    const int64_t bytes = dataEnd - dataStart;
    // The size leaves out the FORM id and the size field itself. With 400 data bytes and no tag
    // the file has 454 bytes, formSize is 446 and ssndSize 408, which counts the offset and block
    // size fields.
    formSize = static_cast<uint32_t> (getFileSize() - 8);
    sampleFrames = fs == 0 ? 0 : static_cast<uint32_t> (bytes / fs);
    ssndSize = static_cast<uint32_t> (bytes + 8);
    uint8_t h[54];
    std::memcpy (h, "FORM", 4);
    kelpie::packUIntBE (h + 4, formSize, 4);
    std::memcpy (h + 8, "AIFF", 4);
    std::memcpy (h + 12, "COMM", 4);
    kelpie::packUIntBE (h + 16, 18, 4);
    kelpie::packUIntBE (h + 20, numChannels, 2);
    kelpie::packUIntBE (h + 22, sampleFrames, 4);
    kelpie::packUIntBE (h + 26, sampleSize, 2);
    std::memcpy (h + 28, sampleRate, 10);
    std::memcpy (h + 38, "SSND", 4);
    kelpie::packUIntBE (h + 42, ssndSize, 4);
    kelpie::packUIntBE (h + 46, 0, 4);
    kelpie::packUIntBE (h + 50, 0, 4);
    return write (h, sizeof h) == static_cast<int64_t> (sizeof h);
}

bool CAiffFileWrite::writeTrailer()
{
    CID3v2_3Create tag;
    tag.addFileFields (metaData);
    const uint32_t n = tag.getTagSize();
    if (n == 0)
        return true;
    uint8_t chunkHeader[8];
    std::memcpy (chunkHeader, "ID3 ", 4);
    kelpie::packUIntBE (chunkHeader + 4, n, 4);
    if (write (chunkHeader, 8) != 8 || write (tag.getData(), n) != static_cast<int64_t> (n))
        return false;
    const uint8_t pad = 0;
    // Chunks are padded to an even length, but the size field keeps the unpadded n.
    return (n & 1u) == 0 || write (&pad, 1) == 1;
}

uint32_t CAiffFileWrite::writeInt (int32_t* const* buffers, uint32_t frames)
{
    return writeWords (buffers, frames);
}

uint32_t CAiffFileWrite::writeFloat (float* const* buffers, uint32_t frames)
{
    // This overwrites the caller's buffers, which hold integer words afterwards.
    kelpie::floatToIntWordsInPlace (buffers, frames, numChannels);
    return writeWords (buffers, frames);
}
