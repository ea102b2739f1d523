#include "externals/Kelpie/library/CWsdFileWrite.h"

#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

CWsdFileWrite::~CWsdFileWrite()
{
    CInterleavedDsdFileWrite::close();
}

void CWsdFileWrite::resetState() noexcept
{
    CWsdFormat::reset();
    startData (0);
}

uint32_t CWsdFileWrite::setSampleRate (uint32_t rate)
{
    CWsdFormat::setSampleRate (rate);
    return samplingFrequency;
}

uint16_t CWsdFileWrite::setNumChannels (uint16_t channels)
{
    // The header holds the count in one byte, and a file of no channel cannot hold data.
    if (channels >= 1 && channels <= 255)
        CWsdFormat::setNumChannels (channels);
    return channelCount;
}

int CWsdFileWrite::setChannelId (int position, int groupSize)
{
    const int group = static_cast<uint16_t> (groupSize);
    if (channelCount != 1 || position < 0 || position >= group)
        return -1;
    setMonoChannelPosition (position, group);
    return position;
}

void CWsdFileWrite::fillTextArea()
{
    static constexpr struct
    {
        unsigned field;
        TextBlock block;
    } items[] = {{CAudioMetaData::album, albumBlock},     {CAudioMetaData::title, titleBlock},
                 {CAudioMetaData::artist, artistBlock},   {CAudioMetaData::genre, genreBlock},
                 {CAudioMetaData::location, locationBlock}, {CAudioMetaData::software, softwareBlock}};
    for (const auto& item : items)
    {
        const char* value = metaData.getField (item.field)->getNarrow();
        if (kelpie::containsNonPrintable (value))
            continue;
        kelpie::copyFixedText (text + blockOffset[item.block], blockWidth[item.block], value, std::strlen (value), false,
                               false, ' ');
    }
    char* stamp = text + blockOffset[dateTimeBlock];
    const char* date = metaData.getField (CAudioMetaData::date)->getNarrow();
    const char* time = metaData.getField (CAudioMetaData::time)->getNarrow();
    const size_t dateLength = std::strlen (date), timeLength = std::strlen (time);
    auto put = [stamp] (int at, const char* from, int count) {
        for (int i = 0; i < count; ++i)
            stamp[at + i] = from[i] >= 0x20 && from[i] <= 0x7E ? from[i] : ' ';
    };
    if (dateLength >= 4)
        put (0, date, 4);
    if (dateLength >= 7)
        put (4, date + 5, 2);
    if (dateLength >= 10)
        put (6, date + 8, 2);
    if (timeLength >= 2)
        put (8, time, 2);
    if (timeLength >= 5)
        put (10, time + 3, 2);
    if (timeLength >= 8)
        put (12, time + 6, 2);
}

bool CWsdFileWrite::writeHeader (int64_t frames)
{
    setFileSize (static_cast<uint64_t> (std::max<int64_t> (CBinaryFile64::getFileSize(), 0)));
    setPlaybackTime (frames);
    fillTextArea();
    uint8_t h[128];
    packHeader (h);
    return seek (0, 0) == 0 && write (h, sizeof h) == static_cast<int64_t> (sizeof h)
           && write (text, sizeof text) == static_cast<int64_t> (sizeof text);
}

int CWsdFileWrite::create (const wchar_t* path)
{
    if (isOpen())
        close();
    resetWriteState();
    startData (0);
    if (CBinaryFile64::open (path) == -1)
        return createFailed;
    if (! writeHeader (0))
    {
        CBinaryFile64::close();
        return createFailed;
    }
    startData (tell());
    return createOk;
}

void CWsdFileWrite::finishFile()
{
    // Files hold an even number of bytes per channel: an odd count gets one idle frame.
    if (((dataEnd - dataStart) / channelCount & 1) != 0)
    {
        uint8_t idle[255];
        std::memset (idle, kelpie::dsdIdleByte, sizeof idle);
        seek (dataEnd, 0);
        if (write (idle, channelCount) == channelCount)
            dataEnd += channelCount;
        else
            noteWriteError();
    }
    if (! writeHeader ((dataEnd - dataStart) / channelCount * 8))
        noteWriteError();
}
