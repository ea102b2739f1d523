/*
 * Answers tag queries by name from two objects opened independently in the constructor: an ID3v2
 * tag for the texts and a stream reader for rate and length. Either may be null; a missing reader
 * gives zero rate and length, a missing tag gives empty texts. Plain names go through a table of
 * member-function pointers, while track and disc texts are split at the slash.
 */
#include "common/audio/CPKMP3File.h"

#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"

namespace
{
// Tag texts are asked with a buffer of 256 wide characters.
constexpr int textCapacity = 256;

using Query = int (CID3v2Read::*) (wchar_t*, int);

const std::pair<const char*, Query> plainQueries[] = {
    {"Album", &CID3v2Read::getAlbum},
    {"AlbumArtist", &CID3v2Read::getAlbumArtist},
    {"Artist", &CID3v2Read::getArtist},
    {"BPM", &CID3v2Read::getBpm},
    {"Compilation", &CID3v2Read::getCompilation},
    {"Composer", &CID3v2Read::getComposer},
    {"Encoder", &CID3v2Read::getEncoder},
    {"Genre", &CID3v2Read::getGenre},
    {"Grouping", &CID3v2Read::getGrouping},
    {"Name", &CID3v2Read::getTitle},
    {"SortAlbum", &CID3v2Read::getAlbumSort},
    {"SortAlbumArtist", &CID3v2Read::getAlbumArtistSort},
    {"SortArtist", &CID3v2Read::getArtistSort},
    {"SortComposer", &CID3v2Read::getComposerSort},
    {"SortName", &CID3v2Read::getTitleSort},
    {"Year", &CID3v2Read::getYear},
};
} // namespace

CPKMP3File::CPKMP3File (const juce::String& path) : CPKAudioFile (path)
{
    const wchar_t* wide = path.toWideCharPointer();
    tag = createID3v2Reader (wide, 0);
    // QuickTime is tried only when the Windows Media reader could not open the file and QuickTime
    // is present.
    reader.reset (openWindowsMediaFileRead (wide));
    if (reader == nullptr && isQuickTimeAvailable())
        reader.reset (openQuickTimeFileRead (wide));
}

// Defined here because the header only forward-declares the two owned classes, and unique_ptr
// needs their full types to delete them.
CPKMP3File::~CPKMP3File() = default;

double CPKMP3File::getSampleRate() const
{
    return reader != nullptr ? static_cast<double> (reader->getSampleRate()) : 0.0;
}

int64_t CPKMP3File::getLengthFrames() const
{
    return reader != nullptr ? reader->getLengthFrames() : 0;
}

juce::String CPKMP3File::getValue (const juce::String& name) const
{
    if (name == "Time")
        return getTimeText();
    // Without a tag every other name, "Kind" too, reads empty.
    if (tag == nullptr)
        return {};
    if (name == "Kind")
        return getKind();
    auto ask = [this] (Query query) {
        // Zeroed and one longer than the capacity passed, so the text stays terminated even when
        // 256 characters are filled in, and reads empty when nothing is written.
        wchar_t buffer[textCapacity + 1] = {};
        ((*tag).*query) (buffer, textCapacity);
        return juce::String (buffer);
    };
    for (const auto& [key, query] : plainQueries)
        if (name == key)
            return ask (query);
    // "n/m" texts: the number before the first "/" and the total after it.
    if (name == "TrackNumber")
        return ask (&CID3v2Read::getTrack).upToFirstOccurrenceOf ("/", false, false);
    // "3/12" gives "12"; a plain "3" has no slash and gives an empty total.
    if (name == "TotalTracks")
        return ask (&CID3v2Read::getTrack).fromFirstOccurrenceOf ("/", false, false);
    if (name == "DiscNumber")
        return ask (&CID3v2Read::getDisc).upToFirstOccurrenceOf ("/", false, false);
    if (name == "TotalDiscs")
        return ask (&CID3v2Read::getDisc).fromLastOccurrenceOf ("/", false, false);
    return {};
}
