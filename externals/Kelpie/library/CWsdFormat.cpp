#include "externals/Kelpie/library/CWsdFormat.h"

#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <cstring>

void CWsdFormat::reset() noexcept
{
    std::memcpy (fileId, "1bit", 4);
    fileSize = headerBytes;
    textOffset = textOffsetWritten;
    dataOffset = headerBytes;
    std::memset (playbackTime, 0, sizeof playbackTime);
    samplingFrequency = 2822400;
    std::memset (text, ' ', sizeof text);
    setNumChannels (2);
    updateVersion();
}

void CWsdFormat::updateVersion() noexcept
{
    const bool plain = (samplingFrequency == 1411200 || samplingFrequency == 2822400)
                       && (channelCount == 2 || channelCount == 4) && fileSize < (uint64_t {1} << 32);
    version = plain ? 0x10 : 0x11;
}

void CWsdFormat::setSampleRate (uint32_t hz) noexcept
{
    samplingFrequency = hz;
    updateVersion();
}

void CWsdFormat::setNumChannels (uint32_t count) noexcept
{
    channelCount = static_cast<uint8_t> (count);
    static const uint8_t assignments[][4] = {{0x44, 0, 0, 0}, {0x44, 0, 0, 0x44}, {0x54, 0, 0, 0x44}, {0x55, 0, 0, 0x44}};
    std::memset (channelAssignment, 0, sizeof channelAssignment);
    if (count == 2)
        std::memcpy (channelAssignment, assignments[0], 4);
    else if (count >= 4 && count <= 6)
        std::memcpy (channelAssignment, assignments[count - 3], 4);
}

void CWsdFormat::setMonoChannelPosition (int position, int groupSize) noexcept
{
    std::memset (channelAssignment, 0, sizeof channelAssignment);
    if (groupSize >= 2 && position == 0)
        channelAssignment[0] = 0x40;
    else if (groupSize >= 2 && position == 1)
        channelAssignment[0] = 0x04;
}

void CWsdFormat::setFileSize (uint64_t bytes) noexcept
{
    fileSize = bytes;
    updateVersion();
}

void CWsdFormat::setPlaybackTime (int64_t frames) noexcept
{
    const int64_t seconds = samplingFrequency == 0 || frames <= 0 ? 0 : frames / samplingFrequency;
    const auto bcd = [] (int64_t v) { return static_cast<uint8_t> (((v / 10) % 10) << 4 | (v % 10)); };
    playbackTime[0] = 0;
    playbackTime[1] = bcd (seconds % 60);
    playbackTime[2] = bcd (seconds / 60 % 60);
    playbackTime[3] = bcd (seconds / 3600);
}

void CWsdFormat::packHeader (uint8_t* out) const noexcept
{
    std::memset (out, 0, 128);
    std::memcpy (out, fileId, 4);
    out[8] = version;
    kelpie::packUIntBE (out + 0x0C, fileSize & 0xFFFFFFFFu, 4);
    kelpie::packUIntBE (out + 0x10, fileSize >> 32, 4);
    kelpie::packUIntBE (out + 0x14, textOffset, 4);
    kelpie::packUIntBE (out + 0x18, dataOffset, 4);
    std::memcpy (out + 0x20, playbackTime, 4);
    kelpie::packUIntBE (out + 0x24, samplingFrequency, 4);
    out[0x2C] = channelCount;
    std::memcpy (out + 0x30, channelAssignment, 4);
}

void CWsdFormat::unpackHeader (const uint8_t* in) noexcept
{
    std::memcpy (fileId, in, 4);
    version = in[8];
    fileSize = kelpie::unpackUIntBE (in + 0x0C, 4) | kelpie::unpackUIntBE (in + 0x10, 4) << 32;
    textOffset = static_cast<uint32_t> (kelpie::unpackUIntBE (in + 0x14, 4));
    dataOffset = static_cast<uint32_t> (kelpie::unpackUIntBE (in + 0x18, 4));
    std::memcpy (playbackTime, in + 0x20, 4);
    samplingFrequency = static_cast<uint32_t> (kelpie::unpackUIntBE (in + 0x24, 4));
    channelCount = in[0x2C];
    std::memcpy (channelAssignment, in + 0x30, 4);
}
