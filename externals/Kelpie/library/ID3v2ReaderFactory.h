#pragma once

#include <cstdint>
#include <memory>

class CID3v2Read;

// Opens the ID3v2 tag whose header stands at tagOffset of the file and gives the reader of its version
// (2.2, 2.3, or 2.4 for any other version word); null when the file cannot be opened or holds no tag
// there.
std::unique_ptr<CID3v2Read> createID3v2Reader (const wchar_t* path, int64_t tagOffset);
