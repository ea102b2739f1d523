#include "externals/Kelpie/library/CWavFileRead.h"

#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/CPcmUtil.h"

#include <algorithm>
#include <vector>

namespace
{
bool isSupportedRate (uint32_t rate) noexcept
{
    switch (rate)
    {
    case 44100:
    case 48000:
    case 88200:
    case 96000:
    case 176400:
    case 192000:
        return true;
    default:
        return false;
    }
}

// The GUID tail that every WAVE_FORMAT_EXTENSIBLE sub-format of a plain format tag carries.
constexpr uint8_t subFormatGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                           0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
} // namespace

uint16_t CWavFileRead::extensibleSubFormat (const uint8_t* fmt, uint32_t fmtSize) noexcept
{
    // cbSize, valid bits and channel mask come first; the speaker layout does not change the samples,
    // and valid bits below the container size still leave each sample at the top of its container.
    if (fmtSize < extensibleFmtBytes || kelpie::unpackUIntLE (fmt + 16, 2) < 22)
        return 0;
    const auto subFormat = static_cast<uint16_t> (kelpie::unpackUIntLE (fmt + 24, 2));
    if (! std::equal (subFormatGuidTail, subFormatGuidTail + 14, fmt + 26))
        return 0;
    return subFormat == formatPcm || subFormat == formatFloat ? subFormat : 0;
}

// Which files open. The reader takes more than the recorder ever writes (16 or 24 bits, or 32-bit
// float, mono or stereo, tag 1 or 3): the extensible tag 0xFFFE with a plain PCM or float
// sub-format, 8- and 32-bit integer PCM, 64-bit float and up to eight channels. Such files come from
// other programs and sample libraries every day (the extensible tag is the one meant for more than
// 16 bits or more than two channels), and each of them carries ordinary samples that decode without
// guessing; refusing them would only leave a song the user added silent in the list. The rates stay
// the six the engine runs at, and a block align or byte rate that does not match the other fields
// is still refused, because the frame size would then be a guess.
bool CWavFileRead::isSupportedSampleFormat() const noexcept
{
    if (formatTag == formatPcm)
        return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    return formatTag == formatFloat && (bitsPerSample == 32 || bitsPerSample == 64);
}

CWavFileRead::~CWavFileRead()
{
    CWavFileRead::close();
}

void CWavFileRead::resetState()
{
    CWavFormat::reset();
    metaData.clear();
    marker.clear();
    resetData();
    chunkAreaStart = infoStart = listEnd = cueStart = cueEnd = 0;
}

void CWavFileRead::close()
{
    CBinaryFile64::close();
    resetState();
}

