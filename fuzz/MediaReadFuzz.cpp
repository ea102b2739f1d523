// libFuzzer target for the three media readers: the first byte picks the reader, the rest is the
// file. Opened, tags taken, read as integers and floats, seeked and read again. Any crash, hang or
// sanitizer report is a fault.
//
// The decoder's read gate (how far the demuxer may read while no audio decodes) is set 256 times
// smaller than the program's, so that the gate's every bound lies within an input of the usual
// -max_len=65536: a song of a few kilobytes followed by tens of kilobytes of zeros, junk, its header
// again or a cut (corpus/media_read, made by corpus/make_media_read.py) meets the gate as a song
// followed by megabytes meets it in the program.
#include "externals/Kelpie/library/CMediaFileRead.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/CQuickTimeFileRead.h"
#include "externals/Kelpie/library/CWindowsMediaFileRead.h"
#include "fuzz/FuzzScratch.h"

#include <memory>
#include <vector>

namespace
{
plektra::media::MediaDecoder::ReadBounds smallReads()
{
    constexpr int64_t scale = 256;
    const plektra::media::MediaDecoder::ReadBounds program;
    plektra::media::MediaDecoder::ReadBounds small;
    small.pastAudio = program.pastAudio / scale;
    small.beforeAudio = program.beforeAudio / scale;
    small.inSeek = program.inSeek / scale;
    small.pastSyncedFrames = program.pastSyncedFrames / scale;
    return small;
}

// The reader as the program has it, but for the gate's bounds.
template <typename Reader>
class SmallGate : public Reader
{
protected:
    plektra::media::MediaDecoder::Options decoderOptions() const override
    {
        auto options = Reader::decoderOptions();
        options.reads = smallReads();
        return options;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const std::wstring path = fuzz::scratchFileWide ("input.mp3");
    if (! fuzz::writeScratch (path, data + 1, size - 1))
        return 0;
    std::unique_ptr<CMediaFileReadBase> reader;
    switch (data[0] % 3)
    {
        case 0: reader = std::make_unique<SmallGate<CQuickTimeFileRead>>(); break;
        case 1: reader = std::make_unique<SmallGate<CWindowsMediaFileRead>>(); break;
        default: reader = std::make_unique<SmallGate<CMediaFileRead>>(); break;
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
