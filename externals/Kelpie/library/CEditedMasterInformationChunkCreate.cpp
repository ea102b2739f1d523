/*
 * Builds the chunk in memory so that it is complete after every call: reset() writes a 12-byte
 * header, each add call appends one sub-chunk at the end, and updateSize() then patches the header
 * to match. A text that storableLength() refuses counts as length 0, which drops a text chunk but
 * leaves a marker in place.
 */
#include "externals/Kelpie/library/CEditedMasterInformationChunkCreate.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>

namespace
{
// Length of a text that may be stored, 0 for none.
size_t storableLength (const char* text)
{
    const size_t len = text == nullptr ? 0 : std::strlen (text);
    // The upper limit keeps the rounding to even length and the added header bytes within 32 bits.
    return len == 0 || len > 0x7FFFFFF0u || kelpie::containsNonPrintable (text) ? 0 : len;
}
} // namespace

void CEditedMasterInformationChunkCreate::reset()
{
    CBinaryFileWriteBuffer::reset();
    writeBytes ("DIIN", 4);
    writeUInt (0, 8);
}

void CEditedMasterInformationChunkCreate::updateSize()
{
    setCursor (4);
    writeUInt (getSize() - 12u, 8);
    seekToEnd();
}

uint32_t CEditedMasterInformationChunkCreate::addTextChunk (const char* text, const char* id)
{
    const size_t len = storableLength (text);
    if (len == 0)
        return 0;
    const uint32_t even = static_cast<uint32_t> ((len + 1) & ~size_t {1});
    seekToEnd();
    char fourCC[4];
    kelpie::copyFourCC (fourCC, id);
    writeBytes (fourCC, 4);
    // The size covers the 4-byte count and the pad byte, while the count holds the bare length:
    // "Intro" gives size 10, count 5 and 22 bytes in all.
    writeUInt (4 + uint64_t {even}, 8);
    writeUInt (len, 4);
    writeBytes (text, static_cast<uint32_t> (len));
    if (even != len)
        writeUInt (0, 1);
    updateSize();
    return 16 + even;
}

uint32_t CEditedMasterInformationChunkCreate::addMarker (uint16_t hours, uint8_t minutes, uint8_t seconds,
                                                         uint32_t samples, int32_t offset, uint16_t markType,
                                                         uint16_t markChannel, uint16_t trackFlags, const char* text)
{
    const size_t len = storableLength (text);
    const uint32_t even = static_cast<uint32_t> ((len + 1) & ~size_t {1});
    const uint32_t before = seekToEnd();
    writeBytes ("MARK", 4);
    // 22 is the sum of the fixed fields, 2 + 1 + 1 + 4 + 4 + 2 + 2 + 2, and 4 for the text count.
    writeUInt (22 + uint64_t {even}, 8);
    writeUInt (hours, 2);
    writeUInt (minutes, 1);
    writeUInt (seconds, 1);
    writeUInt (samples, 4);
    writeUInt (static_cast<uint32_t> (offset), 4);
    writeUInt (markType, 2);
    writeUInt (markChannel, 2);
    writeUInt (trackFlags, 2);
    writeUInt (len, 4);
    if (len > 0)
    {
        writeBytes (text, static_cast<uint32_t> (len));
        if (even != len)
            writeUInt (0, 1);
    }
    updateSize();
    return getSize() - before;
}
