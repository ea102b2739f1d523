/*
 * Builds the list chunk in memory, correcting its size field after each added item so the buffer
 * is complete between calls.
 */
#include "externals/Kelpie/library/CListInfoChunkCreate.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>

CListInfoChunkCreate::CListInfoChunkCreate()
{
    CListInfoChunkCreate::reset();
}

void CListInfoChunkCreate::reset()
{
    CBinaryFileWriteBuffer::reset();
    writeBytes ("LIST", 4);
    writeUInt (4, 4);
    writeBytes ("INFO", 4);
}

uint32_t CListInfoChunkCreate::addItem (const char* text, const char* id)
{
    seekToEnd();
    // Refusal comes before any write, leaving the chunk unchanged.
    const size_t len = std::strlen (text);
    if (len == 0 || kelpie::containsNonPrintable (text) || len > 0xFFFF)
        return 0;
    const uint32_t pad = (len % 2 == 1) ? 1u : 2u;
    char fourCC[4];
    kelpie::copyFourCC (fourCC, id);
    writeBytes (fourCC, 4);
    // The stored size includes the zero bytes: "abc" gives 4, "abcd" gives 6.
    writeUInt (len + pad, 4);
    writeBytes (text, static_cast<uint32_t> (len));
    const uint8_t zeros[2] = {0, 0};
    writeBytes (zeros, pad);
    // With "abc" as the only item the buffer holds 24 bytes and this field 16.
    setCursor (4);
    writeUInt (getSize() - 8u, 4);
    seekToEnd();
    return static_cast<uint32_t> (len) + pad + 8u;
}
