#include "externals/Kelpie/library/CID3v1.h"

#include "externals/Kelpie/library/ID3v1Genres.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void CID3v1::clear() noexcept
{
    std::memset (block, 0, sizeof block);
}

bool CID3v1::parse (const uint8_t* in) noexcept
{
    if (in == nullptr || std::memcmp (in, "TAG", 3) != 0)
    {
        clear();
        return false;
    }
    std::memcpy (block, in, sizeof block);
    return true;
}

size_t CID3v1::copyField (const uint8_t* field, size_t width, char* buffer, size_t capacity) noexcept
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    std::memset (buffer, 0, capacity);
    size_t out = 0;
    size_t i = 0;
    for (; i < width && field[i] != 0; ++i)
    {
        const uint8_t c = field[i];
        // A character that does not fit whole is left out with everything behind it.
        const size_t need = c < 0x80 ? 1 : 2;
        if (out + need > capacity - 1)
            break;
        if (need == 1)
            buffer[out++] = static_cast<char> (c);
        else
        {
            buffer[out++] = static_cast<char> (0xC0 | (c >> 6));
            buffer[out++] = static_cast<char> (0x80 | (c & 0x3F));
        }
    }
    // Blanks pad a field up to its width; trailing blanks go from the last position the copy
    // filled. Only a text that ended in a zero byte before the copy was full keeps its blanks: a
    // copy cut short by the buffer is trimmed like a full field.
    const bool endedAtZero = i < width && field[i] == 0 && out < capacity - 1;
    if (! endedAtZero)
        while (out > 0 && buffer[out - 1] == ' ')
            buffer[--out] = 0;
    return out;
}

size_t CID3v1::getTitle (char* b, size_t c) const noexcept { return copyField (block + 3, 30, b, c); }
size_t CID3v1::getArtist (char* b, size_t c) const noexcept { return copyField (block + 33, 30, b, c); }
size_t CID3v1::getAlbum (char* b, size_t c) const noexcept { return copyField (block + 63, 30, b, c); }
size_t CID3v1::getYear (char* b, size_t c) const noexcept { return copyField (block + 93, 4, b, c); }
size_t CID3v1::getComment (char* b, size_t c) const noexcept { return copyField (block + 97, 29, b, c); }

size_t CID3v1::getGenre (char* buffer, size_t capacity) const noexcept
{
    if (buffer == nullptr || capacity == 0)
        return 0;
    std::memset (buffer, 0, capacity);
    const char* name = kelpie::getID3v1GenreName (block[127]);
    if (name == nullptr)
        return 0;
    const size_t n = std::min (std::strlen (name), capacity - 1);
    std::memcpy (buffer, name, n);
    return n;
}

size_t CID3v1::getDate (char* buffer, size_t capacity) const noexcept
{
    char year[5];
    char date[17];
    if (getYear (year, sizeof year) == 4)
        std::snprintf (date, sizeof date, "%s-  -  ", year);
    else
        std::snprintf (date, sizeof date, "    -  -  ");
    return copyField (reinterpret_cast<const uint8_t*> (date), 16, buffer, capacity);
}
