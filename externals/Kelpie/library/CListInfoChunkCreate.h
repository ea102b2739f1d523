#pragma once

#include "externals/Kelpie/library/CBinaryFileWriteBuffer.h"

// Builds a RIFF "LIST" chunk of type "INFO". Texts must be printable ASCII; each item carries its
// terminator (one zero byte for an odd length, two for an even one), so every item size is even.
class CListInfoChunkCreate : public CBinaryFileWriteBuffer
{
public:
    CListInfoChunkCreate();
    ~CListInfoChunkCreate() override = default;

    void writeUInt (uint64_t value, unsigned count) override { writeUIntLE (value, count); }
    // Back to "LIST", 4, "INFO".
    void reset() override;

    // Each answers the bytes appended, 0 when the text is empty or not printable ASCII.
    uint32_t setName (const char* text) { return addItem (text, "INAM"); }
    uint32_t setArtist (const char* text) { return addItem (text, "IART"); }
    uint32_t setGenre (const char* text) { return addItem (text, "IGNR"); }
    uint32_t setArchivalLocation (const char* text) { return addItem (text, "IARL"); }
    uint32_t setCreationDate (const char* text) { return addItem (text, "ICRD"); }
    uint32_t setSoftware (const char* text) { return addItem (text, "ISFT"); }
    uint32_t addItem (const char* text, const char* id);

    // The chunk length when at least one item is in it, else 0.
    uint32_t getChunkSize() const noexcept { return getSize() > 12 ? getSize() : 0; }
};
