/*
 * Adapts the general ID3v2 reader to version 2.3 tags: the base class's header check runs first,
 * then an extended header is stepped over so that framesStart points at the first frame.
 */
#include "externals/Kelpie/library/CID3v2_3Read.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

namespace
{
// Indexed directly by Query, so the order must match that enumeration.
const char* const ids23[CID3v2Read::numTextQueries] = {"TALB", "TSOA", "TPE2", "TSO2", "TIT2", "TSOT",
                                                       "TPE1", "TSOP", "TCOM", "TSOC", "TBPM", "TIT1",
                                                       "TRCK", "TPOS", "TCMP", "TCON", "TDAT", "TIME"};
}

bool CID3v2_3Read::parseHeader()
{
    if (! CID3v2Read::parseHeader())
        return false;
    if ((flags & 0x40) != 0)
    {
        uint8_t b[4];
        if (readTag (b, 4) != 4)
            return false;
        // The size leaves out its own four bytes: with 6, the frames start 10 bytes after the tag
        // header.
        const auto n = static_cast<int64_t> (kelpie::unpackUIntBE (b, 4));
        framesStart = skipTag (n);
    }
    return true;
}

const char* CID3v2_3Read::frameId (Query q) const
{
    return ids23[q];
}

bool CID3v2_3Read::readFrameSize (uint32_t& size)
{
    uint8_t b[4];
    if (readTag (b, 4) != 4)
        return false;
    size = static_cast<uint32_t> (kelpie::unpackUIntBE (b, 4));
    return true;
}

unsigned CID3v2_3Read::extraBytes (uint8_t formatFlags) const
{
    return ((formatFlags & 0x80) != 0 ? 4u : 0u) + ((formatFlags & 0x40) != 0 ? 1u : 0u);
}