int CWavFileRead::open (const wchar_t* path)
{
    close();
    if (CBinaryFile64::open (path) == -1)
        return openCannotOpen;
    const int64_t fileSize = getFileSize();

    uint8_t header[12];
    if (read (header, 12) != 12)
    {
        close();
        return openNotThisType;
    }
    std::copy (header, header + 4, riffId);
    riffSize = static_cast<uint32_t> (kelpie::unpackUIntLE (header + 4, 4));
    std::copy (header + 8, header + 12, formType);
    if (! kelpie::fourCCEquals (riffId, "RIFF") || ! kelpie::fourCCEquals (formType, "WAVE"))
    {
        close();
        return openNotThisType;
    }

    chunkAreaStart = 12;
    const uint32_t fmtTotal = findChunk ("fmt ", -1);
    // The 16 bytes of fields must really be in the file, not only promised by the size field.
    if (fmtTotal == 0 || fmtTotal - 8u < 16u || tell() + 8 + 16 > fileSize)
    {
        close();
        return openUnsupported;
    }
    seekRelative (8);
    fmtSize = fmtTotal - 8u;
    uint8_t fmt[extensibleFmtBytes] = {};
    const auto fmtBytes = static_cast<int64_t> (std::min<uint32_t> (fmtSize, extensibleFmtBytes));
    const bool fmtComplete = read (fmt, fmtBytes) == fmtBytes;
    formatTag = static_cast<uint16_t> (kelpie::unpackUIntLE (fmt, 2));
    numChannels = static_cast<uint16_t> (kelpie::unpackUIntLE (fmt + 2, 2));
    sampleRate = static_cast<uint32_t> (kelpie::unpackUIntLE (fmt + 4, 4));
    byteRate = static_cast<uint32_t> (kelpie::unpackUIntLE (fmt + 8, 4));
    blockAlign = static_cast<uint16_t> (kelpie::unpackUIntLE (fmt + 12, 2));
    bitsPerSample = static_cast<uint16_t> (kelpie::unpackUIntLE (fmt + 14, 2));
    if (formatTag == formatExtensible)
        formatTag = fmtComplete ? extensibleSubFormat (fmt, fmtSize) : 0;
    if (! fmtComplete || ! isSupportedSampleFormat() || numChannels < 1 || numChannels > maxChannels
        || ! isSupportedRate (sampleRate) || blockAlign != computeBlockAlign() || byteRate != computeByteRate())
    {
        close();
        return openUnsupported;
    }

    seek (chunkAreaStart, 0);
    const uint32_t dataTotal = findChunk ("data", -1);
    if (dataTotal == 0)
    {
        close();
        return openNotThisType;
    }
    dataStart = tell() + 8;
    dataSize = dataTotal - 8u;
    // A file without samples has nothing to play, wherever its empty data chunk lies.
    if (dataSize == 0 || dataStart >= fileSize)
    {
        close();
        return openNotThisType;
    }
    // A size that promises more than the file holds (a recording cut short) plays what is there.
    dataEnd = std::min<int64_t> (dataStart + dataSize, fileSize);
    dataSize = static_cast<uint32_t> (dataEnd - dataStart);

    seek (chunkAreaStart, 0);
    if (const uint32_t listTotal = findListChunk ("LIST", "INFO", -1); listTotal != 0)
    {
        const int64_t at = tell();
        infoStart = at + 12;
        listEnd = std::min<int64_t> (at + listTotal, fileSize);
    }
    seek (chunkAreaStart, 0);
    if (const uint32_t cueTotal = findChunk ("cue ", -1); cueTotal != 0)
    {
        const int64_t at = tell();
        cueStart = at + 12;
        cueEnd = std::min<int64_t> (at + cueTotal, fileSize);
    }

    readTags();
    if (! metaData.isYearSet())
        setDateFromFileTime();
    rangeStart = dataStart;
    rangeEnd = dataEnd;
    loadMarkers();
    seekData (rangeStart);
    return openOk;
}

void CWavFileRead::readTags()
{
    metaData.clear();
    const int64_t saved = tell();
    if (infoStart != 0 && infoStart < listEnd)
    {
        // IPRD (the product, that is the album) is read as well: other programs put it there.
        static constexpr struct
        {
            const char* id;
            unsigned field;
        } items[] = {{"INAM", CAudioMetaData::title},    {"IART", CAudioMetaData::artist},
                     {"IGNR", CAudioMetaData::genre},    {"IARL", CAudioMetaData::location},
                     {"ISFT", CAudioMetaData::software}, {"ICRD", CAudioMetaData::date},
                     {"IPRD", CAudioMetaData::album}};
        for (const auto& item : items)
        {
            CMultiString* field = metaData.getField (item.field);
            char* text = field->clearNarrow();
            seek (infoStart, 0);
            if (findChunk (item.id, listEnd - infoStart) == 0)
                continue;
            seekRelative (4);
            const auto size = static_cast<uint32_t> (readUInt (4));
            // Never past the end of the LIST chunk, never more than the field holds.
            const int64_t available = std::max<int64_t> (0, listEnd - tell());
            const int64_t n = std::min<int64_t> ({static_cast<int64_t> (size), field->getCapacity(), available});
            if (n > 0)
                read (text, n);
        }
    }
    readId3Chunk();
    seek (saved, 0);
}

