// libFuzzer target for CCdaFileRead: any bytes as the track file, beside a small fixed disc image in
// the same folder. Any crash or sanitizer report is a fault.
#include "externals/Kelpie/library/CCdaFileRead.h"
#include "fuzz/FuzzScratch.h"

#include <string>
#include <vector>

namespace
{
// The disc image beside the track file, written once.
const std::string& folder()
{
    static const std::string dir = [] {
        const std::string d = fuzz::scratchFolder().string() + "/";
        std::vector<char> sector (2352 * 60, 3);
        fuzz::writeScratch (d + "disc.bin", reinterpret_cast<const uint8_t*> (sector.data()), sector.size());
        const std::string cue = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n";
        fuzz::writeScratch (d + "disc.cue", reinterpret_cast<const uint8_t*> (cue.data()), cue.size());
        return d;
    }();
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string path = folder() + "Track.cda";
    if (! fuzz::writeScratch (path, data, size))
        return 0;
    CCdaFileRead reader;
    const std::wstring wide (path.begin(), path.end());
    if (reader.open (wide.c_str()) != 0)
        return 0;
    std::vector<int32_t> l (2000), r (2000);
    int32_t* ch[] = { l.data(), r.data() };
    reader.readInt (ch, 2000, 0);
    reader.setPositionFrames (reader.getLengthFrames() - 10);
    reader.readInt (ch, 2000, 0);
    return 0;
}
