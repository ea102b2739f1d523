/*
 * Opens an AIFF file by checking its FORM header and then looking up the COMM, SSND and "ID3 "
 * chunks, each from the start of the chunk area, so their order in the file does not matter. COMM
 * sets the format fields and the sample coding, SSND sets the data range, and convertFrames later
 * unpacks stored frames by that coding. The AIFC reader replaces the COMM step and the form type,
 * while open stays the same for both.
 */
#include "externals/Kelpie/library/CAiffFileRead.h"

#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

CAiffFileRead::~CAiffFileRead()
{
    CAiffFileRead::close();
}

void CAiffFileRead::resetState()
{
    CAiffFormat::reset();
    metaData.clear();
    marker.clear();
    resetData();
    chunkAreaStart = 0;
    sampleCoding = SampleCoding::bigEndianInt;
}

void CAiffFileRead::close()
{
    CBinaryFile64::close();
    resetState();
}

int CAiffFileRead::readFormHeader()
{
    uint8_t h[12];
    if (read (h, 12) != 12)
        return openNotThisType;
    std::memcpy (formId, h, 4);
    formSize = static_cast<uint32_t> (kelpie::unpackUIntBE (h + 4, 4));
    std::memcpy (formType, h + 8, 4);
    const bool isForm = kelpie::fourCCEquals (formId, "FORM") && kelpie::fourCCEquals (formType, getFormType());
    return isForm ? openOk : openNotThisType;
}

int CAiffFileRead::readCommonChunk (int64_t fileSize)
{
    if (const int rc = readCommonFields (fileSize); rc != openOk)
        return rc;
    sampleCoding = SampleCoding::bigEndianInt;
    return isSupportedSampleSize() ? openOk : openUnsupported;
}

bool CAiffFileRead::isSupportedSampleSize() const noexcept
{
    if (sampleCoding == SampleCoding::bigEndianFloat)
        return sampleSize == 32 || sampleSize == 64;
    return sampleSize == 8 || sampleSize == 16 || sampleSize == 24 || sampleSize == 32;
}

int CAiffFileRead::readCommonFields (int64_t fileSize)
{
    // Each search begins at the first chunk again, because an earlier one may have moved past the
    // chunk wanted now.
    seek (chunkAreaStart, 0);
    const uint32_t total = findChunk ("COMM", -1);
    // The 18 bytes of fields must really be in the file.
    if (total == 0 || total - 8u < 18u || tell() + 8 + 18 > fileSize)
        return openUnsupported;
    seekRelative (8);
    uint8_t c[18];
    read (c, 18);
    // Kept for the AIFC reader, which checks that the compression type still fits in the chunk.
    commSize = total - 8u;
    numChannels = static_cast<uint16_t> (kelpie::unpackUIntBE (c, 2));
    sampleFrames = static_cast<uint32_t> (kelpie::unpackUIntBE (c + 2, 4));
    sampleSize = static_cast<uint16_t> (kelpie::unpackUIntBE (c + 6, 2));
    // The rate is kept in its 10 stored bytes, and getSampleRate derives the number from them, so
    // this copy must come before the switch.
    std::memcpy (sampleRate, c + 8, 10);
    switch (CAiffFormat::getSampleRate())
    {
    case 44100:
    case 48000:
    case 88200:
    case 96000:
    case 176400:
    case 192000:
        break;
    default:
        return openUnsupported;
    }
    if (numChannels < 1 || numChannels > maxChannels)
        return openUnsupported;
    return openOk;
}

int CAiffFileRead::open (const wchar_t* path)
{
    // Drops the file and fields of an earlier open, so one reader can be used again. The failure
    // paths below close as well and leave the reader in its reset state.
    close();
    if (CBinaryFile64::open (path) == -1)
        return openCannotOpen;
    const int64_t fileSize = getFileSize();
    if (const int rc = readFormHeader(); rc != openOk)
    {
        close();
        return rc;
    }
    chunkAreaStart = 12;
    if (const int rc = readCommonChunk (fileSize); rc != openOk)
    {
        close();
        return rc;
    }

    seek (chunkAreaStart, 0);
    const uint32_t ssndTotal = findChunk ("SSND", -1);
    // The 16 bytes are the chunk header plus the offset and block size fields that precede the
    // samples.
    if (ssndTotal == 0 || ssndTotal - 8u < 8u || tell() + 16 > fileSize)
    {
        close();
        return openNotThisType;
    }
    seekRelative (8);
    uint8_t s[8];
    read (s, 8);
    ssndSize = ssndTotal - 8u;
    ssndOffset = static_cast<uint32_t> (kelpie::unpackUIntBE (s, 4));
    ssndBlockSize = static_cast<uint32_t> (kelpie::unpackUIntBE (s + 4, 4));
    // The position is now just behind those two fields. With SSND at byte 38 that is 54, and a
    // stored offset moves the first sample further on.
    dataStart = tell() + ssndOffset;
    if (dataStart > fileSize)
    {
        close();
        return openNotThisType;
    }
    // The length comes from COMM; a file that ends early plays what is there.
    dataEnd = std::min<int64_t> (dataStart + static_cast<int64_t> (sampleFrames) * getFrameSize(), fileSize);
    // For 1000 frames of 4 bytes from byte 54, dataEnd is 4054, or 3054 if the file stops there.
    // The range starts out as all of the data.
    rangeStart = dataStart;
    rangeEnd = dataEnd;

    readTags();
    if (! metaData.isYearSet())
        setDateFromFileTime();
    // readTags has moved the file position, so it is set back to the first sample last.
    seekData (dataStart);
    return openOk;
}

