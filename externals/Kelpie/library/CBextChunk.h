#pragma once

#include <cstddef>
#include <cstdint>

// The "bext" chunk of a Broadcast WAVE file in memory: the 602-byte fixed part (texts, time reference,
// version, UMID, reserved bytes) and a coding history of 256 bytes, 858 bytes of body in all. Text
// fields are fixed-width, zero-filled, without a terminator when the text fills the width.
class CBextChunk
{
public:
    static constexpr uint32_t bodySize = 858;

    struct Image
    {
        char id[4];
        uint32_t size;
        char description[256];
        char originator[32];
        char originatorReference[32];
        char originationDate[10];
        char originationTime[8];
        uint32_t timeReferenceLow;
        uint32_t timeReferenceHigh;
        uint16_t version;
        uint8_t umid[64];
        uint8_t reserved[190];
        char codingHistory[256];
    };

    CBextChunk() { reset(); }
    virtual ~CBextChunk() = default;

    // Zero image, "bext", size 858.
    void reset() noexcept;

    // Each answers the bytes stored; 0 when the text holds a byte outside 0x20..0x7E (the field then
    // keeps what it held). Longer texts are cut to the width; trailing blanks are not stored.
    size_t setDescription (const char* text) noexcept;
    size_t setOriginator (const char* text) noexcept;
    size_t setOriginatorReference (const char* text) noexcept;
    size_t setOriginationDate (const char* text) noexcept;
    size_t setOriginationTime (const char* text) noexcept;
    // "A=PCM,F=<rate>,W=<bits>,M=<mode>,T=<software>," and CR LF; the T= part is left out when the
    // software text is not printable ASCII.
    size_t setCodingHistory (uint32_t rate, uint16_t bitsPerSample, uint16_t channels, const char* software) noexcept;
    size_t setCodingHistoryText (const char* text) noexcept;

    // The buffer is zero-filled and gets at most min(size - 1, width) bytes of the field, trailing
    // blanks removed; answers the text length.
    size_t getDescription (char* buffer, size_t size) const noexcept;
    size_t getOriginator (char* buffer, size_t size) const noexcept;
    size_t getOriginatorReference (char* buffer, size_t size) const noexcept;
    size_t getOriginationDate (char* buffer, size_t size) const noexcept;
    size_t getOriginationTime (char* buffer, size_t size) const noexcept;
    size_t getCodingHistory (char* buffer, size_t size) const noexcept;

    Image& getChunkImage() noexcept { return image; }
    const Image& getChunkImage() const noexcept { return image; }

    // The body as it is stored in a file (858 bytes, numbers least significant byte first), and back.
    void packBody (uint8_t* out) const noexcept;
    // Takes count bytes (at most 858) of a body; the fields behind them stay zero.
    void unpackBody (const uint8_t* in, size_t count) noexcept;

private:
    template <size_t N>
    static size_t setPrintable (char (&field)[N], const char* text) noexcept;
    template <size_t N>
    static size_t store (char (&field)[N], const char* text) noexcept;
    template <size_t N>
    static size_t get (const char (&field)[N], char* buffer, size_t size) noexcept;

    Image image;
};
