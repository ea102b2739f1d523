#include "externals/Kelpie/library/CAiffFileWrite.h"

#include "externals/Kelpie/library/CID3v2_3Create.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <cstring>

CAiffFileWrite::~CAiffFileWrite()
{
    CAiffFileWrite::close();
}

void CAiffFileWrite::resetState()
{
    CAiffFormat::reset();
    bufferFill = 0;
    headerEnd = dataStart = dataEnd = 0;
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

int CAiffFileWrite::create (const wchar_t* path)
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
        headerEnd = 0;
        return createFailed;
    }
    dataStart = dataEnd = tell();
    return createOk;
}

bool CAiffFileWrite::writeHeader()
{
    seek (0, 0);
    const uint32_t fs = getFrameSize();
    const int64_t bytes = dataEnd - dataStart;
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
    headerEnd = 12;
    return write (h, sizeof h) == static_cast<int64_t> (sizeof h);
}

bool CAiffFileWrite::writeTag()
{
    CID3v2_3Create tag;
    tag.addAlbum (metaData.getField (CAudioMetaData::album)->getWide());
    tag.addTitle (metaData.getField (CAudioMetaData::title)->getWide());
    tag.addArtist (metaData.getField (CAudioMetaData::artist)->getWide());
    tag.addGenre (metaData.getField (CAudioMetaData::genre)->getWide());
    tag.addDate (metaData.getField (CAudioMetaData::date)->getWide());
    tag.addTime (metaData.getField (CAudioMetaData::time)->getWide());
    tag.addEncoder (metaData.getField (CAudioMetaData::software)->getWide());
    const uint32_t n = tag.getTagSize();
    if (n == 0)
        return true;
    uint8_t chunkHeader[8];
    std::memcpy (chunkHeader, "ID3 ", 4);
    kelpie::packUIntBE (chunkHeader + 4, n, 4);
    return write (chunkHeader, 8) == 8 && write (tag.getData(), n) == static_cast<int64_t> (n);
}

bool CAiffFileWrite::flush()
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

int CAiffFileWrite::close()
{
    if (! isOpen())
    {
        resetState();
        return 0;
    }
    flush();
    // Whole frames only, and nothing stale behind them before the tag chunk goes on.
    const uint32_t fs = getFrameSize();
    int64_t bytes = dataEnd - dataStart;
    if (fs != 0)
        bytes -= bytes % fs;
    dataEnd = dataStart + bytes;
    if (truncate (dataEnd) != 0)
        noteWriteError();
    seek (dataEnd, 0);
    if (! writeTag())
    {
        noteWriteError();
        truncate (dataEnd);
    }
    if (! writeHeader())
        noteWriteError();
    if (CBinaryFile64::close() != 0)
        noteWriteError();
    resetState();
    return writeError != 0 ? -1 : 0;
}

int64_t CAiffFileWrite::getLengthFrames() const
{
    const uint32_t fs = getFrameSize();
    return fs == 0 ? 0 : (dataEnd + bufferFill - dataStart) / fs;
}

template <typename T>
uint32_t CAiffFileWrite::writeWords (T* const* buffers, uint32_t frames)
{
    const uint32_t fs = getFrameSize();
    if (! isOpen() || writeError != 0 || fs == 0 || fs > bufferBytes || sampleSize > 32 || sampleSize % 8 != 0)
        return 0;
    const uint32_t capacity = bufferBytes / fs * fs;
    const uint64_t limit = std::min (maxDataBytes, requestedMaxDataBytes) / fs * fs;
    const int64_t accountedBefore = dataEnd + bufferFill - dataStart;
    uint32_t taken = 0;
    while (taken < frames)
    {
        if (bufferFill >= capacity && ! flush())
            break;
        const auto used = static_cast<uint64_t> (dataEnd + bufferFill - dataStart);
        const uint64_t room = used >= limit ? 0 : (limit - used) / fs;
        if (room == 0)
        {
            limitReached = true;
            break;
        }
        const auto k =
            static_cast<uint32_t> (std::min<uint64_t> ({(capacity - bufferFill) / fs, frames - taken, room}));
        kelpie::intToPackedBigEndian<T> (buffers, writeBuffer + bufferFill, k, numChannels, sampleSize, taken);
        bufferFill += k * fs;
        taken += k;
        if (bufferFill >= capacity && ! flush())
            break;
    }
    if (writeError != 0)
    {
        const int64_t onDisk = (dataEnd - dataStart) / fs - accountedBefore / fs;
        return static_cast<uint32_t> (std::clamp<int64_t> (onDisk, 0, taken));
    }
    return taken;
}

uint32_t CAiffFileWrite::writeInt (int32_t* const* buffers, uint32_t frames)
{
    return writeWords (buffers, frames);
}

uint32_t CAiffFileWrite::writeFloat (float* const* buffers, uint32_t frames)
{
    kelpie::floatToIntWordsInPlace (buffers, frames, numChannels);
    return writeWords (buffers, frames);
}
