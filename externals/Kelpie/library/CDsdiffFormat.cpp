/*
 * Holds the header values and lays them out as one run of big-endian bytes. The chunk sizes depend
 * on each other: the channel count decides chnlSize, which goes into propSize, so a change of
 * count has to pass through setNumChannels. packHeader only copies what the fields say and
 * computes no size itself.
 */
#include "externals/Kelpie/library/CDsdiffFormat.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstdio>
#include <cstring>

namespace
{
void putId (uint8_t*& p, const char* id)
{
    std::memcpy (p, id, 4);
    p += 4;
}

// Moves the caller's pointer on by the bytes written, so the order of calls is the layout of the
// header.
void putBE (uint8_t*& p, uint64_t value, unsigned bytes)
{
    kelpie::packUIntBE (p, value, bytes);
    p += bytes;
}
} // namespace

void CDsdiffFormat::reset() noexcept
{
    fverSize = 4;
    version = 0x01040000;
    fsSize = 4;
    sampleRate = 2822400;
    // 4 bytes of type, 1 count byte, 14 of text and 1 pad byte make 20.
    cmprSize = 20;
    std::memcpy (compressionType, "DSD ", 4);
    compressionNameLength = 14;
    std::memcpy (compressionName, "not compressed", 14);
    soundSize = 0;
    // Needs fsSize and cmprSize from above, and must precede formSize: it sets propSize to 4 + 10
    // + 20 + 40 = 74, which makes the form 118.
    setNumChannels (2);
    formSize = propSize + 44;
}

void CDsdiffFormat::getChannelId (char* out, int position, int layout) noexcept
{
    static const char* const ids[5][6] = {{"SLFT", "SRGT"},
                                          {"MLFT", "MRGT", "C   "},
                                          {"MLFT", "MRGT", "LS  ", "RS  "},
                                          {"MLFT", "MRGT", "C   ", "LS  ", "RS  "},
                                          {"MLFT", "MRGT", "C   ", "LFE ", "LS  ", "RS  "}};
    // The shorter rows end in null pointers, and position < layout keeps the copy off them.
    // Position 3 of 6 gives "LFE ".
    if (layout >= 2 && layout <= 6 && position >= 0 && position < layout)
    {
        std::memcpy (out, ids[layout - 2][position], 4);
        return;
    }
    char text[16];
    // The remainder holds the number to three digits, so the name fills exactly 4 bytes: 1005
    // gives "C005", a negative remainder "C000".
    std::snprintf (text, sizeof text, "C%03d", position % 1000 < 0 ? 0 : position % 1000);
    std::memcpy (out, text, 4);
}

void CDsdiffFormat::setNumChannels (uint16_t n) noexcept
{
    // Layout 0 matches no table row and so forces the numbered names; stereo replaces them below.
    getChannelId (channelIds[0], 0, 0);
    getChannelId (channelIds[1], 1, 0);
    if (n >= 2)
        n = 2;
    channelCount = n;
    chnlSize = 2 + 4 * uint64_t {n};
    if (n == 2)
    {
        std::memcpy (channelIds[0], "SLFT", 4);
        std::memcpy (channelIds[1], "SRGT", 4);
    }
    updatePropSize();
}

int CDsdiffFormat::setChannelId (int position, int layout) noexcept
{
    const int groupSize = static_cast<uint16_t> (layout);
    if (channelCount != 1 || position < 0 || position >= groupSize)
        return -1;
    // Changes the name in memory only; it reaches a file with the next packHeader.
    getChannelId (channelIds[0], position, groupSize);
    return position;
}

// The caller's buffer must hold stereoHeaderBytes. The answer equals getHeaderBytes for up to two
// channels.
uint32_t CDsdiffFormat::packHeader (uint8_t* out) const noexcept
{
    uint8_t* p = out;
    putId (p, "FRM8");
    putBE (p, formSize, 8);
    putId (p, "DSD ");
    putId (p, "FVER");
    putBE (p, fverSize, 8);
    putBE (p, version, 4);
    putId (p, "PROP");
    putBE (p, propSize, 8);
    putId (p, "SND ");
    putId (p, "FS  ");
    putBE (p, fsSize, 8);
    putBE (p, sampleRate, 4);
    putId (p, "CHNL");
    putBE (p, chnlSize, 8);
    putBE (p, channelCount, 2);
    for (uint16_t c = 0; c < channelCount && c < 2; ++c)
        putId (p, channelIds[c]);
    putId (p, "CMPR");
    putBE (p, cmprSize, 8);
    putId (p, compressionType);
    *p++ = compressionNameLength;
    std::memcpy (p, compressionName, 14);
    p += 14;
    *p++ = 0; // pad: the compression name's count byte and text make an odd length
    putId (p, "DSD ");
    putBE (p, soundSize, 8);
    return static_cast<uint32_t> (p - out);
}
