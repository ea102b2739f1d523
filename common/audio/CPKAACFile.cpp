/*
 * Reads length, sample rate, bit rate and tags of an MPEG-4 audio file once, in the constructor,
 * and answers getValue from the stored fields. findAtomPath descends the atom tree one level at a
 * time with findChildAtom, which steps over siblings by their size, and readAtomHeader checks each
 * header against the end of its container. These methods share one stream and its position, so a
 * successful search leaves the stream just behind the header found. The bit rate is computed from
 * the length, so the movie header has to be read first.
 */
#include "common/audio/CPKAACFile.h"

#include "externals/Kelpie/library/util/Mp4GenreTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Sizes of 2^31 and above, and below the 8-byte header (0 and 1 included: to the end of the file and
// a 64-bit size), are not taken.
constexpr uint32_t maxAtomSize = 0x7FFFFFFFu;

// Big-endian, at most four bytes: 00 00 AC 44 gives 44100.
uint32_t readBE (const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

bool typeEqualsIgnoringCase (const char* a, const char* b)
{
    for (int i = 0; i < 4; ++i)
    {
        // std::tolower takes unsigned char values; a negative char such as 0xA9 would be undefined
        // behaviour.
        const auto x = static_cast<unsigned char> (a[i]), y = static_cast<unsigned char> (b[i]);
        if (x != y && std::tolower (x) != std::tolower (y))
            return false;
    }
    return true;
}

// Bytes of fixed fields between an atom's header and its first child.
int childOffset (const char* type)
{
    // Version and flags take four bytes; "stsd" adds a four-byte entry count, and "mp4a" has 28
    // bytes of sound description before its children.
    if (typeEqualsIgnoringCase (type, "meta"))
        return 4;
    if (typeEqualsIgnoringCase (type, "stsd"))
        return 8;
    if (typeEqualsIgnoringCase (type, "mp4a"))
        return 28;
    return 0;
}
} // namespace

CPKAACFile::CPKAACFile (const juce::String& path) : CPKAudioFile (path), file (path)
{
    fileSize = file.getSize();
    stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
    {
        // loaded stays false, so isValid reports the failure, and the null stream makes later
        // searches return -1.
        stream.reset();
        return;
    }
    readMovieHeader();
    bitRate = 0;
    readSampleRate();
    readBitRate();
    readItemList();
    loaded = true;
}

CPKAACFile::~CPKAACFile() = default;

bool CPKAACFile::readAtomHeader (int64_t end, uint32_t& size, char* type)
{
    const int64_t at = stream->getPosition();
    uint8_t h[8];
    if (at + 8 > end || stream->read (h, 8) != 8)
        return false;
    size = readBE (h, 4);
    std::memcpy (type, h + 4, 4);
    // The size counts the 8-byte header itself. Requiring at least 8 makes a scan advance with
    // each atom, and the last test keeps the atom inside its container.
    return size >= 8 && size <= maxAtomSize && static_cast<int64_t> (size) <= end - at;
}

int64_t CPKAACFile::findAtomPath (const char* atomPath, uint32_t& size)
{
    if (stream == nullptr || fileSize <= 0 || ! stream->setPosition (0))
        return -1;
    int64_t end = fileSize;
    const char* component = atomPath;
    for (;;)
    {
        // Also makes reading component[4] valid: after four characters it is at worst the
        // terminating zero.
        if (std::strlen (component) < 4)
            return -1;
        uint32_t found = 0;
        const int64_t offset = findChildAtom (end - stream->getPosition(), component, found);
        if (offset < 0)
            return -1;
        // The stream stands behind the found header, so the atom starts 8 bytes back. For
        // "moov:mvhd" with a "moov" of 1000 bytes at 32, the position is 40, at is 32, end becomes
        // 1032 and "mvhd" is searched from 40.
        const int64_t at = stream->getPosition() - 8;
        if (component[4] != ':')
        {
            size = found;
            return at;
        }
        // The next level lies inside this atom, after its fixed fields.
        end = at + found;
        const int skip = childOffset (component);
        if (at + 8 + skip > end || ! stream->setPosition (at + 8 + skip))
            return -1;
        // Four letters and the colon.
        component += 5;
    }
}

