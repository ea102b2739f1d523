/*
 * Walks the chunks of a DSDIFF form, checks its properties, bounds the sound data and gathers
 * texts, date and markers. open notes where "DIIN", "COMT" and the sound data lie, and the other
 * methods work from those positions, where a zero diinEnd or commentCount means there is nothing
 * to read. Searches and reads share the one file position, so each search is preceded by a seek,
 * and the record accessors put the position back when done.
 */
#include "externals/Kelpie/library/CDsdiffFileRead.h"

#include "externals/Kelpie/library/CID3v1.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Title and artist fields hold 128 bytes; a comment text is taken up to 127.
constexpr uint32_t fieldTextBytes = 128;
constexpr uint32_t commentTextBytes = 127;

// The form's end (CDsdiffFileRead::formEnd) in a file whose numbers read big-endian; the position is
// left anywhere.
int64_t formEndOf (CBinaryFile64& file)
{
    const int64_t fileSize = file.getFileSize();
    uint8_t h[16];
    if (file.seek (0, SEEK_SET) != 0 || file.read (h, 16) != 16 || std::memcmp (h, "FRM8", 4) != 0)
        return fileSize;
    const uint64_t formSize = kelpie::unpackUIntBE (h + 4, 8);
    // The form size leaves out the 12 bytes of ID and size: a size of 1000 ends the form at 1012.
    // The 16 bytes read above prove that fileSize - 12 is not negative before the cast to
    // unsigned.
    if (formSize > static_cast<uint64_t> (fileSize - 12))
        return fileSize;
    const int64_t end = 12 + static_cast<int64_t> (formSize);
    // The sound chunk, uncompressed or DST, with its whole header inside the form.
    for (const char* sound : { "DSD ", "DST " })
    {
        // Chunks start at 16, behind the form's ID, size and type. A form ending before 28 has no
        // room for a 12-byte chunk header, so the file size is used.
        if (end - 16 < 12 || file.seek (16, SEEK_SET) != 16)
            break;
        if (file.findChunk64 (sound, end - 16) >= 12)
            return end;
    }
    return fileSize;
}

// A plain read of a file whose numbers are big-endian, as a DSDIFF file's are.
class BigEndianFile : public CBinaryFile64
{
public:
    BigEndianFile() : CBinaryFile64 (Mode::read) {}
    uint64_t readUInt (unsigned count) override { return readUIntBE (count); }
};
} // namespace

int64_t CDsdiffFileRead::formEnd (const wchar_t* path)
{
    BigEndianFile file;
    return path != nullptr && file.open (path) != -1 ? formEndOf (file) : -1;
}

CDsdiffFileRead::~CDsdiffFileRead()
{
    CDsdiffFileRead::close();
}

// The zeros are what the other methods test to learn that a chunk is absent.
void CDsdiffFileRead::resetState() noexcept
{
    diinStart = diinEnd = firstComment = comtEnd = 0;
    commentCount = 0;
    soundStart = soundEnd = rangeStart = rangeEnd = 0;
    emptyBuffer();
}

void CDsdiffFileRead::close()
{
    CBinaryFile64::close();
    CDsdiffFormat::reset();
    metaData.clear();
    marker.clear();
    resetState();
}

// Gives the end of a chunk, cut to limit: at 100 with limit 150, a total of 30 ends at 130 and a
// total of 80 at 150. Comparing with limit - at avoids the overflow that adding a huge total to at
// could cause. On success end lies at least 12 past at, so loops that continue from end always
// move on.
bool CDsdiffFileRead::chunkEnd (int64_t at, uint64_t total, int64_t limit, int64_t& end) const
{
    if (at < 0 || total < 12 || at > limit || static_cast<uint64_t> (limit - at) < 12)
        return false;
    end = total > static_cast<uint64_t> (limit - at) ? limit : at + static_cast<int64_t> (total);
    return true;
}

