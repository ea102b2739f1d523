#pragma once

#include "externals/Kelpie/library/CDsdFileWriteBase.h"

// Base of the DSD writers whose sound is one byte per channel in turn (DSDIFF, WSD): the sound bytes
// [dataStart, dataEnd) of the file, written through a 512-byte buffer that holds whole frames only. A
// failed write keeps the whole frames that reached the file and stops the recording.
class CInterleavedDsdFileWrite : public CDsdFileWriteBase
{
public:
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override;
    int64_t getLengthFrames() const override;
    // An unopened file only forgets its state. An open one has its buffer written out and nothing
    // kept behind the sound, then finishFile, then the file is closed and its state forgotten; -1
    // when any write of the recording failed.
    int close() override;

protected:
    // What the format writes at close behind the sound, and its final header.
    virtual void finishFile() = 0;
    virtual void resetState() noexcept = 0;
    // The sound starts (again) at position at: nothing written or buffered yet.
    void startData (int64_t at) noexcept
    {
        dataStart = dataEnd = at;
        fill = 0;
    }
    // Writes what the buffer holds at the end of the sound; false (and the write error noted) when
    // the file refused some of it.
    bool flush();

    int64_t dataStart = 0;
    int64_t dataEnd = 0;

private:
    static constexpr uint32_t bufferBytes = 512;

    uint8_t buffer[bufferBytes] = {};
    uint32_t fill = 0;
};
