#pragma once

#include <cstdint>
#include <memory>
#include <sys/types.h>

class CMultiString;

// A file with 64-bit positions, byte-order aware number access and the chunk searches of RIFF-style
// (32-bit sizes) and DSD-style (64-bit sizes) files. Numbers go least significant byte first unless a
// big-endian format overrides readUInt/writeUInt. Nothing here throws.
class CBinaryFile64
{
public:
    enum class Mode
    {
        read, // read-only, existing file
        write // write-only, created when missing, truncated when present, mode 0644
    };

    explicit CBinaryFile64 (Mode mode);
    virtual ~CBinaryFile64();

    CBinaryFile64 (const CBinaryFile64&) = delete;
    CBinaryFile64& operator= (const CBinaryFile64&) = delete;

    // Returns the descriptor, or -1 (the stored path is then cleared). Never waits for another
    // process: a path that is not a regular file or a block device (a FIFO, a folder, a socket, a
    // character device) is refused, getLastError() telling EISDIR for a folder and ENXIO otherwise.
    int open (const wchar_t* path);
    int close();
    bool isOpen() const noexcept { return handle != -1; }
    const wchar_t* getPath() const;

    // Bytes read (0 at the end of the file) or -1.
    int64_t read (void* dst, int64_t count);
    // Up to count bytes from the position on, shown where the read-ahead holds them instead of copied
    // (the buffer is refilled when the position has left it); valid until the next call on this file.
    // The position stays until skip. 0 at the end of the file; -1 on an error, or for a file that does
    // not read ahead (read it instead).
    int64_t peek (const uint8_t*& data, int64_t count);
    // Moves the position past bytes that peek showed.
    void skip (int64_t count) noexcept { position += count; }
    // Bytes written or -1; a short count means the file refused the rest (disk full, size limit), and
    // getLastError() tells why.
    int64_t write (const void* src, int64_t count);
    int64_t seek (int64_t offset, int origin);
    // Clamped to 0 below and to the file size above.
    int64_t seekRelative (int64_t delta);
    int64_t seekToEnd();
    int64_t tell() const;
    // A file opened for reading answers its size at open; a file being written asks the system.
    int64_t getFileSize() const;
    // Cuts or extends the file to size bytes; 0 or -1.
    int truncate (int64_t size);
    // errno of the last failed read, write, seek or truncate; 0 when none failed.
    int getLastError() const noexcept { return lastError; }

    // Missing bytes at the end of the file read as zero.
    virtual uint64_t readUInt (unsigned count);
    virtual int64_t writeUInt (uint64_t value, unsigned count);
    uint64_t readUIntLE (unsigned count);
    uint64_t readUIntBE (unsigned count);
    int64_t writeUIntLE (uint64_t value, unsigned count);
    int64_t writeUIntBE (uint64_t value, unsigned count);

    // Fills "YYYY-MM-DD" and "HH:MM:SS" (buffers of 11 and 9 bytes) with the local last-write time of
    // the file at the stored path; 1, or 0 with blank templates left in place.
    int getFileTime (char* date, char* time) const;

    // Chunk searches from the current position over searchLength bytes (negative: to the end of the
    // file). Found: the position is on the chunk header and the answer is the chunk's total size.
    // Not found: the position is restored and the answer is 0. Chunks of odd size are followed by a pad
    // byte (taken when present); empty chunks are stepped over; a header of four
    // zero bytes ends the search (the unwritten rest of the file).
    uint32_t findChunk (const char* id, int64_t searchLength);
    uint32_t findListChunk (const char* id, const char* type, int64_t searchLength);
    uint64_t findChunk64 (const char* id, int64_t searchLength);
    uint64_t findListChunk64 (const char* id, const char* type, int64_t searchLength);

private:
    int64_t searchEnd (int64_t start, int64_t searchLength) const;
    // Moves past a chunk body of size bytes and its pad byte; false when the file ends first.
    bool skipChunkBody (uint64_t size);
    // Size is the type of the chunk size field: uint32_t in RIFF-style files, uint64_t in DSD-style ones.
    template <typename Size>
    bool findChunkFrom (const char* id, int64_t end, Size& total);
    template <typename Size>
    Size findChunkOf (const char* id, int64_t searchLength);
    template <typename Size>
    Size findListChunkOf (const char* id, const char* type, int64_t searchLength);

    // Read-only files are read ahead through a buffer of their own: the readers above ask for about a
    // kilobyte at a time, and one system call each costs more than decoding it. The position is kept
    // here, so that the kernel's offset never has to follow.
    static constexpr int64_t readAheadBytes = 65536;
    int64_t readThrough (uint8_t* out, int64_t count);
    // One system call, made again when a signal interrupts it; a failure leaves its errno in lastError.
    template <typename Call>
    ssize_t retried (Call call);
    // Calls call (bytesDone) until count bytes have moved, a call fails or one moves none (then
    // errorAtNone, when not 0, becomes lastError). Answers the bytes moved, or -1 when a first call failed.
    template <typename Call>
    int64_t transferAll (int64_t count, int errorAtNone, Call call);
    bool readsAhead() const noexcept { return readAhead != nullptr; }

    std::unique_ptr<CMultiString> path;
    std::unique_ptr<uint8_t[]> readAhead;
    int64_t position = 0;
    int64_t aheadStart = 0;
    int64_t aheadLength = 0;
    int64_t sizeAtOpen = -1;
    int handle = -1;
    int openFlags;
    int permissionMode;
    int lastError = 0;
};
