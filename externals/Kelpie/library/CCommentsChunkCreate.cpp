/*
 * Each comment is appended at the end of the image, after which the cursor goes back to rewrite
 * the chunk size and the comment count, so the image is complete after every call. A refused
 * comment changes nothing, as the checks come before the first write.
 */
#include "externals/Kelpie/library/CCommentsChunkCreate.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>

uint32_t getChunkDataSizeOver14 (const CBinaryFileWriteBuffer& buffer) noexcept
{
    return buffer.getSize() > 14 ? buffer.getSize() : 0;
}

void CCommentsChunkCreate::reset()
{
    CBinaryFileWriteBuffer::reset();
    count = 0;
    writeBytes ("COMT", 4);
    writeUInt (2, 8);
    writeUInt (0, 2);
}

uint32_t CCommentsChunkCreate::addComment (const char* text, uint16_t type, uint16_t reference, int year, int month,
                                           int day, int hour, int minutes)
{
    const size_t len = text == nullptr ? 0 : std::strlen (text);
    if (len == 0 || len > 0x7FFFFFF0u || kelpie::containsNonPrintable (text) || count == 0xFFFF)
        return 0;
    const uint32_t before = seekToEnd();
    const bool stamped = year != 0;
    writeUInt (stamped ? static_cast<uint16_t> (year) : 0u, 2);
    writeUInt (stamped ? static_cast<uint8_t> (month) : 0u, 1);
    writeUInt (stamped ? static_cast<uint8_t> (day) : 0u, 1);
    writeUInt (stamped ? static_cast<uint8_t> (hour) : 0u, 1);
    writeUInt (stamped ? static_cast<uint8_t> (minutes) : 0u, 1);
    writeUInt (type, 2);
    writeUInt (reference, 2);
    writeUInt (len, 4);
    writeBytes (text, static_cast<uint32_t> (len));
    if ((len & 1u) != 0)
        writeUInt (0, 1);
    const uint32_t added = getSize() - before;
    ++count;
    setCursor (4);
    // The size leaves out the 12 bytes of ID and size field. A first comment "abc" adds 14 + 3 + 1
    // = 18 bytes, the image is 32 long and the size is 20: the 2-byte count and the 18.
    writeUInt (getSize() - 12u, 8);
    writeUInt (count, 2);
    seekToEnd();
    return added;
}
