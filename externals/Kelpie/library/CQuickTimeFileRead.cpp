/*
 * Decides which decoded streams this reader accepts and how their details and tags are reported,
 * on top of CMediaFileReadBase. checkStream limits files to one audio stream of MP3, AAC or ALAC
 * without video. The format name and bit rate come from the same MediaInfo, and readMetaData
 * merges several tag sources into the fields.
 */
#include "externals/Kelpie/library/CQuickTimeFileRead.h"

#include "externals/Kelpie/library/CMultiString.h"

#include <string>

namespace
{
// Matches only at the start, so a name that goes on, such as "mov,mp4,m4a", passes too.
bool isMp4Family (const std::string& container) { return container.rfind ("mov,mp4", 0) == 0; }

bool isAcceptedRate (int rate)
{
    for (int r : { 44100, 48000, 88200, 96000, 176400, 192000 })
        if (rate == r)
            return true;
    return false;
}
} // namespace

CQuickTimeFileRead::~CQuickTimeFileRead() { close(); }

plektra::media::MediaDecoder::Options CQuickTimeFileRead::decoderOptions() const
{
    plektra::media::MediaDecoder::Options o;
    o.allowVideo = false;
    return o;
}

int CQuickTimeFileRead::codeForDecoderError (int) const { return openCannotOpen; }

int CQuickTimeFileRead::checkStream (const plektra::media::MediaInfo& info) const
{
    const bool mp4 = isMp4Family (info.containerName);
    const bool knownContainer = mp4 || info.containerName == "mp3" || info.containerName == "wav";
    // A wrong container or stream layout answers openCannotOpen; a fitting one with the wrong
    // codec, channel count or rate answers openUnsupported, as does AAC in a "wav" container.
    if (! knownContainer || info.audioStreams != 1 || info.hasVideo)
        return openCannotOpen;
    const bool mp3 = info.codecName == "mp3float" || info.codecName == "mp3";
    const bool codecOk = mp3 || (mp4 && (info.codecName == "aac" || info.codecName == "alac"));
    if (! codecOk || (info.sourceChannels != 1 && info.sourceChannels != 2) || ! isAcceptedRate (info.sourceRate))
        return openUnsupported;
    return openOk;
}

const char* CQuickTimeFileRead::getFormatName() const
{
    if (! isOpen())
        return "";
    const auto& codec = getMediaInfo().codecName;
    if (codec == "mp3float" || codec == "mp3")
        return "MP3";
    if (codec == "aac")
        return "AAC";
    if (codec == "alac")
        return "ALAC";
    return "";
}

uint32_t CQuickTimeFileRead::getBitRate() const
{
    const auto& info = getMediaInfo();
    return static_cast<uint32_t> (info.streamBitRate != 0 ? info.streamBitRate : info.containerBitRate);
}

// A stream without a bit rate of its own counts as variable; in that same case getBitRate falls
// back to the container's figure.
int CQuickTimeFileRead::isVariableBitRate() const { return getMediaInfo().streamBitRate == 0 ? 1 : 0; }

void CQuickTimeFileRead::readMetaData()
{
    setFieldFromTag (CAudioMetaData::album, "album");
    setFieldFromTag (CAudioMetaData::title, "title");
    setFieldFromTag (CAudioMetaData::artist, "artist");
    setFieldFromTag (CAudioMetaData::genre, "genre");
    setFieldFromTag (CAudioMetaData::software, "encoder");
    // A full stamp ("2019-05-04T12:30:00Z") gives both the date and the time of day.
    const std::string day = getDecoder().getTag ("date");
    // The full stamp has 20 characters: 0 to 9 are the date, 11 to 18 the time. Anything shorter
    // goes whole into the date field, and time is not set from it.
    if (day.size() >= 20)
    {
        metaData.getField (CAudioMetaData::date)->setNarrow (day.c_str(), 10, false);
        metaData.getField (CAudioMetaData::time)->setNarrow (day.c_str() + 11, 8, false);
    }
    else if (! day.empty())
        metaData.getField (CAudioMetaData::date)->setNarrow (day.c_str(), -1, false);
    // These calls come after the container tags because they fill gaps: ID3 values go only into
    // fields still empty, and the file time serves only when no year was found.
    fillFromID3Tags();
    fillDateFromFileTime();
}
