#pragma once

#include "externals/Kelpie/library/CBextChunk.h"
#include "externals/Kelpie/library/CWavFileRead.h"

// Reads a Broadcast WAVE file: a WAV file whose title, artist, date, time and software texts come from
// its "bext" chunk instead of LIST/INFO. WAV files without "bext" are refused with 4, so that a plain
// reader can take them.
class CBwfFileRead : public CWavFileRead
{
public:
    CBwfFileRead() = default;
    ~CBwfFileRead() override;

    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "BWF"; }
    void readTags() override;

    const CBextChunk& getBextChunk() const noexcept { return bext; }

private:
    CBextChunk bext;
};