void CAiffFileRead::readTags()
{
    metaData.clear();
    seek (chunkAreaStart, 0);
    // Tags are optional: without the chunk the metadata stays empty and open still succeeds.
    if (findChunk ("ID3 ", -1) == 0)
        return;
    // The tag itself begins behind the 8-byte chunk header.
    auto reader = createID3v2Reader (getPath(), tell() + 8);
    if (reader == nullptr)
        return;
    // Clears a field's wide buffer and lets the getter write straight into it, bounded by the
    // field's own size.
    auto fill = [this] (unsigned index, auto query) {
        CMultiString* field = metaData.getField (index);
        wchar_t* text = field->clearWide();
        query (text, static_cast<int> (field->getWideSize()));
    };
    fill (CAudioMetaData::album, [&] (wchar_t* t, int c) { return reader->getAlbum (t, c); });
    fill (CAudioMetaData::artist, [&] (wchar_t* t, int c) { return reader->getArtist (t, c); });
    fill (CAudioMetaData::title, [&] (wchar_t* t, int c) { return reader->getTitle (t, c); });
    fill (CAudioMetaData::genre, [&] (wchar_t* t, int c) { return reader->getGenre (t, c); });
    fill (CAudioMetaData::date, [&] (wchar_t* t, int c) { return reader->getDate (t, c); });
    fill (CAudioMetaData::time, [&] (wchar_t* t, int c) { return reader->getTime (t, c); });
    fill (CAudioMetaData::software, [&] (wchar_t* t, int c) { return reader->getEncoder (t, c); });
}

template <typename T>
void CAiffFileRead::unpackFrames (const uint8_t* src, T* const* dst, uint32_t frames, uint32_t offset)
{
    switch (sampleCoding)
    {
    case SampleCoding::littleEndianInt:
        kelpie::packedLittleEndianToInt (src, dst, frames, numChannels, sampleSize, offset);
        break;
    case SampleCoding::bigEndianFloat:
        if (sampleSize == 64)
        {
            kelpie::packedDoubleToSamples (src, dst, frames, numChannels, true, offset);
            break;
        }
        // A 32-bit float is unpacked like a 32-bit integer, which puts its bytes in order and
        // leaves its bits alone. In float buffers that is already the sample; integer buffers need
        // the conversion below.
        kelpie::packedBigEndianToInt (src, dst, frames, numChannels, sampleSize, offset);
        // Callers of the integer path get sample values whatever the file stores.
        if constexpr (std::is_same_v<T, int32_t>)
            kelpie::floatBitsToIntWordsInPlace (dst, frames, numChannels, offset);
        break;
    default:
        kelpie::packedBigEndianToInt (src, dst, frames, numChannels, sampleSize, offset);
        break;
    }
}

void CAiffFileRead::convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset)
{
    unpackFrames (src, dst, frames, offset);
}

void CAiffFileRead::convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset)
{
    // Integer samples go to floats in one pass while their bytes are at hand.
    switch (sampleCoding)
    {
    case SampleCoding::littleEndianInt:
        kelpie::packedLittleEndianToFloat (src, dst, frames, numChannels, sampleSize, offset);
        break;
    case SampleCoding::bigEndianFloat:
        // Only this coding uses the float version of unpackFrames, since the integer codings need
        // scaling to floats as well as unpacking.
        unpackFrames (src, dst, frames, offset);
        break;
    default:
        kelpie::packedBigEndianToFloat (src, dst, frames, numChannels, sampleSize, offset);
        break;
    }
}

uint32_t CAiffFileRead::readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset)
{
    return readWords (buffers, frames, offset);
}

uint32_t CAiffFileRead::readFloat (float* const* buffers, uint32_t frames, uint32_t offset)
{
    return readWords (buffers, frames, offset);
}
