/*
 * Puts the RIFF/WAVE framing around samples that the base class writes. The setters settle the
 * header fields, writeHeader packs them into the first 44 bytes, and writeInt and writeFloat hand
 * their words to writeWords. The final header has to follow writeTrailer, because the RIFF size is
 * taken from the file's length and must count the trailing chunks.
 */
#include "externals/Kelpie/library/CWavFileWrite.h"

#include "externals/Kelpie/library/CListInfoChunkCreate.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <cmath>

CWavFileWrite::~CWavFileWrite()
{
    // Closing reaches the virtual writeTrailer and writeHeader, so it must happen here; from the
    // base destructor those calls would no longer arrive at this class's versions.
    CWavFileWrite::close();
}

bool CWavFileWrite::writeHeader()
{
    seek (0, 0);
    // The id and the size field itself do not count: 1000 data bytes without a trailer give 1044 -
    // 8 = 1036.
    riffSize = static_cast<uint32_t> (getFileSize() - 8);
    dataSize = static_cast<uint32_t> (dataEnd - dataStart);
    uint8_t h[44];
    std::copy (riffId, riffId + 4, h);
    kelpie::packUIntLE (h + 4, riffSize, 4);
    std::copy (formType, formType + 4, h + 8);
    std::copy (fmtId, fmtId + 4, h + 12);
    kelpie::packUIntLE (h + 16, 16, 4);
    kelpie::packUIntLE (h + 20, formatTag, 2);
    kelpie::packUIntLE (h + 22, numChannels, 2);
    kelpie::packUIntLE (h + 24, sampleRate, 4);
    kelpie::packUIntLE (h + 28, byteRate, 4);
    kelpie::packUIntLE (h + 32, blockAlign, 2);
    kelpie::packUIntLE (h + 34, bitsPerSample, 2);
    std::copy (dataId, dataId + 4, h + 36);
    kelpie::packUIntLE (h + 40, dataSize, 4);
    return write (h, sizeof h) == static_cast<int64_t> (sizeof h);
}

void CWavFileWrite::appendCueChunk (CBinaryFileWriteBuffer& trailer)
{
    // 1024 points take 12 + 24 * 1024 = 24588 bytes, within the 32768 that maxDataBytes leaves for
    // the trailer; later markers are dropped.
    const int count = std::min (marker.getCount(), 1024);
    if (count <= 0)
        return;
    trailer.writeBytes ("cue ", 4);
    trailer.writeUIntLE (4u + 24u * static_cast<uint32_t> (count), 4);
    trailer.writeUIntLE (static_cast<uint32_t> (count), 4);
    for (int i = 0; i < count; ++i)
    {
        // A marker at 1.5 s and 44100 Hz lands on frame 66150, and a negative one on 0. The limit
        // below stays under 2^64, beyond which the conversion to uint64_t is undefined.
        const double frame = std::trunc (static_cast<double> (sampleRate) * marker.getStoredPosition (i));
        // Low 32 bits of the frame number; positions beyond what a double holds exactly saturate.
        const uint64_t wide = frame >= 1.8e19 ? UINT64_MAX : frame > 0.0 ? static_cast<uint64_t> (frame) : 0;
        trailer.writeUIntLE (static_cast<uint32_t> (i + 1), 4);
        trailer.writeUIntLE (0, 4);
        trailer.writeUIntLE (0, 4);
        trailer.writeUIntLE (0, 4);
        trailer.writeUIntLE (0, 4);
        // The frame number sits at byte 20 of the point, the one field CWavFileRead::loadMarkers
        // uses.
        trailer.writeUIntLE (static_cast<uint32_t> (wide), 4);
    }
}

bool CWavFileWrite::writeTrailer()
{
    CBinaryFileWriteBuffer trailer;
    appendCueChunk (trailer);
    CListInfoChunkCreate info;
    info.setName (metaData.getField (CAudioMetaData::title)->getNarrow());
    info.setArtist (metaData.getField (CAudioMetaData::artist)->getNarrow());
    info.setGenre (metaData.getField (CAudioMetaData::genre)->getNarrow());
    info.setArchivalLocation (metaData.getField (CAudioMetaData::location)->getNarrow());
    info.setCreationDate (metaData.getField (CAudioMetaData::date)->getNarrow());
    info.setSoftware (metaData.getField (CAudioMetaData::software)->getNarrow());
    if (const uint32_t n = info.getChunkSize(); n > 0)
        trailer.writeBytes (info.getData(), n);
    if (trailer.getSize() == 0)
        return true;
    return write (trailer.getData(), trailer.getSize()) == static_cast<int64_t> (trailer.getSize());
}

uint32_t CWavFileWrite::setSampleRate (uint32_t rate)
{
    // Without the qualifier this would call itself for ever.
    CWavFormat::setSampleRate (rate);
    return sampleRate;
}

uint16_t CWavFileWrite::setBitsPerSample (uint16_t bits)
{
    CWavFormat::setBitsPerSample (bits);
    return bitsPerSample;
}

uint16_t CWavFileWrite::setNumChannels (uint16_t channels)
{
    CWavFormat::setNumChannels (channels);
    return numChannels;
}

uint32_t CWavFileWrite::writeInt (int32_t* const* buffers, uint32_t frames)
{
    return writeWords (buffers, frames);
}

uint32_t CWavFileWrite::writeFloat (float* const* buffers, uint32_t frames)
{
    // The conversion overwrites the caller's buffers: after the call they hold integer words, not
    // floats.
    if (formatTag == formatPcm)
        kelpie::floatToIntWordsInPlace (buffers, frames, numChannels);
    return writeWords (buffers, frames);
}
