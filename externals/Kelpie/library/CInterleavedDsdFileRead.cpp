/*
 * Delivers byte-interleaved DSD sound from a range of the file through a small read-ahead buffer.
 * A frame is one bit per channel, so positions move in steps of 8 frames. The file position runs
 * ahead of what the caller has received by the unread part of the buffer, which position queries
 * subtract and seeks must discard. Float reading goes through the DSD path and expands its result.
 */
#include "externals/Kelpie/library/CInterleavedDsdFileRead.h"

#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>

int64_t CInterleavedDsdFileRead::getLengthFrames() const
{
    return getNumChannels() == 0 ? 0 : (rangeEnd - rangeStart) * 8 / getNumChannels();
}

int64_t CInterleavedDsdFileRead::getPositionFrames() const
{
    if (getNumChannels() == 0 || ! isOpen())
        return 0;
    // With a range start of 100, a file position of 612, fill 512 and cursor 12 in stereo, (512 -
    // 500) / 2 * 8 gives frame 48.
    return ((tell() - rangeStart) - static_cast<int64_t> (fill - cursor)) / getNumChannels() * 8;
}

int64_t CInterleavedDsdFileRead::setPositionFrames (int64_t frame)
{
    if (! isOpen())
        return 0;
    frame = std::clamp<int64_t> (frame, 0, getLengthFrames());
    // Dividing first rounds down to a whole byte per channel: frame 13 lands on frame 8.
    seek (rangeStart + frame / 8 * getNumChannels(), 0);
    // Must come before the position is queried, or the stale read-ahead would be subtracted from
    // it and played next.
    emptyBuffer();
    return getPositionFrames();
}

uint32_t CInterleavedDsdFileRead::readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset)
{
    const uint32_t bytes = bitCount / 8;
    const uint32_t start = bitOffset / 8;
    const uint32_t c = isOpen() ? getNumChannels() : 0;
    uint32_t delivered = 0;
    while (c != 0 && delivered < bytes)
    {
        if (fill - cursor >= c)
        {
            const uint32_t n = std::min ((fill - cursor) / c, bytes - delivered);
            kelpie::deinterleaveChannelBytes (buffer + cursor, channels, n, c, start + delivered);
            cursor += n * c;
            delivered += n;
            continue;
        }
        const int64_t pos = tell();
        if (pos < 0 || pos >= rangeEnd)
            break;
        const auto want = static_cast<uint32_t> (std::min<int64_t> (rangeEnd - pos, bufferBytes));
        const int64_t got = read (buffer, want);
        // A file shorter than its sound chunk says: what is there is delivered, the rest is idle.
        if (got <= 0)
            break;
        fill = static_cast<uint32_t> (got);
        cursor = 0;
        if (fill < c)
            break;
    }
    // The part not delivered is filled with idle bytes, but the result counts real sound only.
    if (delivered < bytes)
        kelpie::fillDsdSilence (channels, bytes - delivered, c, start + delivered, false);
    return delivered * 8;
}

uint32_t CInterleavedDsdFileRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    // The packed bytes borrow the front of each target float area: 256 frames need 32 bytes of its
    // 1024. The expansion then runs within the same memory, so it must not overwrite bytes it has
    // yet to read.
    uint8_t* bytes[2] = {};
    for (uint32_t c = 0; c < getNumChannels() && c < 2; ++c)
        if (channels[c] != nullptr)
            bytes[c] = reinterpret_cast<uint8_t*> (channels[c] + offset);
    const uint32_t result = readDsd (bytes, frames, 0);
    const uint8_t* src[2] = {bytes[0], bytes[1]};
    float* dst[2] = {bytes[0] != nullptr ? channels[0] : nullptr,
                     getNumChannels() > 1 && bytes[1] != nullptr ? channels[1] : nullptr};
    kelpie::expandDsdToSamples (src, dst, frames / 8, isOpen() ? getNumChannels() : 0, offset);
    return result;
}
