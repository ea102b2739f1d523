#include "externals/Kelpie/library/CWindowsMediaFileRead.h"

#include "externals/Kelpie/library/CMultiString.h"

namespace
{
bool isAcceptedRate (int rate)
{
    for (int r : { 44100, 48000, 88200, 96000, 176400, 192000 })
        if (rate == r)
            return true;
    return false;
}
} // namespace

// Numbers (a year stored as a number, say) arrive from the demuxer as decimal text.
const CWindowsMediaFileRead::AttributeRow CWindowsMediaFileRead::attributeTable[] = {
    { "WM/AlbumTitle", "album", CAudioMetaData::album },   { "Title", "title", CAudioMetaData::title },
    { "Author", "artist", CAudioMetaData::artist },        { "WM/Genre", "genre", CAudioMetaData::genre },
    { "WM/EncodingSettings", "encoder", CAudioMetaData::software }, { "WM/Year", "date", CAudioMetaData::date },
};
const int CWindowsMediaFileRead::attributeTableSize = sizeof (attributeTable) / sizeof (attributeTable[0]);

CWindowsMediaFileRead::~CWindowsMediaFileRead() { close(); }

int CWindowsMediaFileRead::codeForDecoderError (int decoderResult) const
{
    return decoderResult == plektra::media::MediaDecoder::openCannotRead ? openCannotOpen : openNotThisType;
}

int CWindowsMediaFileRead::checkStream (const plektra::media::MediaInfo& info) const
{
    if (info.containerName != "asf" && info.containerName != "mp3")
        return openCannotOpen;
    if ((info.sourceChannels != 1 && info.sourceChannels != 2) || ! isAcceptedRate (info.sourceRate))
        return openNotThisType;
    return openOk;
}

const char* CWindowsMediaFileRead::getFormatName() const
{
    if (! isOpen())
        return "";
    const auto& container = getMediaInfo().containerName;
    return container == "asf" ? "WMA" : container == "mp3" ? "MP3" : "";
}

uint16_t CWindowsMediaFileRead::getBitsPerSample() const
{
    return isOpen() && getMediaInfo().bitsPerRawSample == 24 ? 24 : 16;
}

uint32_t CWindowsMediaFileRead::getBitRate() const
{
    const auto& info = getMediaInfo();
    if (info.containerBitRate != 0)
        return static_cast<uint32_t> (info.containerBitRate);
    if (info.streamBitRate != 0)
        return static_cast<uint32_t> (info.streamBitRate);
    return 128000;
}

int CWindowsMediaFileRead::isVariableBitRate() const
{
    // The declared and the measured rate differ by more than rounding only when the rate varies.
    const auto& info = getMediaInfo();
    if (info.streamBitRate == 0 || info.containerBitRate == 0)
        return 0;
    const int64_t d = info.streamBitRate - info.containerBitRate;
    return (d < 0 ? -d : d) * 50 > info.streamBitRate ? 1 : 0;
}

void CWindowsMediaFileRead::readMetaData()
{
    for (int i = 0; i < attributeTableSize; ++i)
        setFieldFromTag (static_cast<unsigned> (attributeTable[i].field), attributeTable[i].tagKey);
    fillFromID3Tags();
    fillDateFromFileTime();
}
