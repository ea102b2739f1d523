/*
 * Reads what version 2.4 tags store differently from 2.3. Date and time are both cut from one
 * "TDRC" stamp, and parts the stamp lacks stay blank in a fixed-width result.
 */
#include "externals/Kelpie/library/CID3v2_4Read.h"

#include <algorithm>
#include <cwchar>

bool CID3v2_4Read::parseHeader()
{
    if (! CID3v2Read::parseHeader())
        return false;
    if ((flags & 0x40) != 0)
    {
        uint8_t b[4];
        if (readTag (b, 4) != 4)
            return false;
        // This size counts its own four bytes, so it is added to the end of the 10-byte tag header
        // and not to the read position.
        framesStart = tagOffset + 10 + decodeSyncsafe (b);
    }
    return true;
}

bool CID3v2_4Read::readFrameSize (uint32_t& size)
{
    uint8_t b[4];
    if (readTag (b, 4) != 4)
        return false;
    // Seven bits per byte: 00 00 02 01 is 2 * 128 + 1 = 257.
    size = decodeSyncsafe (b);
    return true;
}

unsigned CID3v2_4Read::extraBytes (uint8_t formatFlags) const
{
    return ((formatFlags & 0x01) != 0 ? 4u : 0u) + ((formatFlags & 0x04) != 0 ? 1u : 0u);
}

// "2004-05" gives "2004-05-  "; with no usable stamp the blank pattern is still delivered. The
// capacity must be at least 1.
int CID3v2_4Read::getDate (wchar_t* buffer, int capacity)
{
    wchar_t stamp[24];
    const int length = readTextFrame (stamp, 24, "TDRC");
    wchar_t result[11] = L"    -  -  ";
    if (length >= 4)
    {
        std::copy (stamp, stamp + 4, result);
        if (length >= 7)
        {
            std::copy (stamp + 5, stamp + 7, result + 5);
            if (length >= 10)
                std::copy (stamp + 8, stamp + 10, result + 8);
        }
    }
    // Clearing everything first supplies the terminator, since at most capacity - 1 characters
    // follow.
    std::wmemset (buffer, 0, static_cast<size_t> (capacity));
    const size_t n = std::min<size_t> (10, static_cast<size_t> (capacity - 1));
    std::wmemcpy (buffer, result, n);
    return static_cast<int> (n);
}

// The hour starts at character 11, so "2004-05-06T07:08" gives "07:08:  ". The capacity must be at
// least 1.
int CID3v2_4Read::getTime (wchar_t* buffer, int capacity)
{
    wchar_t stamp[24];
    const int length = readTextFrame (stamp, 24, "TDRC");
    wchar_t result[9] = L"  :  :  ";
    if (length >= 13)
    {
        std::copy (stamp + 11, stamp + 13, result);
        if (length >= 16)
        {
            std::copy (stamp + 14, stamp + 16, result + 3);
            if (length >= 19)
                std::copy (stamp + 17, stamp + 19, result + 6);
        }
    }
    std::wmemset (buffer, 0, static_cast<size_t> (capacity));
    const size_t n = std::min<size_t> (8, static_cast<size_t> (capacity - 1));
    std::wmemcpy (buffer, result, n);
    return static_cast<int> (n);
}
