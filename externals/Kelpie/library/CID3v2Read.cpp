/*
 * Loads a tag into memory on open and answers text queries by walking its frames there. loadTag()
 * fills tagBytes, parseHeader() sets the frame range, and from then on readTag() and seekTag()
 * move a cursor that is still expressed as a file position. Single-text queries find their frame
 * through an index built on first use, while readUserText() walks on from the cursor, because
 * several frames may share one ID. decodeBody() turns the frame body into wide characters. The
 * queries share the cursor, so they must not run concurrently on one object.
 */
#include "externals/Kelpie/library/CID3v2Read.h"

#include "externals/Kelpie/library/ID3v1Genres.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace
{
// Fits the 512-byte scratch buffer of decodeBody() and gives at most 255 UTF-16 units for its
// array of 256; longer texts are cut.
constexpr int64_t maxTextBytes = 511;

// Must keep the order of the Query enum, whose values index it: title is 4 and picks "TT2".
const char* const ids22[CID3v2Read::numTextQueries] = {"TAL", "TSA", "TP2", "TS2", "TT2", "TST",
                                                       "TP1", "TSP", "TCM", "TSC", "TBP", "TT1",
                                                       "TRK", "TPA", "TCP", "TCO", "TDA", "TIM"};

// Copies count characters into dst with strncpy rules: a shorter source pads with zeros.
void boundedCopy (wchar_t* dst, const wchar_t* src, size_t count) noexcept
{
    // Adds no terminator after a full copy, so the callers can patch one field of a longer
    // template and keep the separators behind it.
    size_t i = 0;
    for (; i < count && src[i] != 0; ++i)
        dst[i] = src[i];
    for (; i < count; ++i)
        dst[i] = 0;
}

int storeResult (const wchar_t* text, wchar_t* buffer, int capacity) noexcept
{
    // The buffer is cleared before text is read, so text must not point into it. capacity must be
    // at least 1, or capacity - 1 would wrap to a huge count.
    std::wmemset (buffer, 0, static_cast<size_t> (capacity));
    const size_t n = std::min (std::wcslen (text), static_cast<size_t> (capacity - 1));
    std::wmemcpy (buffer, text, n);
    return static_cast<int> (n);
}
} // namespace

CID3v2Read::CID3v2Read() : CBinaryFile64 (Mode::read)
{
    std::memcpy (identifier, "ID3", 3);
}

int CID3v2Read::open (const wchar_t* path, int64_t offset)
{
    close();
    if (CBinaryFile64::open (path) == -1)
        return 2;
    // Set after close(), which zeroes it, and before loadTag() and parseHeader(), which start from
    // it.
    tagOffset = offset;
    if (! loadTag() || ! parseHeader())
    {
        close();
        return 2;
    }
    return 0;
}

void CID3v2Read::close()
{
    CBinaryFile64::close();
    std::memcpy (identifier, "ID3", 3);
    version = 0;
    flags = 0;
    tagSize = 0;
    framesStart = framesEnd = tagOffset = 0;
    tagBytes.clear();
    cursor = 0;
    // The index holds positions within the old tag, so it has to go together with the bytes.
    frameIndex.clear();
    framesIndexed = false;
}

bool CID3v2Read::loadTag()
{
    // One read for the whole tag: the queries then cost no system calls. Nothing is allocated beyond
    // what the file holds, whatever the header claims.
    uint8_t h[10];
    if (tagOffset < 0 || seek (tagOffset, 0) != tagOffset || read (h, 10) != 10 || std::memcmp (h, "ID3", 3) != 0)
        return false;
    const int64_t left = getFileSize() - tagOffset;
    // With 300 bytes left in the file, a header that claims 1000 gives 300 here instead of 1010.
    const int64_t wanted = std::min<int64_t> (10 + static_cast<int64_t> (decodeSyncsafe (h + 6)), left);
    if (wanted < 10)
        return false;
    tagBytes.resize (static_cast<size_t> (wanted));
    std::memcpy (tagBytes.data(), h, 10);
    int64_t got = 10;
    // A read may deliver less than asked for, so it is repeated until nothing more comes; the
    // vector then shrinks to what arrived, which makes its size the real end of the tag.
    while (got < wanted)
    {
        const int64_t n = read (tagBytes.data() + got, wanted - got);
        if (n <= 0)
            break;
        got += n;
    }
    tagBytes.resize (static_cast<size_t> (got));
    cursor = tagOffset;
    return true;
}

int64_t CID3v2Read::readTag (void* dst, int64_t count) noexcept
{
    const int64_t end = tagOffset + static_cast<int64_t> (tagBytes.size());
    // The cursor can stand before the tag, since seekTag() clamps to 0 and not to tagOffset. Near
    // the end the count is cut short, and callers that need a whole field compare the answer with
    // what they asked for.
    if (count <= 0 || cursor < tagOffset || cursor >= end)
        return 0;
    const int64_t n = std::min (count, end - cursor);
    std::memcpy (dst, tagBytes.data() + (cursor - tagOffset), static_cast<size_t> (n));
    cursor += n;
    return n;
}