int64_t CPKAACFile::findChildAtom (int64_t limit, const char* type, uint32_t& size)
{
    if (stream == nullptr)
        return -1;
    const int64_t start = stream->getPosition();
    // A negative limit gives an empty range, hence -1.
    const int64_t end = std::min (fileSize, start + std::max<int64_t> (limit, 0));
    for (int64_t pos = start; pos < end;)
    {
        char t[4];
        uint32_t n = 0;
        if (! readAtomHeader (end, n, t))
            return -1;
        if (typeEqualsIgnoringCase (t, type))
        {
            size = n;
            return pos - start;
        }
        pos += n;
        // The header read moved the stream 8 bytes into the atom, so the jump to the next sibling
        // is absolute.
        if (! stream->setPosition (pos))
            return -1;
    }
    return -1;
}

void CPKAACFile::readMovieHeader()
{
    uint32_t size = 0;
    const int64_t at = findAtomPath ("moov:mvhd", size);
    // 8 bytes of header and the 20 that a version 0 body needs up to the end of its duration.
    if (at < 0 || size < 8 + 20)
        return;
    uint8_t body[32] = {};
    stream->setPosition (at + 8);
    const int got = stream->read (body, static_cast<int> (std::min<uint32_t> (size - 8, sizeof body)));
    uint64_t scale = 0, duration = 0;
    if (body[0] == 1)
    {
        // Version 1: 64-bit times and duration.
        if (got < 32)
            return;
        scale = readBE (body + 20, 4);
        duration = uint64_t {readBE (body + 24, 4)} << 32 | readBE (body + 28, 4);
    }
    else
    {
        if (got < 20)
            return;
        // Version 0 has 32-bit times: four bytes of version and flags and two times of four bytes
        // put the scale at 12.
        scale = readBE (body + 12, 4);
        duration = readBE (body + 16, 4);
    }
    movieTimeScale = static_cast<int32_t> (std::min<uint64_t> (scale, INT32_MAX));
    movieDuration = static_cast<int32_t> (std::min<uint64_t> (duration, INT32_MAX));
    // Leaves lengthMs at 0, which readBitRate takes as unknown.
    if (scale == 0)
        return;
    // Milliseconds in integers without overflow: scales such as 44100 or 600 lose their tens first.
    uint64_t k = 1000;
    // Three rounds at most, as k goes from 1000 to 1. For 44100 two rounds give scale 441 and k
    // 10, so 441000 units become 441000 * 10 / 441 = 10000 ms.
    for (int i = 0; i < 3 && scale % 10 == 0; ++i)
    {
        scale /= 10;
        k /= 10;
    }
    // A 64-bit duration times k may not fit 64 bits.
    const unsigned __int128 ms = static_cast<unsigned __int128> (duration) * k / scale;
    lengthMs = static_cast<int32_t> (std::min<unsigned __int128> (ms, INT32_MAX));
}

void CPKAACFile::readSampleRate()
{
    uint32_t size = 0;
    const int64_t at = findAtomPath ("moov:trak:mdia:minf:stbl:stsd:mp4a", size);
    if (at < 0 || size < 36)
        return;
    uint8_t rate[2];
    // The rate is 16.16 fixed point 24 bytes into the entry's body; its upper two bytes are whole
    // hertz.
    stream->setPosition (at + 32);
    if (stream->read (rate, 2) == 2)
        sampleRate = static_cast<int32_t> (readBE (rate, 2));
}

void CPKAACFile::readBitRate()
{
    uint32_t size = 0;
    if (bitRate != 0 || findAtomPath ("mdat", size) < 0 || lengthMs == 0)
        return;
    // Kilobits of 1024 bits per second over the whole sound data.
    const int64_t d = static_cast<int64_t> (lengthMs / 1000) * 128;
    bitRate = d < 1 ? 128 : static_cast<int32_t> (size / d);
}