void CWavFileRead::readId3Chunk()
{
    // An ID3v2 tag in its own chunk ("id3 ", or "ID3 " as in AIFF files), as tag editors write it;
    // its texts stand over the INFO ones they repeat.
    int64_t tagAt = -1;
    for (const char* id : {"id3 ", "ID3 "})
    {
        seek (chunkAreaStart, 0);
        if (findChunk (id, -1) != 0)
        {
            tagAt = tell() + 8;
            break;
        }
    }
    if (tagAt < 0)
        return;
    auto reader = createID3v2Reader (getPath(), tagAt);
    if (reader == nullptr)
        return;
    auto fill = [this] (unsigned index, auto query) {
        CMultiString* field = metaData.getField (index);
        std::vector<wchar_t> text (field->getWideSize(), 0);
        query (text.data(), static_cast<int> (text.size()));
        if (text[0] != 0)
            field->setWide (text.data(), -1, false);
    };
    fill (CAudioMetaData::album, [&] (wchar_t* t, int c) { return reader->getAlbum (t, c); });
    fill (CAudioMetaData::artist, [&] (wchar_t* t, int c) { return reader->getArtist (t, c); });
    fill (CAudioMetaData::title, [&] (wchar_t* t, int c) { return reader->getTitle (t, c); });
    fill (CAudioMetaData::genre, [&] (wchar_t* t, int c) { return reader->getGenre (t, c); });
}

void CWavFileRead::loadMarkers()
{
    marker.clear();
    if (cueStart == 0 || cueEnd <= cueStart || blockAlign == 0 || sampleRate == 0)
        return;
    const int64_t saved = tell();
    const int64_t points = (cueEnd - cueStart) / 24;
    const int64_t firstFrame = (rangeStart - dataStart) / blockAlign;
    const int64_t endFrame = (rangeEnd - dataStart) / blockAlign;
    seek (cueStart, 0);
    for (int64_t i = 0; i < points; ++i)
    {
        uint8_t point[24];
        if (read (point, 24) != 24)
            break;
        const auto s = static_cast<int64_t> (kelpie::unpackUIntLE (point + 20, 4));
        if (s >= firstFrame && s < endFrame)
            marker.addMilliseconds (static_cast<double> (s) / sampleRate
                                    - static_cast<double> (firstFrame) / sampleRate);
    }
    seek (saved, 0);
}

template <typename T>
void CWavFileRead::unpackFrames (const uint8_t* src, T* const* dst, uint32_t frames, uint32_t offset)
{
    if (bitsPerSample == 64)
    {
        kelpie::packedDoubleToSamples (src, dst, frames, numChannels, false, offset);
        return;
    }
    kelpie::packedLittleEndianToInt (src, dst, frames, numChannels, bitsPerSample, offset);
    if (bitsPerSample == 8)
        kelpie::flipSignBitInPlace (dst, frames, numChannels, offset);
}

void CWavFileRead::convertFrames (const uint8_t* src, int32_t* const* dst, uint32_t frames, uint32_t offset)
{
    unpackFrames (src, dst, frames, offset);
    // Callers of the integer path get sample values whatever the file stores: a float file's words
    // are turned into integer samples (full scale at 2^31) rather than handed over as float bit
    // patterns, which a caller of the integer path would take for noise at full scale. 64-bit
    // floats arrive as samples from unpackFrames already.
    if (formatTag == formatFloat && bitsPerSample == 32)
        kelpie::floatBitsToIntWordsInPlace (dst, frames, numChannels, offset);
}

void CWavFileRead::convertFrames (const uint8_t* src, float* const* dst, uint32_t frames, uint32_t offset)
{
    // Integer samples go to floats in one pass while their bytes are at hand; 8-bit ones, stored
    // offset by 128, take their words first.
    if (formatTag == formatPcm && bitsPerSample != 8)
    {
        kelpie::packedLittleEndianToFloat (src, dst, frames, numChannels, bitsPerSample, offset);
        return;
    }
    unpackFrames (src, dst, frames, offset);
    if (formatTag == formatPcm)
        kelpie::intWordsToFloatInPlace (dst, frames, numChannels, offset);
}

uint32_t CWavFileRead::readInt (int32_t* const* buffers, uint32_t frames, uint32_t offset)
{
    return readWords (buffers, frames, offset);
}

uint32_t CWavFileRead::readFloat (float* const* buffers, uint32_t frames, uint32_t offset)
{
    return readWords (buffers, frames, offset);
}
