/*
 * Turns the blocks of a DSF file into a continuous stream of bytes per channel. open checks the
 * header and settles where the sound really ends, setRange and setPositionFrames choose a block
 * group and a number of bytes to skip in it, and loadGroup brings in one group at a time when
 * readDsd runs dry. Ends are kept in two parts: a file offset behind the last whole group, and the
 * bytes per channel that count in the partial group after it. readFloat is built on readDsd.
 */
#include "externals/Kelpie/library/CDsfFileRead.h"

#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

CDsfFileRead::~CDsfFileRead()
{
    CDsfFileRead::close();
}

void CDsfFileRead::resetState() noexcept
{
    // fill equal to cursor means that no loaded bytes are left, and loadedGroup -1 that no group
    // is loaded.
    fill = cursor = skip = 0;
    loadedGroup = -1;
    nextGroup = soundEnd = rangeStart = rangeEnd = 0;
    soundFinal = rangeFinal = 0;
}

void CDsfFileRead::close()
{
    CBinaryFile64::close();
    CDsfFormat::reset();
    metaData.clear();
    marker.clear();
    resetState();
}

int CDsfFileRead::open (const wchar_t* path)
{
    close();
    if (CBinaryFile64::open (path) == -1)
        return openCannotOpen;
    uint8_t h[soundStart];
    // The chunks are expected at fixed offsets, so a file whose "fmt " or "data" chunk lies
    // elsewhere is turned down.
    if (read (h, soundStart) != soundStart || std::memcmp (h, "DSD ", 4) != 0 || std::memcmp (h + 28, "fmt ", 4) != 0
        || std::memcmp (h + 80, "data", 4) != 0)
    {
        close();
        return openNotThisType;
    }
    dsdSize = kelpie::unpackUIntLE (h + 4, 8);
    totalFileSize = kelpie::unpackUIntLE (h + 12, 8);
    metadataPointer = kelpie::unpackUIntLE (h + 20, 8);
    fmtSize = kelpie::unpackUIntLE (h + 32, 8);
    formatVersion = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 40, 4));
    formatId = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 44, 4));
    channelType = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 48, 4));
    channelCount = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 52, 4));
    samplingFrequency = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 56, 4));
    bitsPerSample = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 60, 4));
    sampleCount = kelpie::unpackUIntLE (h + 64, 8);
    blockSizePerChannel = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 72, 4));
    reserved = static_cast<uint32_t> (kelpie::unpackUIntLE (h + 76, 4));
    dataSize = kelpie::unpackUIntLE (h + 84, 8);
    // Computed in 64 bits because the channel count is still unchecked here. The divisions by it
    // come after the test below has ruled out zero.
    const uint64_t group = uint64_t {channelCount} * blockSize;
    // The lower limit on dataSize matters further down, where the chunk's 12 header bytes are
    // subtracted from an unsigned value.
    if ((samplingFrequency != 2822400 && samplingFrequency != 5644800) || bitsPerSample != 1 || channelCount < 1
        || channelCount > maxChannels || formatId != 0 || blockSizePerChannel != blockSize || dataSize < 12)
    {
        close();
        return openNotThisType;
    }
    // The sound data ends where the data chunk says, never past the file. A partial last group is
    // counted by the sample count, and a sample count below what the groups hold ends the sound where
    // it says.
    const uint64_t fileBytes = static_cast<uint64_t> (getFileSize());
    const uint64_t inFile = fileBytes > soundStart ? fileBytes - soundStart : 0;
    // Both counts round up, so a partial group counts as one: 10000 sound bytes in stereo, with
    // groups of 8192, make 2.
    const uint64_t groups = std::min ((dataSize - 12 + group - 1) / group, (inFile + group - 1) / group);
    // Bytes per channel in the last group. A sample count of 40000 is 5000 bytes, so one whole
    // block and 904 bytes.
    const auto finalBytes = static_cast<uint32_t> ((sampleCount / 8) % blockSize);
    const uint64_t countedGroups = sampleCount / (8ull * blockSize);
    uint64_t wholeGroups = groups;
    soundFinal = 0;
    if (finalBytes != 0 && groups > 0)
    {
        wholeGroups = groups - 1;
        soundFinal = finalBytes;
    }
    // With 5 stored groups and a sample count of 40000, wholeGroups drops from 4 to 1 and
    // soundFinal stays 904.
    if (wholeGroups > countedGroups)
    {
        wholeGroups = countedGroups;
        soundFinal = finalBytes;
    }
    // A group the file cuts short counts only as far as its last channel's block reaches: a file cut
    // short states what every channel holds.
    const uint64_t lastChannelAt = uint64_t {channelCount - 1} * blockSize;
    // The channels' blocks follow each other, so the last channel is the first to run short. In
    // stereo, 13192 bytes leave 5000 in the second group; 5000 - 4096 = 904 of them belong to
    // channel two, and held is 4096 + 904 = 5000.
    const uint64_t inLastGroup = inFile % group;
    const uint64_t held = inFile / group * blockSize + std::min<uint64_t> (blockSize, inLastGroup > lastChannelAt ? inLastGroup - lastChannelAt : 0);
    if (wholeGroups * blockSize + soundFinal > held)
    {
        wholeGroups = held / blockSize;
        soundFinal = static_cast<uint32_t> (held % blockSize);
    }
    // Points behind the whole groups; the partial group, if there is one, starts at this offset
    // and counts soundFinal bytes per channel.
    soundEnd = soundStart + static_cast<int64_t> (wholeGroups * group);
    rangeStart = soundStart;
    rangeEnd = soundEnd;
    rangeFinal = soundFinal;
    readTags();
    // Has to follow readTags: the file's own time serves only when the tag gave no year.
    if (! metaData.isYearSet())
        setDateFromFileTime();
    startAt (rangeStart, 0);
    return openOk;
}