uint64_t CID3v2Read::readTagUInt (unsigned count) noexcept
{
    uint8_t b[8] = {};
    count = std::min (count, 8u);
    readTag (b, count);
    return kelpie::unpackUIntBE (b, count);
}

int64_t CID3v2Read::seekTag (int64_t position) noexcept
{
    // A seek past the end stops at the end without an error; the frame walks notice it by
    // comparing positions before and after.
    cursor = std::clamp<int64_t> (position, 0, tagOffset + static_cast<int64_t> (tagBytes.size()));
    return cursor;
}

uint32_t CID3v2Read::decodeSyncsafe (const uint8_t* b) noexcept
{
    // Each byte carries seven bits, the top one being ignored: 00 00 02 01 is 2 * 128 + 1 = 257.
    return static_cast<uint32_t> ((b[0] & 0x7F) << 21 | (b[1] & 0x7F) << 14 | (b[2] & 0x7F) << 7 | (b[3] & 0x7F));
}

bool CID3v2Read::parseHeader()
{
    uint8_t h[10];
    if (seekTag (tagOffset) != tagOffset || readTag (h, 10) != 10 || std::memcmp (h, "ID3", 3) != 0)
        return false;
    version = static_cast<uint16_t> (h[3] << 8 | h[4]);
    flags = h[5];
    tagSize = decodeSyncsafe (h + 6);
    framesStart = tagOffset + 10;
    // This is the end the header claims and may lie beyond the bytes held; the walks then stop at
    // a short read.
    framesEnd = framesStart + tagSize;
    return true;
}

const char* CID3v2Read::frameId (Query q) const
{
    return ids22[q];
}

bool CID3v2Read::readFrameSize (uint32_t& size)
{
    uint8_t b[3];
    if (readTag (b, 3) != 3)
        return false;
    // Unlike the tag size this is a plain big-endian number: 00 01 02 is 258.
    size = static_cast<uint32_t> (kelpie::unpackUIntBE (b, 3));
    return true;
}

bool CID3v2Read::readFrameHeader (uint32_t& size, uint8_t& formatFlags)
{
    char id[4];
    // Expects the cursor on a frame ID, where findFrame() leaves it, and ends on the first byte
    // after the header.
    if (readTag (id, idLength()) != static_cast<int64_t> (idLength()) || ! readFrameSize (size))
        return false;
    formatFlags = 0;
    if (hasFrameFlags())
    {
        uint8_t f[2];
        if (readTag (f, 2) != 2)
            return false;
        formatFlags = f[1];
    }
    return true;
}

void CID3v2Read::indexFrames()
{
    // Set before the walk, so that a tag whose walk breaks off early is not walked again for each
    // query.
    framesIndexed = true;
    frameIndex.clear();
    seekTag (framesStart);
    const unsigned idLen = idLength();
    for (;;)
    {
        const int64_t at = tagPosition();
        if (at >= framesEnd)
            return;
        std::array<char, 4> frame {};
        uint32_t size = 0;
        // A size of 0 ends the walk, as the zero bytes that pad a tag after its last frame read as
        // such a frame.
        if (readTag (frame.data(), idLen) != static_cast<int64_t> (idLen) || ! readFrameSize (size) || size == 0)
            return;
        // Recorded before the body is skipped, so a frame cut off by the end of the data can still
        // be found and read in part.
        frameIndex.emplace_back (frame, at);
        unsigned extra = 0;
        if (hasFrameFlags())
        {
            uint8_t f[2];
            if (readTag (f, 2) != 2)
                return;
            extra = extraBytes (f[1]);
        }
        const int64_t before = tagPosition();
        // In a 2.2 tag at offset 0 the first frame starts at 10 and its body at 16; with size 6
        // the next frame starts at 22. Without progress the loop would never end, so it stops.
        if (skipTag (static_cast<int64_t> (size) + extra) <= before)
            return;
    }
}

