#pragma once

#include "externals/Kelpie/library/CAudioPlayerInput.h"
#include "externals/Kelpie/library/CBinaryFile64.h"

// Common base of every file reader: the open file plus the source interface. Readers are constructed
// closed; open closes first, parses, selects the whole file as range and leaves the position at 0.
class CAudioFileReadBase : public CBinaryFile64, public CAudioPlayerInput
{
public:
    // Results of open.
    enum OpenResult
    {
        openOk = 0,
        openNoDrive = 1,
        openCannotOpen = 2,
        openUnsupported = 3, // the format parameters are not supported
        openNotThisType = 4  // not a valid file of this type
    };

    CAudioFileReadBase() : CBinaryFile64 (Mode::read) {}
    ~CAudioFileReadBase() override = default;

    virtual int open (const wchar_t* path) = 0;
    virtual void close() = 0;
    virtual const char* getFormatName() const = 0;
    virtual int64_t getRangeStartFrames() const = 0;
    // Start clamped to 0..total, end above total becomes total, end <= start selects to the end.
    virtual int setRange (int64_t startFrame, int64_t endFrame) = 0;
    virtual int64_t getFilePositionFrames() const { return getRangeStartFrames() + getPositionFrames(); }

    bool isOpen() const override { return CBinaryFile64::isOpen(); }
    const wchar_t* getFilePath() const { return getPath(); }

    // Fields 5 and 6 from the file's local last-write time; 1, or 0 with blank patterns in place.
    int setDateFromFileTime();
    // Fill-ins for readers whose container tags may lack a field: every field still empty takes the
    // file's ID3v2 tag (album, artist, title, genre, date, time, encoder), then its ID3v1 block (album,
    // artist, title, genre, year). Fields already set are never overwritten.
    void fillFromID3v2Tag();
    void fillFromID3v1Tag();
};