int CDsdiffFileRead::open (const wchar_t* path)
{
    close();
    if (CBinaryFile64::open (path) == -1)
        return openCannotOpen;
    uint8_t h[16];
    if (read (h, 16) != 16 || std::memcmp (h, "FRM8", 4) != 0 || std::memcmp (h + 12, "DSD ", 4) != 0)
    {
        close();
        return openNotThisType;
    }
    // Closing on failure drops what was read so far, so a refused file leaves no half-filled
    // state.
    auto fail = [this] (int result) {
        close();
        return result;
    };
    // Chunks are looked for only within the form (see formEnd): what follows it is no part of it.
    const int64_t formStop = formEndOf (*this);
    // Depends on the current position, so it must be evaluated after the seek that starts a
    // search.
    auto toFormEnd = [&] { return std::max<int64_t> (0, formStop - tell()); };

    // Sound data: its header within the form.
    seek (16, 0);
    // The total counts the 12-byte chunk header, and the position is left at that header, which is
    // why tell() gives the chunk's start.
    if (findChunk64 ("DSD ", toFormEnd()) < 12)
        return fail (openNotThisType);
    const int64_t soundAt = tell();

    seek (16, 0);
    if (findChunk64 ("FVER", toFormEnd()) < 16)
        return fail (openUnsupported);

    // Properties: "FS  ", "CHNL" and "CMPR" inside the "PROP" chunk of type "SND ".
    seek (16, 0);
    int64_t propEnd = 0;
    const int64_t propAt = tell();
    if (! chunkEnd (propAt, findListChunk64 ("PROP", "SND ", toFormEnd()), formStop, propEnd) || propEnd < propAt + 16)
        return fail (openUnsupported);
    const int64_t propBody = tell() + 16;
    // Each search starts again at the first property, so they may stand in any order. minTotal
    // counts the 12-byte header, as in 12 + 4 for a sample rate, and on success the position is at
    // the chunk's data, ready for the read that follows.
    auto findProperty = [&] (const char* id, uint64_t minTotal) {
        seek (propBody, 0);
        const uint64_t total = findChunk64 (id, propEnd - propBody);
        const int64_t at = tell();
        if (total < minTotal || at + static_cast<int64_t> (minTotal) > propEnd)
            return false;
        seek (at + 12, 0);
        return true;
    };
    if (! findProperty ("FS  ", 16))
        return fail (openUnsupported);
    sampleRate = static_cast<uint32_t> (readUInt (4));
    if (sampleRate != 2822400 && sampleRate != 5644800)
        return fail (openUnsupported);
    if (! findProperty ("CHNL", 14))
        return fail (openUnsupported);
    const auto channels = static_cast<uint16_t> (readUInt (2));
    if (channels != 1 && channels != 2)
        return fail (openUnsupported);
    setNumChannels (channels);
    if (! findProperty ("CMPR", 16))
        return fail (openUnsupported);
    read (compressionType, 4);
    if (std::memcmp (compressionType, "DSD ", 4) != 0)
        return fail (openUnsupported);

    // The sound data ends where its size says, but never past the form or the file, and with a byte
    // of every channel: a file cut short states what it holds.
    seek (soundAt + 4, 0);
    soundSize = readUInt (8);
    soundStart = soundAt + 12;
    // Also keeps formStop - soundStart from being negative before it is cast to unsigned below.
    if (soundStart > formStop)
        return fail (openNotThisType);
    soundEnd = soundSize > static_cast<uint64_t> (formStop - soundStart) ? formStop
                                                                         : soundStart + static_cast<int64_t> (soundSize);
    // Rounds down to whole channel groups: 1001 bytes of stereo become 1000.
    soundEnd = soundStart + (soundEnd - soundStart) / channels * channels;
    rangeStart = soundStart;
    rangeEnd = soundEnd;

    seek (16, 0);
    if (const uint64_t total = findChunk64 ("DIIN", toFormEnd()); total != 0)
    {
        const int64_t at = tell();
        // "DIIN" is optional, so one whose header does not fit is treated as absent and does not
        // fail the open.
        if (chunkEnd (at, total, formStop, diinEnd))
            diinStart = at + 12;
        else
            diinEnd = 0;
    }
    seek (16, 0);
    if (const uint64_t total = findChunk64 ("COMT", toFormEnd()); total != 0)
    {
        const int64_t at = tell();
        // Besides the 12-byte header the chunk must hold its 2-byte count; the comments start
        // right behind it.
        if (chunkEnd (at, total, formStop, comtEnd) && comtEnd >= at + 14)
        {
            seek (at + 12, 0);
            commentCount = static_cast<uint32_t> (readUInt (2));
            firstComment = at + 14;
        }
        else
            comtEnd = 0;
    }

    // Must run before the year is tested, as the date comes from the first comment.
    readMetaData();
    if (! metaData.isYearSet())
        setDateFromFileTime();
    // Needs the sample rate, channel count, range and "DIIN" bounds, all set by now.
    readMarkers();
    // The searches above moved the position, so reading has to start afresh at the sound data with
    // an empty buffer.
    seek (rangeStart, 0);
    emptyBuffer();
    return openOk;
}

