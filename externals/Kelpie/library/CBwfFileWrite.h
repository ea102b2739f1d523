#pragma once

#include "externals/Kelpie/library/CBextChunk.h"
#include "externals/Kelpie/library/CWavFileWrite.h"

// Records a Broadcast WAVE file: the WAV writer's samples and markers, with a "bext" chunk between the
// RIFF header and "fmt " that carries title, artist, date, time and a coding history; no LIST/INFO.
class CBwfFileWrite : public CWavFileWrite
{
public:
    CBwfFileWrite() = default;
    ~CBwfFileWrite() override;

    const char* getFormatName() const override { return "BWF"; }

    static constexpr uint32_t headerBytes = 910;

protected:
    bool writeHeader() override;
    bool writeTrailer() override;

private:
    CBextChunk bext;
};
