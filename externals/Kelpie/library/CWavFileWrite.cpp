#include "externals/Kelpie/library/CWavFileWrite.h"

#include "externals/Kelpie/library/CListInfoChunkCreate.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <cmath>
#include <vector>

CWavFileWrite::~CWavFileWrite()
{
    CWavFileWrite::close();
}

void CWavFileWrite::resetState()
{
    CWavFormat::reset();
    bufferFill = 0;
    headerEnd = dataStart = dataEnd = 0;
}

int CWavFileWrite::create (const wchar_t* path)
{
    close();
    resetWriteState();
    if (CBinaryFile64::open (path) == -1)
        return createFailed;
    dataStart = dataEnd = 0;
    bufferFill = 0;
    if (! writeHeader())
    {
        CBinaryFile64::close();
        dataStart = dataEnd = headerEnd = 0;
        return createFailed;
    }
    dataStart = dataEnd = tell();
    return createOk;
}

bool CWavFileWrite::writeHeader()
{
    seek (0, 0);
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
    headerEnd = 12;
    return write (h, sizeof h) == static_cast<int64_t> (sizeof h);
}

bool CWavFileWrite::writeTrailer()
{
    CBinaryFileWriteBuffer trailer;
    const int count = std::min (marker.getCount(), 1024);
    if (count > 0)
    {
        trailer.writeBytes ("cue ", 4);
        trailer.writeUIntLE (4u + 24u * static_cast<uint32_t> (count), 4);
        trailer.writeUIntLE (static_cast<uint32_t> (count), 4);
        for (int i = 0; i < count; ++i)
        {
            const double frame = std::trunc (static_cast<double> (sampleRate) * marker.getStoredPosition (i));
            // Low 32 bits of the frame number; positions beyond what a double holds exactly saturate.
            const uint64_t wide = frame >= 1.8e19 ? UINT64_MAX : frame > 0.0 ? static_cast<uint64_t> (frame) : 0;
            trailer.writeUIntLE (static_cast<uint32_t> (i + 1), 4);
            trailer.writeUIntLE (0, 4);
            trailer.writeUIntLE (0, 4);
            trailer.writeUIntLE (0, 4);
            trailer.writeUIntLE (0, 4);
            trailer.writeUIntLE (static_cast<uint32_t> (wide), 4);
        }
    }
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

bool CWavFileWrite::flush()
{
    if (bufferFill == 0)
        return true;
    const int64_t n = write (writeBuffer, bufferFill);
    const bool ok = n == static_cast<int64_t> (bufferFill);
    if (n > 0)
        dataEnd += n;
    bufferFill = 0;
    if (! ok)
        noteWriteError();
    return ok;
}

int CWavFileWrite::close()
{
    if (! isOpen())
    {
        resetState();
        return 0;
    }
    flush();
    // Whole frames only: a partial frame from a failed write, and anything else behind the samples, is
    // cut so that the trailing chunks follow the last frame directly.
    int64_t bytes = dataEnd - dataStart;
    if (blockAlign != 0)
        bytes -= bytes % blockAlign;
    dataEnd = dataStart + bytes;
    if (truncate (dataEnd) != 0)
        noteWriteError();
    seek (dataEnd, 0);
    if (! writeTrailer())
    {
        noteWriteError();
        truncate (dataEnd); // no half-written chunk behind the samples
    }
    if (! writeHeader())
        noteWriteError();
    if (CBinaryFile64::close() != 0)
        noteWriteError();
    resetState();
    return writeError != 0 ? -1 : 0;
}

int64_t CWavFileWrite::getLengthFrames() const
{
    return blockAlign == 0 ? 0 : (dataEnd + bufferFill - dataStart) / blockAlign;
}

uint32_t CWavFileWrite::setSampleRate (uint32_t rate)
{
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

template <typename T>
uint32_t CWavFileWrite::writeWords (T* const* buffers, uint32_t frames)
{
    // A frame that does not fit the buffer (or has no bytes at all) cannot be written.
    if (! isOpen() || writeError != 0 || blockAlign == 0 || blockAlign > bufferBytes || bitsPerSample > 32
        || bitsPerSample % 8 != 0)
        return 0;
    const uint32_t capacity = bufferBytes / blockAlign * blockAlign;
    const uint64_t limit = std::min (maxDataBytes, requestedMaxDataBytes) / blockAlign * blockAlign;
    const int64_t accountedBefore = dataEnd + bufferFill - dataStart;
    uint32_t taken = 0;
    while (taken < frames)
    {
        if (bufferFill >= capacity && ! flush())
            break;
        const auto used = static_cast<uint64_t> (dataEnd + bufferFill - dataStart);
        const uint64_t room = used >= limit ? 0 : (limit - used) / blockAlign;
        if (room == 0)
        {
            limitReached = true;
            break;
        }
        const auto k = static_cast<uint32_t> (
            std::min<uint64_t> ({(capacity - bufferFill) / blockAlign, frames - taken, room}));
        kelpie::intToPackedLittleEndian<T> (buffers, writeBuffer + bufferFill, k, numChannels, bitsPerSample, taken);
        bufferFill += k * blockAlign;
        taken += k;
        if (bufferFill >= capacity && ! flush())
            break;
    }
    if (writeError != 0)
    {
        // Report only the frames of this call that reached the file.
        const int64_t onDisk = (dataEnd - dataStart) / blockAlign - accountedBefore / blockAlign;
        return static_cast<uint32_t> (std::clamp<int64_t> (onDisk, 0, taken));
    }
    return taken;
}

uint32_t CWavFileWrite::writeInt (int32_t* const* buffers, uint32_t frames)
{
    return writeWords (buffers, frames);
}

uint32_t CWavFileWrite::writeFloat (float* const* buffers, uint32_t frames)
{
    if (formatTag == formatPcm)
        kelpie::floatToIntWordsInPlace (buffers, frames, numChannels);
    return writeWords (buffers, frames);
}
