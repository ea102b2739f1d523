/*
 * Keeps an in-memory image of a Broadcast WAVE "bext" chunk and converts it to and from the 858
 * bytes of a file body. Setters put text into fixed-width fields through one shared store step,
 * and getters copy it out as terminated strings. Packing and unpacking walk the same fields in the
 * same order, so a change to one must be mirrored in the other.
 */
#include "externals/Kelpie/library/CBextChunk.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void CBextChunk::reset() noexcept
{
    // Clearing everything first also zeroes the UMID and the reserved bytes, which packBody writes
    // out as they are.
    std::memset (&image, 0, sizeof image);
    std::memcpy (image.id, "bext", 4);
    // The size counts the body alone, without the eight bytes of identifier and size field.
    image.size = bodySize;
}

template <size_t N>
size_t CBextChunk::store (char (&field)[N], const char* text) noexcept
{
    // strlen needs a real string, so null is stored like an empty text.
    if (text == nullptr)
        text = "";
    return kelpie::copyFixedText (field, N, text, std::strlen (text), true, false, 0);
}

template <size_t N>
size_t CBextChunk::setPrintable (char (&field)[N], const char* text) noexcept
{
    // Returning before store is what leaves the old field content intact.
    if (text == nullptr || kelpie::containsNonPrintable (text))
        return 0;
    return store (field, text);
}

template <size_t N>
size_t CBextChunk::get (const char (&field)[N], char* buffer, size_t size) noexcept
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::memset (buffer, 0, size);
    // One byte stays free for the terminator, and the limit of N ends the loop in a field filled
    // to its width. A 10-byte date needs a buffer of 11; with 10 only 9 characters arrive.
    const size_t limit = std::min (size - 1, N);
    size_t n = 0;
    while (n < limit && field[n] != 0)
    {
        buffer[n] = field[n];
        ++n;
    }
    while (n > 0 && buffer[n - 1] == ' ')
        buffer[--n] = 0;
    return n;
}

size_t CBextChunk::setDescription (const char* text) noexcept { return setPrintable (image.description, text); }
size_t CBextChunk::setOriginator (const char* text) noexcept { return setPrintable (image.originator, text); }
size_t CBextChunk::setOriginatorReference (const char* text) noexcept
{
    return setPrintable (image.originatorReference, text);
}
size_t CBextChunk::setOriginationDate (const char* text) noexcept
{
    return setPrintable (image.originationDate, text);
}
size_t CBextChunk::setOriginationTime (const char* text) noexcept
{
    return setPrintable (image.originationTime, text);
}
// Goes around the printable check, since the CR LF that ends a history line lies outside
// 0x20..0x7E and would be refused.
size_t CBextChunk::setCodingHistoryText (const char* text) noexcept { return store (image.codingHistory, text); }

// For example 44100, 16, 2 and "X" give "A=PCM,F=44100,W=16,M=stereo,T=X," and CR LF.
size_t CBextChunk::setCodingHistory (uint32_t rate, uint16_t bitsPerSample, uint16_t channels,
                                     const char* software) noexcept
{
    // The longest mode is "65535ch", seven characters and the terminator.
    char mode[16];
    if (channels == 1)
        std::snprintf (mode, sizeof mode, "monoral");
    else if (channels == 2)
        std::snprintf (mode, sizeof mode, "stereo");
    else
        std::snprintf (mode, sizeof mode, "%dch", static_cast<int> (channels));
    char line[1024];
    if (software != nullptr && ! kelpie::containsNonPrintable (software))
        std::snprintf (line, sizeof line, "A=PCM,F=%u,W=%u,M=%s,T=%s,\r\n", rate, static_cast<unsigned> (bitsPerSample),
                       mode, software);
    else
        std::snprintf (line, sizeof line, "A=PCM,F=%u,W=%u,M=%s,\r\n", rate, static_cast<unsigned> (bitsPerSample),
                       mode);
    return store (image.codingHistory, line);
}

size_t CBextChunk::getDescription (char* b, size_t s) const noexcept { return get (image.description, b, s); }
size_t CBextChunk::getOriginator (char* b, size_t s) const noexcept { return get (image.originator, b, s); }
size_t CBextChunk::getOriginatorReference (char* b, size_t s) const noexcept
{
    return get (image.originatorReference, b, s);
}
size_t CBextChunk::getOriginationDate (char* b, size_t s) const noexcept { return get (image.originationDate, b, s); }
size_t CBextChunk::getOriginationTime (char* b, size_t s) const noexcept { return get (image.originationTime, b, s); }
size_t CBextChunk::getCodingHistory (char* b, size_t s) const noexcept { return get (image.codingHistory, b, s); }

// The caller provides room for bodySize bytes; identifier and size are not written. Fields are
// copied one by one because the struct may hold padding: the texts end at offset 346 of the image,
// so the compiler usually aligns the time reference to 348.
void CBextChunk::packBody (uint8_t* out) const noexcept
{
    uint8_t* p = out;
    auto bytes = [&p] (const void* src, size_t n) {
        std::memcpy (p, src, n);
        p += n;
    };
    bytes (image.description, 256);
    bytes (image.originator, 32);
    bytes (image.originatorReference, 32);
    bytes (image.originationDate, 10);
    bytes (image.originationTime, 8);
    // The texts take 256 + 32 + 32 + 10 + 8 = 338 bytes, so the numbers lie at body offsets 338,
    // 342 and 346, and the UMID starts at 348.
    kelpie::packUIntLE (p, image.timeReferenceLow, 4);
    kelpie::packUIntLE (p + 4, image.timeReferenceHigh, 4);
    kelpie::packUIntLE (p + 8, image.version, 2);
    p += 10;
    bytes (image.umid, 64);
    bytes (image.reserved, 190);
    bytes (image.codingHistory, 256);
}

// Replaces every body field but leaves the image's identifier and size alone. With a count of 602
// the fixed part is filled and the coding history becomes all zero.
void CBextChunk::unpackBody (const uint8_t* in, size_t count) noexcept
{
    // A chunk shorter than the full body leaves the missing fields zero instead of taking the bytes of
    // whatever follows it in the file.
    uint8_t body[bodySize] = {};
    std::memcpy (body, in, std::min<size_t> (count, bodySize));
    const uint8_t* p = body;
    auto bytes = [&p] (void* dst, size_t n) {
        std::memcpy (dst, p, n);
        p += n;
    };
    bytes (image.description, 256);
    bytes (image.originator, 32);
    bytes (image.originatorReference, 32);
    bytes (image.originationDate, 10);
    bytes (image.originationTime, 8);
    image.timeReferenceLow = static_cast<uint32_t> (kelpie::unpackUIntLE (p, 4));
    image.timeReferenceHigh = static_cast<uint32_t> (kelpie::unpackUIntLE (p + 4, 4));
    image.version = static_cast<uint16_t> (kelpie::unpackUIntLE (p + 8, 2));
    p += 10;
    bytes (image.umid, 64);
    bytes (image.reserved, 190);
    bytes (image.codingHistory, 256);
}
