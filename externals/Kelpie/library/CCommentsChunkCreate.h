#pragma once

#include "externals/Kelpie/library/CBinaryFileWriteBuffer.h"

// Builds a DSDIFF "COMT" chunk in memory: a count, then comments with a time stamp, type, reference and
// a printable ASCII text padded to even length (the pad counted in the chunk size).
class CCommentsChunkCreate : public CBinaryFileWriteBuffer
{
public:
    CCommentsChunkCreate() { CCommentsChunkCreate::reset(); }
    ~CCommentsChunkCreate() override = default;

    void writeUInt (uint64_t value, unsigned count) override { writeUIntBE (value, count); }
    // Back to "COMT", size 2, no comments.
    void reset() override;

    // Appends a comment; the bytes appended, 0 when the text is empty or not printable ASCII. A year of 0
    // writes no time stamp (all six bytes 0).
    uint32_t addComment (const char* text, uint16_t type, uint16_t reference, int year, int month, int day,
                         int hour, int minutes);

private:
    uint16_t count = 0;
};

// The size of a chunk image when it holds more than its 14 header bytes (an empty "COMT" is the ID, an
// 8-byte size and a 2-byte count), else 0: a comments chunk is written only when it carries a comment.
uint32_t getChunkDataSizeOver14 (const CBinaryFileWriteBuffer& buffer) noexcept;
