// libFuzzer target for CCdaFileRead: any bytes as the track file, beside a small fixed disc image in
// the same folder. Any crash or sanitizer report is a fault.
#include "externals/Kelpie/library/CCdaFileRead.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

namespace
{
const std::string& folder()
{
    static const std::string dir = [] {
        std::string d = "/tmp/plektra-fuzz-cda-" + std::to_string (getpid()) + "/";
        ::mkdir (d.c_str(), 0700);
        std::vector<char> sector (2352 * 60, 3);
        FILE* bin = std::fopen ((d + "disc.bin").c_str(), "wb");
        std::fwrite (sector.data(), 1, sector.size(), bin);
        std::fclose (bin);
        FILE* cue = std::fopen ((d + "disc.cue").c_str(), "w");
        std::fputs ("FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                    "  TRACK 02 AUDIO\n    INDEX 01 00:00:30\n",
                    cue);
        std::fclose (cue);
        return d;
    }();
    return dir;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string path = folder() + "Track.cda";
    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    std::fwrite (data, 1, size, f);
    std::fclose (f);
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
