#pragma once

#include "externals/Kelpie/library/CBinaryFile64.h"
#include "externals/Kelpie/library/CID3v1.h"

// Opens a file and loads the ID3v1 block of its last 128 bytes.
class CID3v1FileRead : public CBinaryFile64, public CID3v1
{
public:
    CID3v1FileRead() : CBinaryFile64 (Mode::read) {}
    ~CID3v1FileRead() override;

    // 0 with the block loaded (the file stays open), 2 when the file cannot be opened, 4 when it is
    // shorter than 128 bytes or does not end in a block starting with "TAG" (closed, record cleared).
    int open (const wchar_t* path);
    void close();
};