// The position must be at the length field. The count is the smallest of the stated length, the
// bytes left before end, maxBytes and capacity - 1: a stated 5000 with 300 left and a capacity of
// 128 gives 127. At most 512 bytes are read in one call. The position afterwards is not the end of
// the text, so callers seek before reading on.
uint32_t CDsdiffFileRead::readText (int64_t end, char* text, uint32_t capacity, uint32_t maxBytes)
{
    if (capacity == 0)
        return 0;
    text[0] = 0;
    const int64_t at = tell();
    if (at < 0 || at + 4 > end)
        return 0;
    const uint64_t length = readUInt (4);
    const uint64_t room = static_cast<uint64_t> (end - at - 4);
    const auto n = static_cast<uint32_t> (std::min<uint64_t> ({length, room, maxBytes, capacity - 1u}));
    uint8_t raw[512];
    const int64_t got = read (raw, std::min<uint32_t> (n, sizeof raw));
    if (got <= 0)
        return 0;
    return static_cast<uint32_t> (CID3v1::copyField (raw, static_cast<size_t> (got), text, capacity));
}

// Counts index down over the matching chunks. at and end are also written for chunks passed over,
// so they mean something only when the result is true.
bool CDsdiffFileRead::findDiinChunk (const char* id, uint32_t index, int64_t& at, int64_t& end)
{
    int64_t pos = diinStart;
    while (diinEnd > 0 && pos < diinEnd)
    {
        seek (pos, 0);
        const uint64_t total = findChunk64 (id, diinEnd - pos);
        if (total == 0)
            return false;
        at = tell();
        if (! chunkEnd (at, total, diinEnd, end))
            return false;
        if (index-- == 0)
            return true;
        pos = end;
        // Sub-chunks of odd size may be followed by a pad byte; the search steps over it.
    }
    return false;
}

// Comments vary in length and no offsets are stored, so the walk starts at the first one each
// time.
bool CDsdiffFileRead::findComment (uint32_t index, int64_t& at)
{
    if (index >= commentCount)
        return false;
    at = firstComment;
    for (uint32_t i = 0; i < index; ++i)
    {
        if (at + 14 > comtEnd)
            return false;
        // The length follows 10 bytes: year 2, month, day, hour and minutes 1 each, type 2,
        // reference 2.
        seek (at + 10, 0);
        const uint64_t length = readUInt (4);
        // An odd length has a pad byte, so a text of 5 takes 6 and the next comment starts 20
        // further on. A text running past the chunk ends the walk, as no later comment can be
        // located.
        if (length + (length & 1u) > static_cast<uint64_t> (comtEnd - at - 14))
            return false;
        at += 14 + static_cast<int64_t> (length + (length & 1u));
    }
    return at + 14 <= comtEnd;
}

uint32_t CDsdiffFileRead::getComment (Comment& record, char* text, uint32_t capacity, uint32_t index)
{
    record = {};
    if (text != nullptr && capacity > 0)
        std::memset (text, 0, capacity);
    const int64_t keep = tell();
    int64_t at = 0;
    uint32_t n = 0;
    if (isOpen() && findComment (index, at))
    {
        seek (at, 0);
        record.year = static_cast<uint16_t> (readUInt (2));
        record.month = static_cast<uint8_t> (readUInt (1));
        record.day = static_cast<uint8_t> (readUInt (1));
        record.hour = static_cast<uint8_t> (readUInt (1));
        record.minutes = static_cast<uint8_t> (readUInt (1));
        record.type = static_cast<uint16_t> (readUInt (2));
        record.reference = static_cast<uint16_t> (readUInt (2));
        const int64_t lengthAt = tell();
        // This is the length stated in the file; the return value is the number of text bytes
        // delivered, which may be smaller.
        record.length = static_cast<uint32_t> (readUInt (4));
        if (text != nullptr && capacity > 0)
        {
            // readText reads the length itself, so the position goes back to that field.
            seek (lengthAt, 0);
            n = readText (comtEnd, text, capacity, UINT32_MAX);
        }
    }
    seek (keep, 0);
    return n;
}