void CDsfFileRead::readTags()
{
    metaData.clear();
    if (metadataPointer == 0)
        return;
    auto tag = createID3v2Reader (getPath(), static_cast<int64_t> (metadataPointer));
    if (tag == nullptr)
        return;
    // Pairs each metadata field with the tag getter that fills it, so another text needs just one
    // more row. The getters write straight into the field's wide buffer, limited by its size.
    static constexpr struct
    {
        unsigned field;
        int (CID3v2Read::*get) (wchar_t*, int);
    } items[] = {{CAudioMetaData::album, &CID3v2Read::getAlbum},   {CAudioMetaData::artist, &CID3v2Read::getArtist},
                 {CAudioMetaData::title, &CID3v2Read::getTitle},   {CAudioMetaData::genre, &CID3v2Read::getGenre},
                 {CAudioMetaData::date, &CID3v2Read::getDate},     {CAudioMetaData::time, &CID3v2Read::getTime},
                 {CAudioMetaData::software, &CID3v2Read::getEncoder}};
    for (const auto& item : items)
    {
        CMultiString* field = metaData.getField (item.field);
        ((*tag).*item.get) (field->clearWide(), static_cast<int> (field->getWideSize()));
    }
}

int64_t CDsfFileRead::getTotalFrames() const noexcept
{
    // Each byte holds 8 frames. One whole stereo group and 904 final bytes give 8192 / 2 * 8 + 904
    // * 8 = 40000.
    return channelCount == 0 ? 0 : (soundEnd - soundStart) / channelCount * 8 + int64_t {soundFinal} * 8;
}

// Reads no sound yet. The skip waits for the next loadGroup, and the emptied buffer makes readDsd
// call it.
void CDsfFileRead::startAt (int64_t groupStart, uint32_t skipBytes)
{
    nextGroup = groupStart;
    loadedGroup = -1;
    skip = skipBytes;
    fill = cursor = 0;
    seek (groupStart, 0);
}

int64_t CDsfFileRead::getRangeStartFrames() const
{
    return channelCount == 0 ? 0 : (rangeStart - soundStart) * 8 / channelCount;
}

int64_t CDsfFileRead::getLengthFrames() const
{
    return channelCount == 0 ? 0 : (rangeEnd - rangeStart) * 8 / channelCount + int64_t {rangeFinal} * 8;
}

int64_t CDsfFileRead::getPositionFrames() const
{
    if (channelCount == 0)
        return 0;
    // With a group loaded, the cursor tells how far reading has come; before that, the pending
    // skip does. A seek to frame 40000 therefore answers 8 * (4096 + 904) = 40000 before anything
    // is read.
    if (loadedGroup >= 0)
        return 8 * ((loadedGroup - rangeStart) / channelCount + cursor);
    return 8 * ((nextGroup - rangeStart) / channelCount + skip);
}

int CDsfFileRead::setRange (int64_t startFrame, int64_t endFrame)
{
    if (! isOpen())
        return 0;
    const int64_t total = getTotalFrames();
    startFrame = std::clamp<int64_t> (startFrame, 0, total);
    endFrame = std::min (endFrame, total);
    // An end at or before the start means up to the end of the sound, so 0 and 0 select
    // everything.
    if (endFrame <= startFrame)
        endFrame = total;
    const int64_t group = int64_t {channelCount} * blockSize;
    // Dividing before multiplying lands on the start of a group. Frame 40000 in stereo gives group
    // 1, 8192 bytes into the sound, and a skip of 904 bytes.
    rangeStart = soundStart + startFrame / 8 / blockSize * group;
    rangeEnd = soundStart + endFrame / 8 / blockSize * group;
    rangeFinal = static_cast<uint32_t> ((endFrame / 8) % blockSize);
    startAt (rangeStart, static_cast<uint32_t> ((startFrame / 8) % blockSize));
    return 0;
}

