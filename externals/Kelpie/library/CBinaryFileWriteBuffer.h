#pragma once

#include <cstdint>
#include <vector>

// An in-memory chunk image with a write cursor; tag-chunk builders derive from it and go back with the
// cursor to patch size fields once a body is written.
class CBinaryFileWriteBuffer
{
public:
    CBinaryFileWriteBuffer() = default;
    virtual ~CBinaryFileWriteBuffer() = default;

    // Least significant byte first here; builders of big-endian chunks override it.
    virtual void writeUInt (uint64_t value, unsigned count);
    virtual void reset();

    // Grows the buffer with zeros when the bytes run past its end; overwrites at the cursor.
    void writeBytes (const void* data, uint32_t count);
    void writeUIntBE (uint64_t value, unsigned count);
    void writeUIntLE (uint64_t value, unsigned count);

    // Pointer to the first byte; throws std::out_of_range on an empty buffer.
    const uint8_t* getData() const;
    uint32_t getSize() const noexcept { return static_cast<uint32_t> (bytes.size()); }
    uint32_t seekToEnd() noexcept;
    uint32_t getCursor() const noexcept { return cursor; }
    void setCursor (uint32_t position) noexcept;

private:
    std::vector<uint8_t> bytes;
    uint32_t cursor = 0;
};
