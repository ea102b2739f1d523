/*
 * Records DSD sound by interleaving the channels into a small buffer and appending it to the file
 * at dataEnd. That mark advances only over whole frames that were written, so close can cut the
 * file there before the format adds its ending.
 */
#include "externals/Kelpie/library/CInterleavedDsdFileWrite.h"

#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>

int64_t CInterleavedDsdFileWrite::getLengthFrames() const
{
    const uint16_t channels = getNumChannels();
    // Buffered bytes count as recorded, too.
    return channels == 0 ? 0 : (dataEnd - dataStart + fill) / channels * 8;
}

bool CInterleavedDsdFileWrite::flush()
{
    if (fill == 0)
        return true;
    seek (dataEnd, 0);
    const int64_t n = write (buffer, fill);
    if (n != fill)
    {
        noteWriteError();
        // Whole frames that reached the file stay; the rest of the buffer is lost.
        const uint16_t channels = getNumChannels();
        // In stereo, 301 bytes written advance dataEnd by 300.
        if (n > 0 && channels > 0)
            dataEnd += n / channels * channels;
        fill = 0;
        return false;
    }
    dataEnd += fill;
    fill = 0;
    return true;
}

uint32_t CInterleavedDsdFileWrite::writeDsd (uint8_t* const* channels, uint32_t bitCount)
{
    const uint16_t channelCount = getNumChannels();
    if (! isOpen() || writeError != 0 || bitCount < 8 || channelCount == 0)
        return 0;
    const uint32_t bytes = bitCount / 8;
    uint32_t taken = 0;
    while (taken < bytes)
    {
        // Only whole frames go in: six channels fill 510 of the 512 bytes.
        const uint32_t n = std::min ((bufferBytes - fill) / channelCount, bytes - taken);
        kelpie::interleaveChannelBytes (channels, buffer + fill, n, channelCount, taken);
        fill += n * channelCount;
        taken += n;
        // Flushing once no further frame fits guarantees room on the next pass; otherwise n would
        // be 0 and the loop would not end.
        if (fill + channelCount > bufferBytes && ! flush())
            return (taken - n) * 8;
    }
    return taken * 8;
}

int CInterleavedDsdFileWrite::close()
{
    if (! isOpen())
    {
        resetState();
        return 0;
    }
    if (writeError == 0)
        flush();
    // Nothing behind the sound data but what close writes now.
    if (truncate (dataEnd) != 0)
        noteWriteError();
    // Needs the file still open and dataEnd final, hence after the flush and before the close.
    finishFile();
    if (CBinaryFile64::close() != 0)
        noteWriteError();
    resetState();
    return writeError != 0 ? -1 : 0;
}
