/*
 * Collects bytes per channel until a block is full, then appends one block for each channel as a
 * group. soundEnd moves on only when a group is completely written, so it marks what may stay in
 * the file. close pads and writes the last group, cuts off leftovers, appends the tag and finally
 * rewrites the header that create had put down with provisional values.
 */
#include "externals/Kelpie/library/CDsfFileWrite.h"

#include "externals/Kelpie/library/CID3v2_3Create.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cstring>

CDsfFileWrite::~CDsfFileWrite()
{
    CDsfFileWrite::close();
}

void CDsfFileWrite::resetState() noexcept
{
    // Also puts rate and channel count back to their defaults, so they have to be set again for
    // the next recording.
    CDsfFormat::reset();
    fill = 0;
    soundEnd = soundStart;
}

uint32_t CDsfFileWrite::setSampleRate (uint32_t rate)
{
    samplingFrequency = rate;
    return samplingFrequency;
}

uint16_t CDsfFileWrite::setNumChannels (uint16_t channels)
{
    // The block buffers serve two channels; and once samples are written the layout is fixed.
    if (channels >= 1 && channels <= maxChannels && (! isOpen() || (soundEnd == soundStart && fill == 0)))
        CDsfFormat::setNumChannels (channels);
    return static_cast<uint16_t> (channelCount);
}

bool CDsfFileWrite::writeHeader()
{
    uint8_t h[soundStart];
    totalFileSize = static_cast<uint64_t> (std::max<int64_t> (CBinaryFile64::getFileSize(), soundStart));
    // Unlike the DSDIFF sizes, this one includes the chunk's own 12 bytes of identifier and size.
    dataSize = static_cast<uint64_t> (soundEnd - soundStart) + 12;
    packHeader (h);
    return seek (0, 0) == 0 && write (h, soundStart) == soundStart;
}

int CDsfFileWrite::create (const wchar_t* path)
{
    if (isOpen())
        close();
    resetWriteState();
    // Clears just the sound counters and not the format, so a rate and channel count chosen while
    // no file was open carry over.
    fill = 0;
    soundEnd = soundStart;
    if (CBinaryFile64::open (path) == -1)
        return createFailed;
    if (! writeHeader())
    {
        CBinaryFile64::close();
        return createFailed;
    }
    return createOk;
}

int64_t CDsfFileWrite::getLengthFrames() const
{
    return channelCount == 0 ? 0 : ((soundEnd - soundStart) / channelCount + fill) * 8;
}

bool CDsfFileWrite::writeGroup()
{
    seek (soundEnd, 0);
    for (uint32_t c = 0; c < channelCount; ++c)
        if (write (blocks[c], blockSize) != blockSize)
        {
            noteWriteError();
            // Only whole groups stay: the part of this one that went through is cut at close.
            return false;
        }
    // Reached only when every channel's block went through; after a failure the next seek or
    // truncate goes back to the old end.
    soundEnd += int64_t {channelCount} * blockSize;
    fill = 0;
    return true;
}

uint32_t CDsfFileWrite::writeDsd (uint8_t* const* channels, uint32_t bitCount)
{
    if (! isOpen() || writeError != 0 || bitCount < 8)
        return 0;
    // Bits beyond the last whole byte are not taken: 20 bits store 2 bytes and answer 16.
    const uint32_t bytes = bitCount / 8;
    uint32_t taken = 0;
    while (taken < bytes)
    {
        // Never zero, because a full block is written out at once and a failed group ends the
        // call.
        const uint32_t n = std::min (blockSize - fill, bytes - taken);
        uint8_t* dst[maxChannels] = {blocks[0], blocks[1]};
        const uint8_t* src[maxChannels] = {channels[0], channelCount > 1 ? channels[1] : nullptr};
        kelpie::copyDsdBytesBitReversed (src, dst, n, channelCount, taken, fill);
        fill += n;
        taken += n;
        if (fill == blockSize && ! writeGroup())
        {
            // The bytes of this call in the group that failed are lost; report what reached the file.
            return (taken - n) * 8;
        }
    }
    return taken * 8;
}

int CDsfFileWrite::close()
{
    if (! isOpen())
    {
        resetState();
        return 0;
    }
    // Taken before the padding below, since writeGroup moves soundEnd by a whole group.
    sampleCount = static_cast<uint64_t> (soundEnd - soundStart) / channelCount * 8;
    if (fill != 0 && writeError == 0)
    {
        // Kept aside because writeGroup sets fill to 0. With 5000 bytes per channel, 904 are left
        // over: the file gets a full second group, but the count is 32768 + 904 * 8 = 40000, which
        // tells a reader where the sound stops.
        const uint32_t partial = fill;
        for (uint32_t c = 0; c < channelCount; ++c)
            std::memset (blocks[c] + fill, 0, blockSize - fill);
        if (writeGroup())
            sampleCount += uint64_t {partial} * 8;
    }
    // Nothing behind the last whole group (a group cut short by a failed write).
    if (truncate (soundEnd) != 0)
        noteWriteError();
    seek (soundEnd, 0);
    CID3v2_3Create tag;
    tag.addFileFields (metaData);
    metadataPointer = 0;
    if (const uint32_t n = tag.getTagSize(); n > 0)
    {
        // The header points to the tag only if all of it was written; otherwise the pointer stays
        // 0 and the fragment is cut off.
        if (write (tag.getData(), n) == static_cast<int64_t> (n))
            metadataPointer = static_cast<uint64_t> (soundEnd);
        else
        {
            noteWriteError();
            truncate (soundEnd);
        }
    }
    // Must follow the tag, as it stores the tag's position and the final file length.
    if (! writeHeader())
        noteWriteError();
    if (CBinaryFile64::close() != 0)
        noteWriteError();
    // Leaves writeError alone, which the answer below still needs.
    resetState();
    return writeError != 0 ? -1 : 0;
}
