#include "externals/Kelpie/library/ID3v2ReaderFactory.h"

#include "externals/Kelpie/library/CID3v2_4Read.h"

std::unique_ptr<CID3v2Read> createID3v2Reader (const wchar_t* path, int64_t tagOffset)
{
    std::unique_ptr<CID3v2Read> reader = std::make_unique<CID3v2_4Read>();
    if (reader->open (path, tagOffset) != 0)
        return nullptr;
    const uint16_t version = reader->getVersion();
    if (version == 0x0200)
        reader = std::make_unique<CID3v2Read>();
    else if (version == 0x0300)
        reader = std::make_unique<CID3v2_3Read>();
    else
        return reader;
    reader->open (path, tagOffset);
    return reader;
}
