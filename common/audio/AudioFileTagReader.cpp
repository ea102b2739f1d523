/*
 * Works out what kind of music file a path names and copies its tags into a library song element.
 * Detection tries the signature in the first bytes, then opens the file with the audio library and
 * maps the reader's format name to a type word. That word selects the tag reader class, and
 * readMusicFileTags asks the reader for a fixed list of keys. The words are compared exactly
 * between the functions, so both sides have to change together.
 */
#include "common/audio/AudioFileTagReader.h"

#include "common/audio/CPKAACFile.h"
#include "common/audio/CPKAIFFFile.h"
#include "common/audio/CPKDsdAudioFile.h"
#include "common/audio/CPKMP3File.h"
#include "common/audio/CPKMediaFile.h"
#include "common/audio/CPKWMAFile.h"
#include "common/audio/CPKWaveFile.h"
#include "externals/Kelpie/library/AudioFileFactory.h"
#include "externals/Kelpie/library/CAudioFileReadBase.h"
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "marlow_juce/common/CMBXApplicationFolders.h"

#include <cstring>

namespace
{
// Looks as far as byte 11, so the caller must pass at least 12 bytes. An empty result means
// unknown, not invalid.
juce::String typeFromSignature (const uint8_t* b)
{
    if (std::memcmp (b, "ID3", 3) == 0)
        return "MP3";
    // An MPEG-4 file starts with a four-byte size, so its type and brand begin at byte 4. An M4A
    // with another brand falls through to the library reader.
    if (std::memcmp (b + 4, "ftypM4A ", 8) == 0)
        return "AAC";
    if (std::memcmp (b, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8) == 0)
        return "WMA";
    if (std::memcmp (b, "FORM", 4) == 0 && std::memcmp (b + 8, "AIFF", 4) == 0)
        return "AIFF";
    if (std::memcmp (b, "RIFF", 4) == 0 && std::memcmp (b + 8, "WAVE", 4) == 0)
        return "WAVE";
    // An MPEG-1 Layer III frame header, with or without CRC.
    if (b[0] == 0xFF && (b[1] == 0xFA || b[1] == 0xFB))
        return "MP3";
    return {};
}

juce::String detectFileType (const juce::File& file)
{
    return detectAudioFileType (file.getFullPathName());
}
} // namespace

juce::String detectAudioFileType (const juce::String& path)
{
    uint8_t head[32];
    {
        juce::FileInputStream in {juce::File (path)};
        // A file shorter than 32 bytes counts as unknown, even if its first bytes would match.
        if (! in.openedOk() || in.read (head, sizeof head) != static_cast<int> (sizeof head))
            return {};
    }
    if (auto type = typeFromSignature (head); type.isNotEmpty())
        return type;
    // Reached for instance by an MP3 that starts with neither an ID3 tag nor one of the two frame
    // headers above.
    std::unique_ptr<CAudioFileReadBase> reader (createAudioFileReader (path.toWideCharPointer()));
    if (reader == nullptr)
        return {};
    const juce::String format (reader->getFormatName());
    if (format.equalsIgnoreCase ("MP3"))
        return "MP3";
    // The library says "WAV", but createAudioFileTagReader compares with "WAVE".
    if (format.equalsIgnoreCase ("WAV"))
        return "WAVE";
    if (format.equalsIgnoreCase ("AIFF"))
        return "AIFF";
    // DSD songs, which the player converts as it plays them.
    if (format == "DSF" || format == "DSDIFF")
        return format;
    // Files only the general media reader opens (FLAC, Ogg, Opus) take its format name, the
    // container's in capitals.
    if (dynamic_cast<CMediaFileRead*> (reader.get()) != nullptr)
        return format.toUpperCase();
    return {};
}

std::unique_ptr<CPKAudioFile> createAudioFileTagReader (const juce::String& path)
{
    const juce::String type = detectAudioFileType (path);
    std::unique_ptr<CPKAudioFile> reader;
    if (type == "MP3")
        reader = std::make_unique<CPKMP3File> (path);
    else if (type == "AIFF")
        reader = std::make_unique<CPKAIFFFile> (path);
    else if (type == "WAVE")
        reader = std::make_unique<CPKWaveFile> (path);
    else if (type == "AAC")
        reader = std::make_unique<CPKAACFile> (path);
    else if (type == "WMA")
        reader = std::make_unique<CPKWMAFile> (path);
    else if (type == "DSF" || type == "DSDIFF")
        reader = std::make_unique<CPKDsdAudioFile> (path, type);
    else if (type.isNotEmpty())
        reader = std::make_unique<CPKMediaFile> (path);
    // A file its own tag reader refuses gets the general reader's tags when that reader opens it; a
    // WAV or AIFF never does (only the PCM readers take those), so what they refuse is not added.
    if (reader != nullptr && ! reader->isValid())
        reader = std::make_unique<CPKMediaFile> (path);
    // Second check, for the general reader: a caller gets a valid reader or null.
    if (reader != nullptr && ! reader->isValid())
        reader.reset();
    return reader;
}

bool readMusicFileTags (const juce::File& file, juce::XmlElement& song)
{
    const auto reader = createAudioFileTagReader (file.getFullPathName());
    if (reader == nullptr)
        return false;
    static const char* const names[] = { "Name", "Artist", "Album", "AlbumArtist", "Composer", "Genre",
                                         "Year", "Comment", "Grouping", "BPM", "Compilation",
                                         "TrackNumber", "TotalTracks", "DiscNumber", "TotalDiscs",
                                         "SortName", "SortArtist", "SortAlbum", "SortAlbumArtist",
                                         "SortComposer", "Encoder", "BitRate", "Kind", "Time" };
    for (const char* name : names)
    {
        // An empty value writes no attribute, so one already on the element stays. A number the
        // reader gives as "0" is not empty and is written.
        const auto value = reader->getValue (name);
        if (value.isNotEmpty())
            song.setAttribute (name, value);
    }
    return true;
}

void installAudioFileTypeDetector()
{
    setAudioFileTypeDetector (detectFileType);
}
