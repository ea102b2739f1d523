// libFuzzer target for the Broadcast WAVE reader: any bytes as a file, opened, its bext texts and
// markers taken, a range set and read as integers and floats. Any crash or sanitizer report is a fault.
#include "externals/Kelpie/library/CBwfFileRead.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "fuzz/FuzzScratch.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const std::wstring path = fuzz::scratchFileWide ("input.wav");
    if (! fuzz::writeScratch (path, data, size))
        return 0;
    CBwfFileRead reader;
    if (reader.open (path.c_str()) != 0)
        return 0;
    for (unsigned i = 0; i < CAudioMetaData::numFields; ++i)
        (void) reader.getMetaData().getField (i)->getWide();
    const uint16_t channels = reader.getNumChannels();
    std::vector<std::vector<int32_t>> ints (channels, std::vector<int32_t> (300));
    std::vector<std::vector<float>> floats (channels, std::vector<float> (300));
    std::vector<int32_t*> ip;
    std::vector<float*> fp;
    for (uint16_t c = 0; c < channels; ++c)
    {
        ip.push_back (ints[c].data());
        fp.push_back (floats[c].data());
    }
    reader.readInt (ip.data(), 256, 44);
    reader.setRange (1, 3);
    reader.readFloat (fp.data(), 256, 0);
    return 0;
}
