#pragma once

#include "externals/Kelpie/library/CAudioRecorderOutput.h"
#include "externals/Kelpie/library/CBinaryFile64.h"

// Common base of every file writer: the file being written plus the sink interface. The caller sets
// rate, bits and channels (before or after create, but before the first write), creates, writes, and
// closes (or discards, or renames). A failed write is kept in getWriteError(); what reached the disk
// stays a valid file after close.
class CAudioFileWriteBase : public CBinaryFile64, public CAudioRecorderOutput
{
public:
    enum CreateResult
    {
        createOk = 0,
        createFailed = 2
    };

    CAudioFileWriteBase();
    ~CAudioFileWriteBase() override = default;

    // Closes any open file, creates the file and writes the provisional header.
    virtual int create (const wchar_t* path) = 0;
    // Writes the pending data and trailing chunks and the final header, then closes. 0, or -1 when any
    // write of this file failed (the file then holds what was written, with matching sizes).
    virtual int close() = 0;
    virtual const char* getFormatName() const = 0;
    virtual int64_t getLengthFrames() const = 0;
    virtual uint32_t setSampleRate (uint32_t rate) = 0;
    virtual uint16_t setBitsPerSample (uint16_t bits) = 0;
    virtual uint16_t setNumChannels (uint16_t channels) = 0;
    // For a mono file of a multichannel layout; -1 when not supported.
    virtual int setChannelId (int channelIndex, int channelCount) { return -1; }
    virtual void getLengthHms (int& hours, int& minutes, float& seconds) const;
    virtual double getLengthSeconds() const;

    void discard() override;

    int64_t getFileSize() const { return CBinaryFile64::getFileSize(); }
    // Closes, then moves the file to newPath; 0, or -1 (the file keeps its old name) or 1 when closed.
    int renameFile (const wchar_t* newPath);

    // errno of the first failed write since create; 0 when all went through.
    int getWriteError() const noexcept { return writeError; }
    // True once a write was cut short because the format's size fields (or the cap below) are full.
    bool isLimitReached() const noexcept { return limitReached; }
    // Caps the sample data of the next files at maxBytes (never above what the format can hold).
    void setMaxDataBytes (uint64_t maxBytes) noexcept { requestedMaxDataBytes = maxBytes; }

protected:
    void noteWriteError() noexcept;
    // Clears the error state for a new file.
    void resetWriteState() noexcept;

    int writeError = 0;
    bool limitReached = false;
    uint64_t requestedMaxDataBytes = UINT64_MAX;
};
