/*
 * Builds a fixed 910-byte header in a local array and writes it in one call at the start of the
 * file, and puts the markers behind the samples as a cue chunk. The sizes come from the file and
 * data range as they stand at the call, and bext is filled afresh from the metadata each time.
 */
#include "externals/Kelpie/library/CBwfFileWrite.h"

#include "externals/Kelpie/library/CBinaryFileWriteBuffer.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <algorithm>

CBwfFileWrite::~CBwfFileWrite()
{
    // The WAV destructor would finish the file through its own header and trailer.
    CPcmFileWriteBase::close();
}

bool CBwfFileWrite::writeHeader()
{
    seek (0, 0);
    // A file still shorter than its header counts as 910 bytes, so the smallest RIFF size is 902;
    // the 8 bytes left out are the ID and the size field itself.
    riffSize = static_cast<uint32_t> (std::max<int64_t> (getFileSize(), headerBytes) - 8);
    dataSize = static_cast<uint32_t> (dataEnd - dataStart);

    bext.reset();
    bext.setDescription (metaData.getField (CAudioMetaData::title)->getNarrow());
    bext.setOriginator (metaData.getField (CAudioMetaData::artist)->getNarrow());
    bext.setOriginationDate (metaData.getField (CAudioMetaData::date)->getNarrow());
    bext.setOriginationTime (metaData.getField (CAudioMetaData::time)->getNarrow());
    bext.setCodingHistory (sampleRate, bitsPerSample, numChannels,
                           metaData.getField (CAudioMetaData::software)->getNarrow());

    uint8_t h[headerBytes];
    std::copy (riffId, riffId + 4, h);
    kelpie::packUIntLE (h + 4, riffSize, 4);
    std::copy (formType, formType + 4, h + 8);
    std::copy (bext.getChunkImage().id, bext.getChunkImage().id + 4, h + 12);
    kelpie::packUIntLE (h + 16, CBextChunk::bodySize, 4);
    bext.packBody (h + 20);
    // Offsets from here count from "fmt ": 24 bytes for that chunk and 8 for the data header, so
    // 20 + body + 32 must equal headerBytes.
    uint8_t* f = h + 20 + CBextChunk::bodySize;
    std::copy (fmtId, fmtId + 4, f);
    kelpie::packUIntLE (f + 4, 16, 4);
    kelpie::packUIntLE (f + 8, formatTag, 2);
    kelpie::packUIntLE (f + 10, numChannels, 2);
    kelpie::packUIntLE (f + 12, sampleRate, 4);
    kelpie::packUIntLE (f + 16, byteRate, 4);
    kelpie::packUIntLE (f + 20, blockAlign, 2);
    kelpie::packUIntLE (f + 22, bitsPerSample, 2);
    std::copy (dataId, dataId + 4, f + 24);
    kelpie::packUIntLE (f + 28, dataSize, 4);
    return write (h, sizeof h) == static_cast<int64_t> (sizeof h);
}

bool CBwfFileWrite::writeTrailer()
{
    CBinaryFileWriteBuffer trailer;
    appendCueChunk (trailer);
    // No markers is a success, and the return must come before getData, which throws on an empty
    // buffer.
    if (trailer.getSize() == 0)
        return true;
    return write (trailer.getData(), trailer.getSize()) == static_cast<int64_t> (trailer.getSize());
}
