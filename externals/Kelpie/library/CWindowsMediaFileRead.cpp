/*
 * Narrows the general media decoder to ASF and MP3 and reports on the opened file. The base class
 * supplies the stream's figures through getMediaInfo and the tags through getTag; the overrides
 * here judge the stream, choose the open codes and fill the metadata. Attribute names pass through
 * tagKeyForAttribute before a tag is looked up, both for the metadata fields and for
 * getAttributeText.
 */
#include "externals/Kelpie/library/CWindowsMediaFileRead.h"

#include "externals/Kelpie/library/CMultiString.h"

#include <cstring>
#include <utility>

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

const CWindowsMediaFileRead::AttributeRow CWindowsMediaFileRead::attributeTable[] = {
    { "WM/AlbumTitle", CAudioMetaData::album },   { "Title", CAudioMetaData::title },
    { "Author", CAudioMetaData::artist },        { "WM/Genre", CAudioMetaData::genre },
    { "WM/EncodingSettings", CAudioMetaData::software }, { "WM/Year", CAudioMetaData::date },
};
// Counted here because the header declares the array without a bound, so sizeof works only after
// the definition.
const int CWindowsMediaFileRead::attributeTableSize = sizeof (attributeTable) / sizeof (attributeTable[0]);

// The comparison is exact, case included. "WM/AlbumTitle" gives "album", while "WM/Year" is not in
// the list and comes back unchanged. In that case the result is the caller's own pointer and lives
// no longer than the caller's string.
const char* CWindowsMediaFileRead::tagKeyForAttribute (const char* attribute)
{
    // The demuxer's renaming of the content description and of the extended attributes it knows.
    static const std::pair<const char*, const char*> renamed[] = {
        { "Title", "title" },
        { "Author", "artist" },
        { "Copyright", "copyright" },
        { "Description", "comment" },
        { "Rating", "rating" },
        { "WM/AlbumArtist", "album_artist" },
        { "WM/AlbumTitle", "album" },
        { "WM/Composer", "composer" },
        { "WM/EncodedBy", "encoded_by" },
        { "WM/EncodingSettings", "encoder" },
        { "WM/Genre", "genre" },
        { "WM/Language", "language" },
        { "WM/OriginalFilename", "filename" },
        { "WM/PartOfSet", "disc" },
        { "WM/Publisher", "publisher" },
        { "WM/TrackNumber", "track" },
    };
    if (attribute == nullptr)
        return nullptr;
    for (const auto& [name, key] : renamed)
        if (std::strcmp (name, attribute) == 0)
            return key;
    return attribute;
}

std::string CWindowsMediaFileRead::getAttributeText (const char* attribute) const
{
    if (! isOpen() || attribute == nullptr)
        return {};
    // The three computed names are answered before the tag lookup, so a tag of the same name in
    // the file is not consulted.
    if (std::strcmp (attribute, "Duration") == 0)
    {
        const auto& info = getMediaInfo();
        if (info.outputRate <= 0)
            return {};
        // Exact for every length a file can have: whole seconds and the remainder apart.
        const int64_t frames = info.lengthFrames;
        // 66150 frames at 44100 Hz are 10000000 for the whole second plus 22050 * 10000000 / 44100
        // = 5000000, together 15000000. Multiplying the full frame count first could overflow 64
        // bits.
        const int64_t units = frames / info.outputRate * 10000000
                              + frames % info.outputRate * 10000000 / info.outputRate;
        return std::to_string (units);
    }
    if (std::strcmp (attribute, "Bitrate") == 0)
    {
        const uint32_t rate = getDeclaredBitRate();
        return rate != 0 ? std::to_string (rate) : std::string();
    }
    if (std::strcmp (attribute, "FileSize") == 0)
        return std::to_string (getFileSize());
    return getTag (tagKeyForAttribute (attribute));
}

uint32_t CWindowsMediaFileRead::getDeclaredBitRate() const
{
    if (! isOpen())
        return 0;
    const auto& info = getMediaInfo();
    // The stream's own rate goes first here, the reverse of getBitRate. With 128000 for the stream
    // and 129500 for the container, this returns 128000 and getBitRate 129500. A rate that does
    // not fit 32 bits counts as unknown.
    const int64_t rate = info.streamBitRate != 0 ? info.streamBitRate : info.containerBitRate;
    return rate > 0 && rate <= 0xFFFFFFFF ? static_cast<uint32_t> (rate) : 0;
}

CWindowsMediaFileRead::~CWindowsMediaFileRead() { close(); }

int CWindowsMediaFileRead::codeForDecoderError (int decoderResult) const
{
    return decoderResult == plektra::media::MediaDecoder::openCannotRead ? openCannotOpen : openNotThisType;
}

int CWindowsMediaFileRead::checkStream (const plektra::media::MediaInfo& info) const
{
    // The container is judged before the audio, so a WAV gives 2 whatever its rate, while an MP3
    // at 22050 Hz passes here and gets 4 below.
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
    // The stream answers: at a constant rate every packet is of one size (an MP3 frame may take one
    // padding byte more). The file's average counts the container's headers and index too, so it
    // never equals the declared rate, even of a constant 128 kbit/s file.
    const auto& info = getMediaInfo();
    // Packets of 417 and 418 bytes differ by 1 and count as constant; 417 and 522 count as
    // variable.
    return isOpen() && info.packetBytesMax - info.packetBytesMin > 1 ? 1 : 0;
}

void CWindowsMediaFileRead::readMetaData()
{
    // The file's own tags, "WM/Year" among them, are looked up before the ID3 and file time steps
    // run.
    for (int i = 0; i < attributeTableSize; ++i)
        setFieldFromTag (static_cast<unsigned> (attributeTable[i].field), tagKeyForAttribute (attributeTable[i].attribute));
    fillFromID3Tags();
    fillDateFromFileTime();
}
