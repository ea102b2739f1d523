#pragma once

#include "externals/Kelpie/library/CBinaryFileWriteBuffer.h"

#include <cstdint>

// Builds a DSDIFF "DIIN" chunk in memory from artist, title and marker sub-chunks; texts are printable
// ASCII padded to even length.
class CEditedMasterInformationChunkCreate : public CBinaryFileWriteBuffer
{
public:
    CEditedMasterInformationChunkCreate() { CEditedMasterInformationChunkCreate::reset(); }
    ~CEditedMasterInformationChunkCreate() override = default;

    void writeUInt (uint64_t value, unsigned count) override { writeUIntBE (value, count); }
    // Back to "DIIN" with size 0.
    void reset() override;

    // Each answers the bytes appended, 0 when the text is empty or not printable ASCII.
    uint32_t setArtist (const char* text) { return addTextChunk (text, "DIAR"); }
    uint32_t setTitle (const char* text) { return addTextChunk (text, "DITI"); }
    uint32_t addTextChunk (const char* text, const char* id);
    // A text that is not printable ASCII is left out (the marker is still written).
    uint32_t addMarker (uint16_t hours, uint8_t minutes, uint8_t seconds, uint32_t samples, int32_t offset,
                        uint16_t markType, uint16_t markChannel, uint16_t trackFlags, const char* text);

    // The chunk length when it holds at least one sub-chunk, else 0.
    uint32_t getChunkSize() const noexcept { return getSize() > 12 ? getSize() : 0; }

private:
    void updateSize();
};