int CDsdiffFileRead::getMarkerRecord (MarkerRecord& record, char* text, uint32_t capacity, uint32_t index)
{
    record = {};
    if (text != nullptr && capacity > 0)
        std::memset (text, 0, capacity);
    const int64_t keep = tell();
    int64_t at = 0, end = 0;
    int found = 0;
    // The fixed fields take 2 + 1 + 1 + 4 + 4 + 2 + 2 + 2 = 18 bytes behind the 12-byte header; a
    // shorter chunk counts as not found.
    if (isOpen() && findDiinChunk ("MARK", index, at, end) && at + 12 + 18 <= end)
    {
        seek (at + 12, 0);
        record.hours = static_cast<uint16_t> (readUInt (2));
        record.minutes = static_cast<uint8_t> (readUInt (1));
        record.seconds = static_cast<uint8_t> (readUInt (1));
        record.samples = static_cast<uint32_t> (readUInt (4));
        // Offsets may be negative: the 32 bits are reinterpreted as signed, so 0xFFFFFFFF becomes
        // -1.
        record.offset = static_cast<int32_t> (static_cast<uint32_t> (readUInt (4)));
        record.markType = static_cast<uint16_t> (readUInt (2));
        record.markChannel = static_cast<uint16_t> (readUInt (2));
        record.trackFlags = static_cast<uint16_t> (readUInt (2));
        if (text != nullptr && capacity > 0)
            readText (end, text, capacity, UINT32_MAX);
        found = 1;
    }
    seek (keep, 0);
    return found;
}

uint32_t CDsdiffFileRead::getEditedMasterText (char* text, uint32_t capacity, const char* id)
{
    if (text != nullptr && capacity > 0)
        std::memset (text, 0, capacity);
    const int64_t keep = tell();
    int64_t at = 0, end = 0;
    uint32_t n = 0;
    if (isOpen() && text != nullptr && findDiinChunk (id, 0, at, end))
    {
        seek (at + 12, 0);
        n = readText (end, text, capacity, UINT32_MAX);
    }
    seek (keep, 0);
    return n;
}

void CDsdiffFileRead::readMetaData()
{
    metaData.clear();
    for (const auto& [field, id] : {std::pair {CAudioMetaData::title, "DITI"}, std::pair {CAudioMetaData::artist, "DIAR"}})
    {
        int64_t at = 0, end = 0;
        if (! findDiinChunk (id, 0, at, end))
            continue;
        seek (at + 12, 0);
        CMultiString* f = metaData.getField (field);
        readText (end, f->clearNarrow(), f->getNarrowSize(), fieldTextBytes);
    }
    // Without comments the date stays empty, and open then turns to the file time.
    if (commentCount == 0)
        return;
    Comment first {};
    char text[commentTextBytes + 1];
    // A capacity of 0 fetches the record alone and leaves text untouched.
    getComment (first, text, 0, 0);
    char date[32], time[32];
    if (first.year != 0 && first.month != 0 && first.day != 0)
    {
        // A comment's time stamp has no seconds, so they are written as 00.
        std::snprintf (date, sizeof date, "%04d-%02d-%02d", first.year, first.month, first.day);
        std::snprintf (time, sizeof time, "%02d:%02d:00", first.hour, first.minutes);
    }
    else
    {
        // Missing parts become spaces so that the text keeps its width: the year 2004 alone gives
        // "2004-  -  ".
        if (first.year != 0 && first.month != 0)
            std::snprintf (date, sizeof date, "%04d-%02d-  ", first.year, first.month);
        else if (first.year != 0)
            std::snprintf (date, sizeof date, "%04d-  -  ", first.year);
        else
            std::snprintf (date, sizeof date, "    -  -  ");
        std::snprintf (time, sizeof time, "  :  :  ");
    }
    metaData.getField (CAudioMetaData::date)->setNarrow (date, -1, false);
    metaData.getField (CAudioMetaData::time)->setNarrow (time, -1, false);

    // One walk over the comments: each header is 14 bytes, each text padded to even length.
    int64_t at = firstComment;
    for (uint32_t i = 0; i < commentCount && at + 14 <= comtEnd; ++i)
    {
        seek (at + 6, 0);
        const auto type = static_cast<uint16_t> (readUInt (2));
        const auto reference = static_cast<uint16_t> (readUInt (2));
        const uint64_t length = readUInt (4);
        // With several matches the last one stays. The text is read before the length is checked,
        // so a last comment that is cut short still gives the part that is there.
        if (type == 3 && reference == 2)
        {
            seek (at + 10, 0);
            readText (comtEnd, text, sizeof text, commentTextBytes);
            metaData.getField (CAudioMetaData::software)->setNarrow (text, -1, false);
        }
        if (length + (length & 1u) > static_cast<uint64_t> (comtEnd - at - 14))
            break;
        at += 14 + static_cast<int64_t> (length + (length & 1u));
    }
}

