// libFuzzer target for the ID3 tag readers: any bytes as a file, its ID3v1 block (last 128 bytes) and
// the ID3v2 tag at its start asked for every text. Any crash or sanitizer report is a fault.
#include "externals/Kelpie/library/CID3v1FileRead.h"
#include "externals/Kelpie/library/CID3v2Read.h"
#include "externals/Kelpie/library/ID3v2ReaderFactory.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const std::wstring path = fuzz::scratchFileWide ("input.mp3");
    if (! fuzz::writeScratch (path, data, size))
        return 0;
    CID3v1FileRead v1;
    if (v1.open (path.c_str()) == 0)
    {
        // Small buffers too: cuts must fall between characters.
        for (size_t capacity : {size_t {1}, size_t {2}, size_t {4}, size_t {31}, size_t {129}})
        {
            char buf[129];
            v1.getTitle (buf, capacity);
            v1.getArtist (buf, capacity);
            v1.getAlbum (buf, capacity);
            v1.getComment (buf, capacity);
            v1.getGenre (buf, capacity);
            v1.getDate (buf, capacity);
        }
    }
    if (auto v2 = createID3v2Reader (path.c_str(), 0))
    {
        wchar_t buf[129];
        for (int q = 0; q < CID3v2Read::numTextQueries; ++q)
            v2->getText (static_cast<CID3v2Read::Query> (q), buf, 129);
        v2->getGenre (buf, 129);
        v2->getYear (buf, 129);
        v2->getDate (buf, 129);
        v2->getTime (buf, 129);
        v2->getEncoder (buf, 129);
        v2->getGuitarist (buf, 129);
    }
    return 0;
}
