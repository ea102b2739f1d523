#pragma once

#include <cstddef>
#include <cstdint>

// The 128-byte ID3v1 block that may end an audio file. Its texts are ISO-8859-1; the getters hand them
// out as narrow text (UTF-8), cut at whole characters to the caller's capacity, padding blanks
// removed, always terminated.
class CID3v1
{
public:
    static constexpr size_t blockSize = 128;

    CID3v1() { clear(); }
    virtual ~CID3v1() = default;

    void clear() noexcept;
    // True when the block starts with "TAG" (it is then kept); otherwise the record is cleared.
    bool parse (const uint8_t* block) noexcept;

    size_t getTitle (char* buffer, size_t capacity) const noexcept;
    size_t getArtist (char* buffer, size_t capacity) const noexcept;
    size_t getAlbum (char* buffer, size_t capacity) const noexcept;
    size_t getYear (char* buffer, size_t capacity) const noexcept;
    // 29 bytes whatever byte 125 holds (zero in a v1.1 block, whose comment has 28 characters).
    size_t getComment (char* buffer, size_t capacity) const noexcept;
    int getTrack() const noexcept { return block[126]; }
    // The name of the genre index; empty for an index beyond the list.
    size_t getGenre (char* buffer, size_t capacity) const noexcept;
    // "YYYY-  -  " from a four-character year, else "    -  -  ".
    size_t getDate (char* buffer, size_t capacity) const noexcept;

    // Latin-1 bytes of a fixed field (up to the first zero) as UTF-8 in buffer: at most capacity - 1
    // bytes of whole characters; trailing blanks are removed unless the text ended at a zero byte.
    // Answers the length.
    static size_t copyField (const uint8_t* field, size_t width, char* buffer, size_t capacity) noexcept;

private:
    uint8_t block[blockSize];
};
