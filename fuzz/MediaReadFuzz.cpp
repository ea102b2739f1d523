// libFuzzer target for the three media readers: the first byte picks the reader, the rest is the
// file. Opened, tags taken, read as integers and floats, seeked and read again. Any crash, hang or
// sanitizer report is a fault.
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CQuickTimeFileRead.h"
#include "externals/Kelpie/library/CWindowsMediaFileRead.h"
#include "fuzz/AudioFileFuzzUtil.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::wstring& path = fuzz::scratchPath (".mp3");
    if (! fuzz::writeScratch (path, data + 1, size - 1))
        return 0;
    std::unique_ptr<CMediaFileReadBase> reader;
    switch (data[0] % 3)
    {
        case 0: reader = std::make_unique<CQuickTimeFileRead>(); break;
        case 1: reader = std::make_unique<CWindowsMediaFileRead>(); break;
        default: reader = std::make_unique<CMediaFileRead>(); break;
    }
    if (reader->open (path.c_str()) != 0)
        return 0;
    for (unsigned i = 0; i < CAudioMetaData::numFields; ++i)
        (void) reader->getMetaData().getField (i)->getWide();
    (void) reader->getFormatName();
    (void) reader->getBitRate();
    const uint16_t channels = reader->getNumChannels();
    std::vector<std::vector<int32_t>> ints (channels, std::vector<int32_t> (5000));
    std::vector<std::vector<float>> floats (channels, std::vector<float> (5000));
    std::vector<int32_t*> ip;
    std::vector<float*> fp;
    for (uint16_t c = 0; c < channels; ++c)
    {
        ip.push_back (ints[c].data());
        fp.push_back (floats[c].data());
    }
    reader->readInt (ip.data(), 4096, 44);
    reader->setPositionFrames (reader->getLengthFrames() / 2);
    reader->readFloat (fp.data(), 4096, 0);
    reader->setRange (100, 3000);
    reader->readFloat (fp.data(), 4096, 0);
    reader->setPositionFrames (0);
    reader->readInt (ip.data(), 4096, 0);
    return 0;
}
