/*
 * Keeps a growing byte vector and a cursor that stays between 0 and the vector's size. Integers
 * are packed into a small local array and go through writeBytes, which extends the vector and
 * moves the cursor, so one write may overwrite, extend, or do both.
 */
#include "externals/Kelpie/library/CBinaryFileWriteBuffer.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>
#include <stdexcept>

void CBinaryFileWriteBuffer::writeUInt (uint64_t value, unsigned count)
{
    writeUIntLE (value, count);
}

void CBinaryFileWriteBuffer::reset()
{
    bytes.clear();
    cursor = 0;
}

void CBinaryFileWriteBuffer::writeBytes (const void* data, uint32_t count)
{
    // Summed in 64 bits, as a cursor near 4 GiB would wrap in 32. The check precedes the resize,
    // so a throw leaves bytes and cursor as they were.
    const uint64_t end = static_cast<uint64_t> (cursor) + count;
    if (end > UINT32_MAX)
        throw std::length_error ("chunk image beyond 4 GiB");
    if (end > bytes.size())
        bytes.resize (static_cast<size_t> (end), 0);
    if (count > 0)
        std::memcpy (bytes.data() + cursor, data, count);
    cursor = static_cast<uint32_t> (end);
}

void CBinaryFileWriteBuffer::writeUIntBE (uint64_t value, unsigned count)
{
    if (count > 8)
        count = 8;
    uint8_t b[8];
    kelpie::packUIntBE (b, value, count);
    writeBytes (b, count);
}

void CBinaryFileWriteBuffer::writeUIntLE (uint64_t value, unsigned count)
{
    if (count > 8)
        count = 8;
    uint8_t b[8];
    kelpie::packUIntLE (b, value, count);
    writeBytes (b, count);
}

const uint8_t* CBinaryFileWriteBuffer::getData() const
{
    return &bytes.at (0);
}

uint32_t CBinaryFileWriteBuffer::seekToEnd() noexcept
{
    cursor = getSize();
    return cursor;
}

void CBinaryFileWriteBuffer::setCursor (uint32_t position) noexcept
{
    cursor = position < getSize() ? position : getSize();
}
