#pragma once

#include "externals/Kelpie/library/CBinaryFileWriteBuffer.h"

class CAudioMetaData;

// Builds an ID3v2.3 tag of text frames in memory (no padding, extended header or footer). The header
// size is kept current after every frame, so the buffer is a complete tag at any moment. Texts of
// printable ASCII use encoding 0, all others UTF-16 with a byte-order mark (encoding 1).
class CID3v2_3Create : public CBinaryFileWriteBuffer
{
public:
    CID3v2_3Create();
    ~CID3v2_3Create() override = default;

    void writeUInt (uint64_t value, unsigned count) override { writeUIntBE (value, count); }
    // Back to the bare 10-byte header.
    void reset() override;

    // Each answers the bytes added; an empty text adds nothing.
    uint32_t addAlbum (const wchar_t* text) { return addTextFrame (text, "TALB"); }
    uint32_t addTitle (const wchar_t* text) { return addTextFrame (text, "TIT2"); }
    uint32_t addArtist (const wchar_t* text) { return addTextFrame (text, "TPE1"); }
    uint32_t addGenre (const wchar_t* text) { return addTextFrame (text, "TCON"); }
    uint32_t addEncoder (const wchar_t* text) { return addTextFrame (text, "TSSE"); }
    // YYYY-MM-DD: "TYER" from the year (4 characters or more), "TDAT" as DDMM (10 or more).
    uint32_t addDate (const wchar_t* text);
    // HH:MM:SS: "TIME" as HHMM (5 characters or more).
    uint32_t addTime (const wchar_t* text);
    uint32_t addYear (const wchar_t* text) { return addTextFrame (text, "TYER"); }
    uint32_t addDayMonth (const wchar_t* text) { return addTextFrame (text, "TDAT"); }
    uint32_t addHourMinute (const wchar_t* text) { return addTextFrame (text, "TIME"); }
    // What a written audio file carries: album, title, artist, genre, date, time and encoder, in that order.
    void addFileFields (const CAudioMetaData& metaData);
    uint32_t addTextFrame (const wchar_t* text, const char* id);
    uint32_t addUserTextFrame (const wchar_t* value, const char* id, const wchar_t* description);
    uint32_t addGuitarist (const wchar_t* text) { return addUserTextFrame (text, "TXXX", L"guitarist"); }
    uint32_t addGuitaristSort (const wchar_t* text) { return addUserTextFrame (text, "TXXX", L"sort guitarist"); }
    uint32_t addComment (const wchar_t* text, const char* language, const wchar_t* description);
    // At most 511 UTF-16 units of the text and a zero unit, little-endian, at the cursor.
    void writeUtf16 (const wchar_t* text);

    // The tag length when it holds at least one frame, else 0.
    uint32_t getTagSize() const noexcept { return getSize() > 10 ? getSize() : 0; }

private:
    uint32_t beginFrame (const char* id, uint32_t& sizeField);
    uint32_t endFrame (uint32_t sizeField, uint32_t bodyStart);
    void writeText (const wchar_t* text, bool utf16);
};