// Rebuilds the marker list for the current range, so it has to run again whenever the range
// changes.
void CDsdiffFileRead::readMarkers()
{
    marker.clear();
    if (diinEnd == 0)
        return;
    const int64_t s = getRangeStartFrames();
    const int64_t l = getLengthFrames();
    const int64_t r = sampleRate;
    int64_t pos = diinStart;
    while (pos < diinEnd)
    {
        seek (pos, 0);
        const uint64_t total = findChunk64 ("MARK", diinEnd - pos);
        int64_t at = tell(), end = 0;
        if (total == 0 || ! chunkEnd (at, total, diinEnd, end))
            break;
        // Moved on before the checks below, so that a chunk skipped with continue is not found
        // again.
        pos = end;
        // Only the fields up to the mark type are needed here, 14 bytes, against the 18 of
        // getMarkerRecord.
        if (at + 12 + 14 > end)
            continue;
        seek (at + 12, 0);
        const int64_t hours = static_cast<int64_t> (readUInt (2));
        const int64_t minutes = static_cast<int64_t> (readUInt (1));
        const int64_t seconds = static_cast<int64_t> (readUInt (1));
        const int64_t samples = static_cast<int64_t> (readUInt (4));
        const int64_t offset = static_cast<int32_t> (static_cast<uint32_t> (readUInt (4)));
        const auto type = static_cast<uint16_t> (readUInt (2));
        // At 2822400 Hz, 0:01:02 with 100 samples and an offset of -50 gives 62 * 2822400 + 50 =
        // 174988850.
        const int64_t p = ((hours * 60 + minutes) * 60 + seconds) * r + samples + offset;
        // Other mark types are passed over. The range is half open, so a mark exactly at its end
        // is left out, and kept marks are stored relative to its start.
        if ((type == 0 || type == 4) && p >= s && p < s + l)
            marker.addMilliseconds (static_cast<double> (p - s) / static_cast<double> (r));
    }
}

int64_t CDsdiffFileRead::getRangeStartFrames() const
{
    // A byte holds 8 frames of one channel: 1000 bytes into stereo data is frame 4000. The test
    // for 0 avoids a division by zero when no file is open.
    return channelCount == 0 ? 0 : (rangeStart - soundStart) * 8 / channelCount;
}

int CDsdiffFileRead::setRange (int64_t startFrame, int64_t endFrame)
{
    if (! isOpen() || channelCount == 0)
        return 0;
    const int64_t total = (soundEnd - soundStart) * 8 / channelCount;
    startFrame = std::clamp<int64_t> (startFrame, 0, total);
    endFrame = std::min (endFrame, total);
    // An end at or before the start means up to the end of the data, so 0, 0 selects everything.
    if (endFrame <= startFrame)
        endFrame = total;
    // Whole bytes per channel are needed, so frames round down to a multiple of 8: frame 100 in
    // stereo becomes byte 24, which is frame 96.
    rangeStart = soundStart + startFrame / 8 * channelCount;
    rangeEnd = soundStart + endFrame / 8 * channelCount;
    readMarkers();
    seek (rangeStart, 0);
    emptyBuffer();
    return 0;
}

