#include "externals/Kelpie/library/CWsdFileRead.h"

#include "externals/Kelpie/library/CID3v1.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

CWsdFileRead::~CWsdFileRead()
{
    CWsdFileRead::close();
}

void CWsdFileRead::resetState() noexcept
{
    dataStart = dataEnd = rangeStart = rangeEnd = 0;
    emptyBuffer();
}

void CWsdFileRead::close()
{
    CBinaryFile64::close();
    CWsdFormat::reset();
    metaData.clear();
    marker.clear();
    resetState();
}

int CWsdFileRead::open (const wchar_t* path)
{
    close();
    if (CBinaryFile64::open (path) == -1)
        return openCannotOpen;
    uint8_t h[128] = {};
    const int64_t got = read (h, sizeof h);
    if (got < 4 || std::memcmp (h, "1bit", 4) != 0)
    {
        close();
        return openNotThisType;
    }
    unpackHeader (h);
    if ((samplingFrequency != 2822400 && samplingFrequency != 5644800 && samplingFrequency != 11289600)
        || (channelCount != 1 && channelCount != 2))
    {
        close();
        return openUnsupported;
    }
    // Text blocks the file does not hold read as spaces.
    std::memset (text, ' ', sizeof text);
    seek (textOffset, 0);
    if (tell() == textOffset)
        read (text, sizeof text);

    // The header's sizes are bounded by the file: a file cut short ends its data where it ends.
    const int64_t size = CBinaryFile64::getFileSize();
    dataEnd = static_cast<int64_t> (std::min<uint64_t> (fileSize, static_cast<uint64_t> (size)));
    dataStart = std::min<int64_t> (dataOffset, dataEnd);
    rangeStart = dataStart;
    rangeEnd = dataEnd;
    readMetaData();
    if (! metaData.isYearSet())
        setDateFromFileTime();
    seek (dataStart, 0);
    emptyBuffer();
    return openOk;
}

void CWsdFileRead::readMetaData()
{
    metaData.clear();
    static constexpr struct
    {
        unsigned field;
        TextBlock block;
    } items[] = {{CAudioMetaData::album, albumBlock},     {CAudioMetaData::title, titleBlock},
                 {CAudioMetaData::artist, artistBlock},   {CAudioMetaData::genre, genreBlock},
                 {CAudioMetaData::location, locationBlock}, {CAudioMetaData::software, softwareBlock}};
    for (const auto& item : items)
    {
        CMultiString* f = metaData.getField (item.field);
        CID3v1::copyField (reinterpret_cast<const uint8_t*> (text + blockOffset[item.block]), blockWidth[item.block],
                           f->clearNarrow(), f->getNarrowSize());
    }
    // Digits stand at fixed places: year, month, day, hour, minute, second.
    const char* stamp = text + blockOffset[dateTimeBlock];
    auto place = [stamp] (char* out, int at, int from, int count) {
        for (int i = 0; i < count; ++i)
        {
            const char ch = stamp[from + i];
            out[at + i] = ch >= 0x20 && ch <= 0x7E ? ch : ' ';
        }
    };
    char date[] = "    -  -  ";
    char time[] = "  :  :  ";
    place (date, 0, 0, 4);
    place (date, 5, 4, 2);
    place (date, 8, 6, 2);
    place (time, 0, 8, 2);
    place (time, 3, 10, 2);
    place (time, 6, 12, 2);
    metaData.getField (CAudioMetaData::date)->setNarrow (date, -1, false);
    metaData.getField (CAudioMetaData::time)->setNarrow (time, -1, false);
}

int64_t CWsdFileRead::getRangeStartFrames() const
{
    return channelCount == 0 ? 0 : (rangeStart - dataStart) * 8 / channelCount;
}

int CWsdFileRead::setRange (int64_t startFrame, int64_t endFrame)
{
    if (! isOpen() || channelCount == 0)
        return 0;
    const int64_t total = (dataEnd - dataStart) * 8 / channelCount;
    const int64_t start = std::clamp<int64_t> (startFrame, 0, total);
    const int64_t end = endFrame < total ? endFrame : total;
    rangeStart = dataStart + start / 8 * channelCount;
    rangeEnd = dataStart + (end > start ? end : total) / 8 * channelCount;
    seek (rangeStart, 0);
    emptyBuffer();
    return 0;
}

