/*
 * Builds an ID3v2.3 tag in memory. reset() writes the 10-byte tag header, and each added frame
 * goes through beginFrame(), the body writes and endFrame(), which fills in the frame size and
 * renews the tag size. The buffer is therefore a complete tag after each added frame.
 */
#include "externals/Kelpie/library/CID3v2_3Create.h"

#include "externals/Kelpie/library/CAudioMetaData.h"
#include "externals/Kelpie/library/CMultiString.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <cwchar>
#include <string>

namespace
{
// Longer texts are cut here in both encodings; it is also the size of the array in writeUtf16().
constexpr size_t maxTextUnits = 511;

bool isPrintableAscii (const wchar_t* text) noexcept
{
    // Control characters such as line breaks also count as not printable and switch the frame to
    // UTF-16.
    for (; *text != 0; ++text)
        if (*text < 0x20 || *text > 0x7E)
            return false;
    return true;
}

uint32_t syncsafe (uint32_t v) noexcept
{
    // Spreads 28 bits over four bytes of seven: 200 becomes 0x148, bytes 01 48, as 128 + 72.
    // Higher bits are lost.
    return (v & 0x7F) | (v & 0x3F80) << 1 | (v & 0x1FC000) << 2 | (v & 0xFE00000) << 3;
}

// Bounded copy of count characters from position from; stops early at the text's end.
std::wstring part (const wchar_t* text, size_t from, size_t count)
{
    // from must not lie behind the terminator, so callers check the length first.
    std::wstring out;
    for (size_t i = 0; i < count && text[from + i] != 0; ++i)
        out.push_back (text[from + i]);
    return out;
}
} // namespace

CID3v2_3Create::CID3v2_3Create()
{
    CID3v2_3Create::reset();
}

void CID3v2_3Create::reset()
{
    CBinaryFileWriteBuffer::reset();
    writeBytes ("ID3", 3);
    writeUInt (0x0300, 2);
    writeUInt (0, 1);
    writeUInt (0, 4);
}

uint32_t CID3v2_3Create::beginFrame (const char* id, uint32_t& sizeField)
{
    char fourCC[4];
    kelpie::copyFourCC (fourCC, id);
    writeBytes (fourCC, 4);
    // The size is not known yet; its position goes back to the caller, who hands it to endFrame().
    sizeField = getCursor();
    writeUInt (0, 4);
    writeUInt (0, 2);
    return getCursor();
}

uint32_t CID3v2_3Create::endFrame (uint32_t sizeField, uint32_t bodyStart)
{
    const uint32_t end = seekToEnd();
    // The frame size leaves out the 10 header bytes, but the answer includes them: "Abc" has a
    // body of 1 + 3 + 1 = 5 and adds 15.
    const uint32_t body = end - bodyStart;
    setCursor (sizeField);
    writeUInt (body, 4);
    // The tag size stands behind "ID3", two version bytes and one flag byte. It is syncsafe,
    // unlike the frame size above.
    setCursor (6);
    writeUInt (syncsafe (getSize() - 10u), 4);
    seekToEnd();
    return body + 10u;
}

void CID3v2_3Create::writeText (const wchar_t* text, bool utf16)
{
    if (! utf16)
    {
        size_t n = 0;
        for (; n < maxTextUnits && text[n] != 0; ++n)
        {
            const auto byte = static_cast<uint8_t> (text[n]);
            writeBytes (&byte, 1);
        }
        writeUInt (0, 1);
        return;
    }
    writeUtf16 (text);
}

void CID3v2_3Create::writeUtf16 (const wchar_t* text)
{
    char16_t units[maxTextUnits];
    const size_t n = kelpie::wideToUtf16 (text, units, maxTextUnits);
    for (size_t i = 0; i < n; ++i)
        writeUIntLE (units[i], 2);
    writeUIntLE (0, 2);
}

uint32_t CID3v2_3Create::addTextFrame (const wchar_t* text, const char* id)
{
    seekToEnd();
    if (text == nullptr || text[0] == 0)
        return 0;
    uint32_t sizeField = 0;
    const uint32_t bodyStart = beginFrame (id, sizeField);
    const bool utf16 = ! isPrintableAscii (text);
    writeUInt (utf16 ? 1 : 0, 1);
    // The byte order mark announces the little-endian units that writeUtf16() produces.
    if (utf16)
        writeUInt (0xFFFE, 2);
    writeText (text, utf16);
    return endFrame (sizeField, bodyStart);
}

uint32_t CID3v2_3Create::addUserTextFrame (const wchar_t* value, const char* id, const wchar_t* description)
{
    seekToEnd();
    if (value == nullptr || value[0] == 0)
        return 0;
    uint32_t sizeField = 0;
    const uint32_t bodyStart = beginFrame (id, sizeField);
    // One encoding byte covers both strings, so a single character outside ASCII in either turns
    // both into UTF-16.
    const bool utf16 = ! isPrintableAscii (value) || ! isPrintableAscii (description);
    writeUInt (utf16 ? 1 : 0, 1);
    if (utf16)
        writeUInt (0xFFFE, 2);
    // The description goes first; the terminator that writeText() adds separates it from the
    // value.
    writeText (description, utf16);
    writeText (value, utf16);
    return endFrame (sizeField, bodyStart);
}

uint32_t CID3v2_3Create::addComment (const wchar_t* text, const char* language, const wchar_t* description)
{
    seekToEnd();
    if (text == nullptr || text[0] == 0)
        return 0;
    uint32_t sizeField = 0;
    const uint32_t bodyStart = beginFrame ("COMM", sizeField);
    const bool utf16 = ! isPrintableAscii (text) || ! isPrintableAscii (description);
    writeUInt (utf16 ? 1 : 0, 1);
    // Exactly three bytes are taken, so language must point to at least that many.
    writeBytes (language, 3);
    if (utf16)
        writeUInt (0xFFFE, 2);
    writeText (description, utf16);
    writeText (text, utf16);
    return endFrame (sizeField, bodyStart);
}

uint32_t CID3v2_3Create::addDate (const wchar_t* text)
{
    // text must not be null here, as its length is taken before addTextFrame() could check it.
    const size_t len = std::wcslen (text);
    uint32_t added = 0;
    if (len >= 4)
        added += addTextFrame (part (text, 0, 4).c_str(), "TYER");
    // "2004-03-25" gives "2004" and, day first, "2503"; a text of 4 to 9 characters gives the year
    // alone.
    if (len >= 10)
        added += addTextFrame ((part (text, 8, 2) + part (text, 5, 2)).c_str(), "TDAT");
    return added;
}

uint32_t CID3v2_3Create::addTime (const wchar_t* text)
{
    if (std::wcslen (text) < 5)
        return 0;
    // "18:30:00" is stored as "1830"; the seconds are dropped.
    return addTextFrame ((part (text, 0, 2) + part (text, 3, 2)).c_str(), "TIME");
}

void CID3v2_3Create::addFileFields (const CAudioMetaData& metaData)
{
    // The fields are appended to what the buffer holds, so a second call without reset() would
    // repeat the date and time frames.
    const auto text = [&metaData] (unsigned field) { return metaData.getField (field)->getWide(); };
    addAlbum (text (CAudioMetaData::album));
    addTitle (text (CAudioMetaData::title));
    addArtist (text (CAudioMetaData::artist));
    addGenre (text (CAudioMetaData::genre));
    addDate (text (CAudioMetaData::date));
    addTime (text (CAudioMetaData::time));
    addEncoder (text (CAudioMetaData::software));
}