bool CID3v2Read::findFrame (const char* id, bool fromStart)
{
    // Tag flags listed by the version, such as unsynchronisation, change how the bytes must be
    // read, so such a tag answers no query.
    if (! isOpen() || (flags & forbiddenTagFlags()) != 0)
        return false;
    const unsigned idLen = idLength();
    if (fromStart)
    {
        if (! framesIndexed)
            indexFrames();
        // Among frames with the same ID the first one wins.
        for (const auto& [frame, at] : frameIndex)
            if (std::memcmp (frame.data(), id, idLen) == 0)
            {
                seekTag (at);
                return true;
            }
        return false;
    }
    // This walk starts at the cursor, which must stand on a frame header, and leaves the index
    // alone.
    for (;;)
    {
        if (tagPosition() >= framesEnd)
            return false;
        char frame[4];
        uint32_t size = 0;
        if (readTag (frame, idLen) != static_cast<int64_t> (idLen) || ! readFrameSize (size) || size == 0)
            return false;
        if (std::memcmp (frame, id, idLen) == 0)
        {
            // Steps back over ID and size, 6 bytes in version 2.2, so that both branches leave the
            // cursor where readFrameHeader() expects it.
            skipTag (-static_cast<int64_t> (idLen + sizeLength()));
            return true;
        }
        unsigned extra = 0;
        if (hasFrameFlags())
        {
            uint8_t f[2];
            if (readTag (f, 2) != 2)
                return false;
            extra = extraBytes (f[1]);
        }
        const int64_t before = tagPosition();
        if (skipTag (static_cast<int64_t> (size) + extra) <= before)
            return false; // the tag runs past the end of the file
    }
}

int CID3v2Read::decodeBody (wchar_t* buffer, int capacity, int64_t frameEnd)
{
    // The first body byte selects the encoding: 0 is ISO-8859-1, 1 is UTF-16 with a byte order
    // mark, 2 is UTF-16 big-endian, and other values are taken as UTF-8.
    const auto encoding = static_cast<uint8_t> (readTagUInt (1));
    int64_t remaining = frameEnd - tagPosition();
    uint8_t scratch[512];
    if (encoding == 1 || encoding == 2)
    {
        bool bigEndian = true;
        if (encoding == 1)
        {
            bigEndian = readTagUInt (2) == 0xFEFF;
            remaining -= 2;
        }
        // remaining turns negative when the body is too short for its encoding byte and mark; the
        // clamp makes that an empty text.
        const int64_t n = std::clamp<int64_t> (remaining, 0, maxTextBytes);
        const int64_t got = n > 0 ? std::max<int64_t> (0, readTag (scratch, n)) : 0;
        char16_t units[256];
        // An odd last byte is dropped: 511 bytes make 255 units.
        const size_t count = static_cast<size_t> (got / 2);
        for (size_t i = 0; i < count; ++i)
            units[i] = bigEndian ? static_cast<char16_t> (scratch[2 * i] << 8 | scratch[2 * i + 1])
                                 : static_cast<char16_t> (scratch[2 * i + 1] << 8 | scratch[2 * i]);
        return static_cast<int> (kelpie::utf16ToWide (units, count, buffer, static_cast<size_t> (capacity)));
    }
    const int64_t n = std::clamp<int64_t> (remaining, 0, maxTextBytes);
    const int64_t got = n > 0 ? std::max<int64_t> (0, readTag (scratch, n)) : 0;
    if (encoding == 0)
    {
        // ISO-8859-1: every byte is its own code point, so accented names survive whole.
        const size_t count = std::min (static_cast<size_t> (got), static_cast<size_t> (capacity - 1));
        std::wmemset (buffer, 0, static_cast<size_t> (capacity));
        // Zeros are copied like other characters, so a second string behind the first stays in the
        // buffer. The answer counts only the first, and readUserText() picks up the other.
        for (size_t i = 0; i < count; ++i)
            buffer[i] = static_cast<wchar_t> (scratch[i]);
        return static_cast<int> (std::wcslen (buffer));
    }
    return static_cast<int> (kelpie::utf8ToWide (scratch, static_cast<size_t> (got), buffer,
                                                 static_cast<size_t> (capacity)));
}

int CID3v2Read::readTextFrame (wchar_t* buffer, int capacity, const char* id)
{
    std::wmemset (buffer, 0, static_cast<size_t> (capacity));
    if (id == nullptr || ! findFrame (id, true))
        return 0;
    uint32_t size = 0;
    uint8_t formatFlags = 0;
    // Format flags announce a body that is compressed, encrypted or otherwise not plain text, so
    // the answer is empty.
    if (! readFrameHeader (size, formatFlags) || formatFlags != 0)
        return 0;
    return decodeBody (buffer, capacity, tagPosition() + size);
}