void CPKAACFile::readItemList()
{
    uint32_t listSize = 0;
    const int64_t listAt = findAtomPath ("moov:udta:meta:ilst", listSize);
    if (listAt < 0 || listSize < 1)
        return;
    const int64_t listEnd = listAt + listSize;
    stream->setPosition (listAt + 8);
    std::vector<uint8_t> value;
    for (int64_t total = 0; total < static_cast<int64_t> (listSize) - 8;)
    {
        uint32_t size = 0;
        char type[4];
        // An item that runs past the list (or the file) ends it: nothing is allocated beyond it.
        if (! readAtomHeader (listEnd, size, type))
            return;
        // The payload plus one zero byte, which ends a text that fills the item. The minimum of 22
        // keeps the fixed offsets below, up to byte 21, inside the buffer for a short item.
        value.assign (std::max<size_t> (22, size - 7), 0);
        if (stream->read (value.data(), static_cast<int> (size - 8)) != static_cast<int> (size - 8))
            return;
        total += size;
        // The value of the item's "data" atom starts at payload byte 16 and ends at a zero byte.
        const char* text = reinterpret_cast<const char*> (value.data() + 16);
        auto utf8 = [&] { return juce::String::fromUTF8 (text, static_cast<int> (strnlen (text, value.size() - 16))); };
        const auto* b = value.data();
        // Tags are compared with case, unlike path components. Some literals are split because a
        // letter such as A or c right after \xA9 would be read as another hexadecimal digit.
        if (std::memcmp (type, "\xA9nam", 4) == 0)
            name = utf8();
        else if (std::memcmp (type, "\xA9" "ART", 4) == 0)
            artist = utf8();
        else if (std::memcmp (type, "aART", 4) == 0)
            albumArtist = utf8();
        else if (std::memcmp (type, "\xA9" "alb", 4) == 0)
            album = utf8();
        else if (std::memcmp (type, "\xA9" "cmt", 4) == 0)
            comment = utf8();
        else if (std::memcmp (type, "\xA9wrt", 4) == 0)
            composer = utf8();
        else if (std::memcmp (type, "\xA9grp", 4) == 0)
            grouping = utf8();
        else if (std::memcmp (type, "\xA9gen", 4) == 0)
            genre = utf8();
        else if (std::memcmp (type, "tmpo", 4) == 0)
            tempo = static_cast<int32_t> (readBE (b + 16, 2));
        else if (std::memcmp (type, "trkn", 4) == 0)
        {
            // The value begins with two unused bytes: 00 00 00 03 00 0C is track 3 of 12.
            trackNumber = static_cast<int32_t> (readBE (b + 18, 2));
            totalTracks = static_cast<int32_t> (readBE (b + 20, 2));
        }
        else if (std::memcmp (type, "disk", 4) == 0)
        {
            discNumber = static_cast<int32_t> (readBE (b + 18, 2));
            totalDiscs = static_cast<int32_t> (readBE (b + 20, 2));
        }
        else if (std::memcmp (type, "\xA9" "day", 4) == 0)
            year = utf8().initialSectionContainingOnly ("0123456789").substring (0, 9).getIntValue();
        else if (std::memcmp (type, "gnre", 4) == 0)
        {
            // The stored number counts from 1 and the table from 0, so 18 looks up 17. Zero, and
            // bytes from 128 up, which turn negative here, give the unknown genre.
            const auto g = static_cast<int8_t> (b[17]);
            genre = kelpie::getMp4GenreName (g >= 1 ? g - 1 : kelpie::mp4UnknownGenre);
        }
        else if (std::memcmp (type, "cpil", 4) == 0)
            compilation = b[16] != 0;
    }
}

int64_t CPKAACFile::getLengthFrames() const
{
    // Multiplied as double because 44100 * 200000 ms exceeds 32 bits; the result is 8820000
    // frames.
    return static_cast<int64_t> (static_cast<double> (sampleRate) * lengthMs / 1000.0);
}

// Keys match with case. A number the file lacks comes back as "0", an unknown key as an empty
// string.
juce::String CPKAACFile::getValue (const juce::String& key) const
{
    const std::pair<const char*, const juce::String*> texts[] = {
        {"Album", &album},       {"AlbumArtist", &albumArtist}, {"Artist", &artist}, {"Comment", &comment},
        {"Composer", &composer}, {"Genre", &genre},             {"Grouping", &grouping}, {"Name", &name}};
    for (const auto& [k, value] : texts)
        if (key == k)
            return *value;
    const std::pair<const char*, int32_t> numbers[] = {
        {"BPM", tempo},        {"BitRate", bitRate},           {"DiscNumber", discNumber}, {"TotalDiscs", totalDiscs},
        {"TotalTracks", totalTracks}, {"TrackNumber", trackNumber}, {"Year", year}};
    for (const auto& [k, value] : numbers)
        if (key == k)
            return juce::String (value);
    if (key == "Compilation")
        return compilation ? "1" : "0";
    if (key == "Kind")
        return getKind();
    if (key == "Path")
        return path;
    if (key == "Time")
        return getTimeText();
    return {};
}
