// libFuzzer target for the WSD reader: any bytes as a file, opened, its texts taken, ranges and
// positions set and DSD bytes and floats read.
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CWsdFileRead.h"
#include "fuzz/FuzzScratch.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const std::wstring path = fuzz::scratchFileWide ("input.wsd");
    if (! fuzz::writeScratch (path, data, size))
        return 0;
    CWsdFileRead reader;
    if (reader.open (path.c_str()) != 0)
        return 0;
    for (unsigned i = 0; i < CAudioMetaData::numFields; ++i)
        (void) reader.getMetaData().getField (i)->getWide();
    std::vector<uint8_t> a (9000), b (9000);
    uint8_t* p[] = {a.data(), b.data()};
    reader.readDsd (p, 8192 * 8, 64);
    const int64_t length = reader.getLengthFrames();
    reader.setRange (length / 3, length / 2);
    reader.setPositionFrames (length / 7);
    reader.readDsd (p, 8192 * 8, 0);
    std::vector<float> fl (4096), fr (4096);
    float* fp[] = {fl.data(), fr.data()};
    reader.readFloat (fp, 4000, 48);
    return 0;
}
