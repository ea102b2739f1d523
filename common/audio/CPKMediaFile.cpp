/*
 * Serves tag values, rate and length through one reader that is kept only if it opened; otherwise
 * texts are empty and numbers zero. A query tries the direct names, then a table of container
 * keys, then the names whose text must be cut, split or rounded. Container texts all pass through
 * the private tag method, which converts UTF-8 and trims.
 */
#include "common/audio/CPKMediaFile.h"

#include "externals/Kelpie/library/CMediaFileRead.h"

namespace
{
// Library attribute names and the container tag keys that carry them (Vorbis comments and FFmpeg's
// common names; looked up without regard to case).
struct TagKey
{
    const char* name;
    // Tried in order; places without a key are null, as aggregate initialisation leaves them, and
    // the lookup skips those.
    const char* keys[3];
};

const TagKey tagKeys[] = {
    {"Name", {"title"}},
    {"Artist", {"artist"}},
    {"Album", {"album"}},
    {"AlbumArtist", {"album_artist", "albumartist"}},
    {"Composer", {"composer"}},
    {"Genre", {"genre"}},
    {"Comment", {"comment", "description"}},
    {"Grouping", {"grouping"}},
    {"BPM", {"bpm", "tbpm"}},
    {"Encoder", {"encoder", "encoded_by"}},
};

// "n/m" texts give the number before the "/" and the total after it.
juce::String numberPart (const juce::String& text) { return text.upToFirstOccurrenceOf ("/", false, false).trim(); }
juce::String totalPart (const juce::String& text) { return text.fromFirstOccurrenceOf ("/", false, false).trim(); }
} // namespace

CPKMediaFile::CPKMediaFile (const juce::String& path) : CPKAudioFile (path)
{
    auto opened = std::make_unique<CMediaFileRead>();
    if (opened->open (path.toWideCharPointer()) == 0)
        reader = std::move (opened);
}

CPKMediaFile::~CPKMediaFile() = default;

juce::String CPKMediaFile::getKind() const
{
    return reader != nullptr ? juce::String (reader->getFormatName()) : juce::String();
}

juce::String CPKMediaFile::tag (const char* key) const
{
    // Dereferences the reader unchecked, so the caller must have ruled out null first, as getValue
    // does.
    return juce::String::fromUTF8 (reader->getTag (key).c_str()).trim();
}

juce::String CPKMediaFile::getValue (const juce::String& name) const
{
    if (reader == nullptr)
        return {};
    if (name == "Kind")
        return getKind();
    if (name == "Time")
        return getTimeText();
    for (const auto& entry : tagKeys)
        if (name == entry.name)
        {
            for (const char* key : entry.keys)
                if (key != nullptr)
                    if (auto value = tag (key); value.isNotEmpty())
                        return value;
            return {};
        }
    // Keeps the first four characters: "2019-05-01" gives "2019".
    if (name == "Year")
        return tag ("date").substring (0, 4);
    if (name == "TrackNumber")
        return numberPart (tag ("track"));
    if (name == "TotalTracks")
    {
        const auto total = totalPart (tag ("track"));
        // "3/12" gives "12" at once; for "3" the part after the slash is empty, so tracktotal is
        // asked, then totaltracks.
        return total.isNotEmpty() ? total : tag ("tracktotal").isNotEmpty() ? tag ("tracktotal") : tag ("totaltracks");
    }
    if (name == "DiscNumber")
        return numberPart (tag ("disc"));
    if (name == "TotalDiscs")
    {
        const auto total = totalPart (tag ("disc"));
        return total.isNotEmpty() ? total : tag ("disctotal").isNotEmpty() ? tag ("disctotal") : tag ("totaldiscs");
    }
    if (name == "BitRate")
    {
        const auto& info = reader->getMediaInfo();
        // The stream's own rate wins over the container's when it is above zero. Adding 500 below
        // rounds to the nearest thousand: 127600 gives 128, 127499 gives 127. When neither rate is
        // positive the text is empty.
        const int64_t bits = info.streamBitRate > 0 ? info.streamBitRate : info.containerBitRate;
        return bits > 0 ? juce::String ((bits + 500) / 1000) : juce::String();
    }
    return {};
}

double CPKMediaFile::getSampleRate() const
{
    return reader != nullptr ? static_cast<double> (reader->getSampleRate()) : 0.0;
}

int64_t CPKMediaFile::getLengthFrames() const
{
    return reader != nullptr ? reader->getLengthFrames() : 0;
}
