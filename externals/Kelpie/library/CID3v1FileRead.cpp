/*
 * Keeps a file open only when its last 128 bytes parse as an ID3v1 block.
 */
#include "externals/Kelpie/library/CID3v1FileRead.h"

CID3v1FileRead::~CID3v1FileRead()
{
    CID3v1FileRead::close();
}

void CID3v1FileRead::close()
{
    CBinaryFile64::close();
    clear();
}

int CID3v1FileRead::open (const wchar_t* path)
{
    close();
    if (CBinaryFile64::open (path) == -1)
        return 2;
    // In a shorter file the seek from the end would aim before the start.
    if (getFileSize() >= static_cast<int64_t> (blockSize))
    {
        uint8_t b[blockSize];
        if (seek (-static_cast<int64_t> (blockSize), 2) >= 0 && read (b, blockSize) == static_cast<int64_t> (blockSize)
            && parse (b))
            return 0;
    }
    close();
    return 4;
}
