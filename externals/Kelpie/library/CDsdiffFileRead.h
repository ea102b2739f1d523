#pragma once

#include "externals/Kelpie/library/CInterleavedDsdFileRead.h"
#include "externals/Kelpie/library/CDsdiffFormat.h"

// Reads a DSDIFF file: uncompressed DSD, 1 or 2 channels at 2822400 or 5644800 Hz, byte-interleaved.
// Title, artist and markers come from "DIIN", the date and the making program from "COMT"; their
// texts are Latin-1 and handed out as UTF-8. Every size read from the file is bounded by the chunk
// that holds it and by the file.
class CDsdiffFileRead : public CInterleavedDsdFileRead, public CDsdiffFormat
{
public:
    struct Comment
    {
        uint16_t year;
        uint8_t month, day, hour, minutes;
        uint16_t type, reference;
        uint32_t length;
    };

    struct MarkerRecord
    {
        uint16_t hours;
        uint8_t minutes, seconds;
        uint32_t samples;
        int32_t offset;
        uint16_t markType, markChannel, trackFlags;
    };

    CDsdiffFileRead() = default;
    ~CDsdiffFileRead() override;

    uint64_t readUInt (unsigned count) override { return readUIntBE (count); }

    // 0, 2 cannot open, 3 unsupported version or properties, 4 not a DSDIFF DSD file.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "DSDIFF"; }

    uint32_t getSampleRate() const override { return sampleRate; }
    uint16_t getNumChannels() const override { return channelCount; }
    int64_t getRangeStartFrames() const override;
    int setRange (int64_t startFrame, int64_t endFrame) override;

    // Record accessors; each keeps the file position. Text buffers get at most capacity - 1 bytes of
    // UTF-8 and are always terminated. getComment answers the text bytes (0 past the last comment).
    uint32_t getComment (Comment& record, char* text, uint32_t capacity, uint32_t index);
    // 1 when the index-th "MARK" exists, else 0; text may be null.
    int getMarkerRecord (MarkerRecord& record, char* text, uint32_t capacity, uint32_t index);
    // The text of the first sub-chunk of "DIIN" with this ID; 0 when absent.
    uint32_t getEditedMasterText (char* text, uint32_t capacity, const char* id);

    // Where the DSDIFF form ("FRM8") that opens the file at `path` ends: its size says so, and what
    // follows it (the zeros of a download that reserved the file's size, junk, the file's own header
    // written again) is no part of it. A form that claims more than the file holds (a file cut short)
    // ends with the file, and so does one too short to hold its sound chunk's header (a writer that
    // never came back to write its size). The file's size for a file that opens with no form; -1
    // when the file cannot be opened.
    static int64_t formEnd (const wchar_t* path);

private:
    // Bounds a found chunk of the given total length at position at to the file; false when no header fits.
    bool chunkEnd (int64_t at, uint64_t total, int64_t limit, int64_t& end) const;
    // Position of the comment of that index and its end, within "COMT"; false when there is none.
    bool findComment (uint32_t index, int64_t& at);
    // Position of the index-th sub-chunk of "DIIN" with this ID (its header) and its end.
    bool findDiinChunk (const char* id, uint32_t index, int64_t& at, int64_t& end);
    // Reads a 4-byte length and that many Latin-1 bytes (bounded by end) as UTF-8 into text.
    uint32_t readText (int64_t end, char* text, uint32_t capacity, uint32_t maxBytes);
    void readMetaData();
    void readMarkers();
    void resetState() noexcept;

    int64_t diinStart = 0;
    int64_t diinEnd = 0;
    int64_t firstComment = 0;
    int64_t comtEnd = 0;
    uint32_t commentCount = 0;
    int64_t soundStart = 0;
    int64_t soundEnd = 0;
};