int CID3v2Read::readUserText (wchar_t* buffer, int capacity, const char* id, const wchar_t* description)
{
    if (! isOpen())
    {
        std::wmemset (buffer, 0, static_cast<size_t> (capacity));
        return 0;
    }
    // Starting at the first frame makes the result independent of where an earlier query left the
    // cursor.
    seekTag (framesStart);
    const size_t descLength = std::wcslen (description);
    for (;;)
    {
        std::wmemset (buffer, 0, static_cast<size_t> (capacity));
        if (! findFrame (id, false))
            return 0;
        uint32_t size = 0;
        uint8_t formatFlags = 0;
        if (! readFrameHeader (size, formatFlags))
            return 0;
        const int64_t bodyStart = tagPosition();
        if (formatFlags != 0)
        {
            // The extra bytes lie outside the frame size and must be skipped too, or the next
            // header would be read from the wrong place.
            if (skipTag (static_cast<int64_t> (size) + extraBytes (formatFlags)) <= bodyStart)
                return 0;
            continue;
        }
        const int64_t frameEnd = bodyStart + size;
        decodeBody (buffer, capacity, frameEnd);
        // The buffer now holds description, zero, value; the comparison stops at that zero.
        if (std::wcscmp (buffer, description) == 0)
        {
            // The description takes room in the caller's buffer: "guitarist" puts the value at
            // index 10, so a capacity of 10 yields nothing and one of 20 leaves at most 9
            // characters of value.
            if (descLength + 1 >= static_cast<size_t> (capacity))
            {
                std::wmemset (buffer, 0, static_cast<size_t> (capacity));
                return 0;
            }
            const wchar_t* value = buffer + descLength + 1;
            const size_t n = std::min (std::wcslen (value), static_cast<size_t> (capacity - 1));
            // Source and target overlap in the same buffer, hence a move instead of a copy.
            std::wmemmove (buffer, value, n);
            std::wmemset (buffer + n, 0, static_cast<size_t> (capacity) - n);
            return static_cast<int> (n);
        }
        if (seekTag (frameEnd) <= bodyStart && size > 0)
            return 0;
    }
}

int CID3v2Read::getText (Query q, wchar_t* buffer, int capacity)
{
    return readTextFrame (buffer, capacity, frameId (q));
}

int CID3v2Read::getEncoder (wchar_t* buffer, int capacity)
{
    const int n = readTextFrame (buffer, capacity, encoderId (0));
    // The second read clears the buffer again, so it is made only when the first found nothing.
    return n > 0 ? n : readTextFrame (buffer, capacity, encoderId (1));
}

int CID3v2Read::getYear (wchar_t* buffer, int capacity)
{
    const int n = readTextFrame (buffer, capacity, yearId (0));
    // In this version the second ID is null, so one lookup decides.
    if (n > 0 || yearId (1) == nullptr)
        return n;
    return readTextFrame (buffer, capacity, yearId (1));
}

int CID3v2Read::getGenre (wchar_t* buffer, int capacity)
{
    const int n = getText (genre, buffer, capacity);
    // "(1)" is the shortest reference, and "((" opens a text that really begins with a
    // parenthesis.
    if (n < 3 || buffer[0] != L'(' || buffer[1] == L'(')
        return n;
    if (buffer[1] == L'R' && buffer[2] == L'X')
        return storeResult (L"Remix", buffer, capacity);
    if (buffer[1] == L'C' && buffer[2] == L'R')
        return storeResult (L"Cover", buffer, capacity);
    // Only a reference of digits closed by ")" names a list entry; "(xyz)" is a genre of its own.
    long number = 0;
    const wchar_t* p = buffer + 1;
    // The bound keeps number from overflowing: "(12345)" stops at 1234 with "5" next, which is no
    // ")", and the text stays as it is. "(17)" becomes the name of entry 17.
    for (; *p >= L'0' && *p <= L'9' && number <= 1000; ++p)
        number = number * 10 + (*p - L'0');
    if (p == buffer + 1 || *p != L')')
        return n;
    const char* name = kelpie::getID3v1GenreName (static_cast<int> (number));
    if (name == nullptr)
        return n;
    wchar_t wide[64];
    kelpie::narrowToWide (name, wide, 64);
    return storeResult (wide, buffer, capacity);
}

int CID3v2Read::getDate (wchar_t* buffer, int capacity)
{
    wchar_t result[11] = L"    -  -  ";
    wchar_t part[5];
    if (getYear (part, 5) > 0)
        boundedCopy (result, part, 4);
    if (getDayMonth (part, 5) > 0)
    {
        // The frame holds DDMM: year "2004" with "2503" gives "2004-03-25".
        boundedCopy (result + 5, part + 2, 2);
        boundedCopy (result + 8, part, 2);
    }
    return storeResult (result, buffer, capacity);
}

int CID3v2Read::getTime (wchar_t* buffer, int capacity)
{
    wchar_t result[9] = L"  :  :  ";
    wchar_t part[5];
    if (getHourMinute (part, 5) > 0)
    {
        boundedCopy (result, part, 2);
        boundedCopy (result + 3, part + 2, 2);
        // The frame has no seconds, so "1830" becomes "18:30:00"; without a frame the blank
        // template is returned.
        boundedCopy (result + 6, L"00", 2);
    }
    return storeResult (result, buffer, capacity);
}