int64_t CDsfFileRead::setPositionFrames (int64_t frame)
{
    if (! isOpen())
        return 0;
    // The frame counts from the group at rangeStart, so 0 can lie before the start frame given to
    // setRange. Positions fall on whole bytes: 40003 becomes 40000.
    frame = std::clamp<int64_t> (frame, 0, getLengthFrames());
    startAt (rangeStart + frame / 8 / blockSize * int64_t {channelCount} * blockSize,
             static_cast<uint32_t> ((frame / 8) % blockSize));
    return getPositionFrames();
}

bool CDsfFileRead::loadGroup()
{
    // At rangeEnd itself there is still a group to load when rangeFinal is not zero. This also
    // serves a range that starts and ends in the same group.
    if (nextGroup > rangeEnd || (nextGroup == rangeEnd && rangeFinal == 0))
        return false;
    const int64_t group = int64_t {channelCount} * blockSize;
    const uint32_t want = rangeEnd - nextGroup < group ? rangeFinal : blockSize;
    // A file cut short gives only the bytes every channel really has; the rest of the request is idle.
    uint32_t got = want;
    for (uint32_t c = 0; c < channelCount; ++c)
    {
        // Each channel's block has its own offset. Reading straight on would go wrong in a partial
        // group, where less than a block is read but the next channel still starts a full block
        // later.
        seek (nextGroup + int64_t {c} * blockSize, 0);
        const int64_t n = read (blocks[c], want);
        got = std::min<uint32_t> (got, n > 0 ? static_cast<uint32_t> (n) : 0);
    }
    loadedGroup = nextGroup;
    nextGroup += group;
    seek (nextGroup, 0);
    fill = got;
    // The limit keeps the cursor inside a group that turned out shorter than the skip. The skip is
    // then cleared, since it applies to the first group only.
    cursor = std::min (skip, fill);
    skip = 0;
    if (got < want)
        nextGroup = rangeEnd + 1; // nothing behind a short group
    // False also when the skip used up all the bytes, as after a seek to the very end; readDsd
    // then stops.
    return cursor < fill;
}

uint32_t CDsfFileRead::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    const uint32_t bytes = bitCount / 8;
    const uint32_t start = bitOffset / 8;
    uint32_t delivered = 0;
    while (isOpen() && delivered < bytes)
    {
        if (cursor < fill)
        {
            // Limited by what the group still holds and by what the caller still wants, so one
            // request can span several groups.
            const uint32_t n = std::min (fill - cursor, bytes - delivered);
            const uint8_t* src[maxChannels] = {blocks[0], blocks[1]};
            kelpie::copyDsdBytesBitReversed (src, channels, n, channelCount, cursor, start + delivered);
            cursor += n;
            delivered += n;
        }
        else if (! loadGroup())
            break;
    }
    // A closed reader knows no channels, so it touches none of the caller's pointers.
    const uint16_t n = isOpen() ? static_cast<uint16_t> (channelCount) : 0;
    // The missing part becomes silence, while the returned count covers real sound alone; that is
    // how a caller can tell the end.
    if (delivered < bytes)
        kelpie::fillDsdSilence (channels, bytes - delivered, n, start + delivered, false);
    return delivered * 8;
}

uint32_t CDsfFileRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    uint8_t* bytes[maxChannels] = {};
    // The packed bytes are parked in the caller's own float buffer, at the place where the samples
    // will go. 4096 frames need 512 bytes, the room of the first 128 floats. A null channel stays
    // null throughout.
    for (uint32_t c = 0; c < channelCount && c < maxChannels; ++c)
        if (channels[c] != nullptr)
            bytes[c] = reinterpret_cast<uint8_t*> (channels[c] + offset);
    const uint32_t result = readDsd (bytes, frames, 0);
    const uint8_t* src[maxChannels] = {bytes[0], bytes[1]};
    float* dst[maxChannels] = {bytes[0] != nullptr ? channels[0] : nullptr,
                               channelCount > 1 && bytes[1] != nullptr ? channels[1] : nullptr};
    // Source and destination share memory here, so the expansion must not overwrite bytes it has
    // yet to read. It covers the silence behind the end as well.
    kelpie::expandDsdToSamples (src, dst, frames / 8, channelCount, offset);
    return result;
}
