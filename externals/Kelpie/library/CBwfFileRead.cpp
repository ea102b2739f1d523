/*
 * Opens the file as a WAV file first, then searches it for "bext", unpacks that chunk into bext
 * and fills the tag texts from there. readTags takes its texts from bext and not from the file, so
 * bext must be unpacked before it runs.
 */
#include "externals/Kelpie/library/CBwfFileRead.h"

#include "externals/Kelpie/library/CMultiString.h"

#include <algorithm>

CBwfFileRead::~CBwfFileRead()
{
    CBwfFileRead::close();
}

void CBwfFileRead::close()
{
    CWavFileRead::close();
    bext.reset();
}

int CBwfFileRead::open (const wchar_t* path)
{
    bext.reset();
    if (const int result = CWavFileRead::open (path); result != openOk)
        return result;
    seek (chunkAreaStart, 0);
    const uint32_t total = findChunk ("bext", -1);
    if (total == 0)
    {
        close();
        return openNotThisType;
    }
    // Only the chunk's own bytes: a short chunk leaves the fields it does not hold zero, and the chunk
    // that follows it is never taken for its coding history.
    seekRelative (8);
    const int64_t available = std::max<int64_t> (0, getFileSize() - tell());
    // The smallest of the chunk's stated body, the record's size and the bytes left in the file;
    // this keeps the read within the array whatever size the chunk claims.
    const auto count = static_cast<size_t> (
        std::min<int64_t> ({static_cast<int64_t> (total - 8u), static_cast<int64_t> (CBextChunk::bodySize), available}));
    uint8_t body[CBextChunk::bodySize] = {};
    const int64_t got = count > 0 ? read (body, static_cast<int64_t> (count)) : 0;
    bext.unpackBody (body, static_cast<size_t> (std::max<int64_t> (0, got)));

    readTags();
    // Must follow readTags: the file time stands in only when the chunk's date gave no year.
    if (! metaData.isYearSet())
        setDateFromFileTime();
    // Reading "bext" moved the file position, so it goes back to the start of the range.
    seekData (rangeStart);
    return openOk;
}

void CBwfFileRead::readTags()
{
    metaData.clear();
    static constexpr struct
    {
        unsigned field;
        size_t (CBextChunk::*get) (char*, size_t) const noexcept;
    } items[] = {{CAudioMetaData::title, &CBextChunk::getDescription},
                 {CAudioMetaData::artist, &CBextChunk::getOriginator},
                 {CAudioMetaData::date, &CBextChunk::getOriginationDate},
                 {CAudioMetaData::time, &CBextChunk::getOriginationTime},
                 {CAudioMetaData::software, &CBextChunk::getCodingHistory}};
    for (const auto& item : items)
    {
        CMultiString* field = metaData.getField (item.field);
        const size_t size = std::min<size_t> (field->getNarrowSize(), 129);
        (bext.*item.get) (field->clearNarrow(), size);
    }
}
