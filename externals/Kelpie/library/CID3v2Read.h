#pragma once

#include "externals/Kelpie/library/CBinaryFile64.h"

#include <array>
#include <cstdint>
#include <vector>

// Reads the text frames of an ID3v2.2 tag (three-letter frame identifiers); CID3v2_3Read and
// CID3v2_4Read derive from it for versions 2.3 and 2.4. Each query clears the caller's buffer of
// capacity wide characters, stores at most capacity - 1 characters and a zero, and answers the count
// (0 when the tag has no such frame). The whole tag is read into memory at open, so the queries walk
// its frames without touching the file.
class CID3v2Read : public CBinaryFile64
{
public:
    CID3v2Read();
    ~CID3v2Read() override = default;

    uint64_t readUInt (unsigned count) override { return readUIntBE (count); }

    // 0 when a tag header stands at tagOffset, else 2 (the reader is then closed).
    int open (const wchar_t* path, int64_t tagOffset);
    void close();
    uint16_t getVersion() const noexcept { return version; }
    uint32_t getTagSize() const noexcept { return tagSize; }

    // The queries, by frame: album, sort forms, artists, composer, the "guitarist" user text, encoder,
    // tempo, grouping, track, disc, compilation, genre (references resolved), year, DDMM and HHMM.
    enum Query
    {
        album,
        albumSort,
        albumArtist,
        albumArtistSort,
        title,
        titleSort,
        artist,
        artistSort,
        composer,
        composerSort,
        bpm,
        grouping,
        track,
        disc,
        compilation,
        genre,
        dayMonth,
        hourMinute,
        numTextQueries
    };
    int getText (Query q, wchar_t* buffer, int capacity);
    int getAlbum (wchar_t* b, int c) { return getText (album, b, c); }
    int getAlbumSort (wchar_t* b, int c) { return getText (albumSort, b, c); }
    int getAlbumArtist (wchar_t* b, int c) { return getText (albumArtist, b, c); }
    int getAlbumArtistSort (wchar_t* b, int c) { return getText (albumArtistSort, b, c); }
    int getTitle (wchar_t* b, int c) { return getText (title, b, c); }
    int getTitleSort (wchar_t* b, int c) { return getText (titleSort, b, c); }
    int getArtist (wchar_t* b, int c) { return getText (artist, b, c); }
    int getArtistSort (wchar_t* b, int c) { return getText (artistSort, b, c); }
    int getComposer (wchar_t* b, int c) { return getText (composer, b, c); }
    int getComposerSort (wchar_t* b, int c) { return getText (composerSort, b, c); }
    int getGuitarist (wchar_t* b, int c) { return readUserText (b, c, userTextId(), L"guitarist"); }
    int getGuitaristSort (wchar_t* b, int c) { return readUserText (b, c, userTextId(), L"sort guitarist"); }
    int getEncoder (wchar_t* buffer, int capacity);
    int getBpm (wchar_t* b, int c) { return getText (bpm, b, c); }
    int getGrouping (wchar_t* b, int c) { return getText (grouping, b, c); }
    int getTrack (wchar_t* b, int c) { return getText (track, b, c); }
    int getDisc (wchar_t* b, int c) { return getText (disc, b, c); }
    int getCompilation (wchar_t* b, int c) { return getText (compilation, b, c); }
    int getGenre (wchar_t* buffer, int capacity);
    int getYear (wchar_t* buffer, int capacity);
    int getDayMonth (wchar_t* b, int c) { return getText (dayMonth, b, c); }
    int getHourMinute (wchar_t* b, int c) { return getText (hourMinute, b, c); }
    // YYYY-MM-DD and HH:MM:SS, blank where the tag says nothing.
    virtual int getDate (wchar_t* buffer, int capacity);
    virtual int getTime (wchar_t* buffer, int capacity);

protected:
    virtual bool parseHeader();
    virtual int readTextFrame (wchar_t* buffer, int capacity, const char* id);
    virtual int readUserText (wchar_t* buffer, int capacity, const char* id, const wchar_t* description);
    virtual bool findFrame (const char* id, bool fromStart);

    // Version traits.
    virtual const char* frameId (Query q) const;
    virtual const char* encoderId (int choice) const { return choice == 0 ? "TSS" : "TEN"; }
    virtual const char* yearId (int choice) const { return choice == 0 ? "TYE" : nullptr; }
    virtual const char* userTextId() const { return "TXX"; }
    virtual unsigned idLength() const { return 3; }
    virtual uint8_t forbiddenTagFlags() const { return 0xC0; }
    // Reads the frame size; false when the bytes are not in the file.
    virtual bool readFrameSize (uint32_t& size);
    virtual unsigned sizeLength() const { return 3; }
    virtual bool hasFrameFlags() const { return false; }
    // Bytes outside the frame size that the format flags announce.
    virtual unsigned extraBytes (uint8_t formatFlags) const { return 0; }

    // Reads the header of the frame at the position; false when it cannot be read whole.
    bool readFrameHeader (uint32_t& size, uint8_t& formatFlags);

    // The tag's bytes as read at open, addressed by file position: reads stop at the end of the tag
    // (or of the file, when the tag claims more than the file holds).
    int64_t readTag (void* dst, int64_t count) noexcept;
    // Most significant byte first; bytes beyond the tag read as zero.
    uint64_t readTagUInt (unsigned count) noexcept;
    // Absolute, clamped to 0 … the end of the tag's bytes; answers the new position.
    int64_t seekTag (int64_t position) noexcept;
    int64_t skipTag (int64_t delta) noexcept { return seekTag (cursor + delta); }
    int64_t tagPosition() const noexcept { return cursor; }

    int decodeBody (wchar_t* buffer, int capacity, int64_t frameEnd);
    static uint32_t decodeSyncsafe (const uint8_t* b) noexcept;

    char identifier[3];
    uint16_t version = 0;
    uint8_t flags = 0;
    uint32_t tagSize = 0;
    int64_t framesStart = 0;
    int64_t framesEnd = 0;
    int64_t tagOffset = 0;

private:
    // The header and every byte the size announces, as far as the file holds them.
    bool loadTag();

    std::vector<uint8_t> tagBytes;
    int64_t cursor = 0;

    // The walk over the frames is done once and remembered (frame IDs and header positions, up to where
    // the walk stops).
    void indexFrames();
    std::vector<std::pair<std::array<char, 4>, int64_t>> frameIndex;
    bool framesIndexed = false;
};
