// libFuzzer target for the MP4 atom walk of the library's AAC tag reader: any bytes as an .m4a file,
// every answer asked and a few atom paths sought.
#include "common/audio/CPKAACFile.h"
#include "fuzz/FuzzScratch.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const std::wstring path = fuzz::scratchFileWide ("input.m4a");
    if (! fuzz::writeScratch (path, data, size))
        return 0;
    CPKAACFile file {juce::String (path.c_str())};
    for (const char* name : {"Album", "AlbumArtist", "Artist", "BPM", "BitRate", "Comment", "Compilation", "Composer",
                             "DiscNumber", "Genre", "Grouping", "Name", "Time", "TotalDiscs", "TotalTracks",
                             "TrackNumber", "Year"})
        (void) file.getValue (name);
    uint32_t atomSize = 0;
    (void) file.findAtomPath ("moov:trak:mdia:minf:stbl:stsd:mp4a", atomSize);
    (void) file.findAtomPath ("moov:udta:meta:ilst", atomSize);
    return 0;
}
