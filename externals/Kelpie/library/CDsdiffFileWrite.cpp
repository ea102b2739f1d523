#include "externals/Kelpie/library/CDsdiffFileWrite.h"

#include "externals/Kelpie/library/CCommentsChunkCreate.h"
#include "externals/Kelpie/library/CEditedMasterInformationChunkCreate.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"
#include "externals/Kelpie/library/util/DsdUtil.h"

#include <algorithm>
#include <cmath>

CDsdiffFileWrite::~CDsdiffFileWrite()
{
    CDsdiffFileWrite::close();
}

void CDsdiffFileWrite::resetState() noexcept
{
    CDsdiffFormat::reset();
    fill = 0;
    soundStart = soundEnd = 0;
}

uint32_t CDsdiffFileWrite::setSampleRate (uint32_t rate)
{
    sampleRate = rate;
    return sampleRate;
}

uint16_t CDsdiffFileWrite::setNumChannels (uint16_t channels)
{
    // A header with no channel would describe sound data that cannot exist.
    if (channels == 0)
        return channelCount;
    CDsdiffFormat::setNumChannels (channels);
    if (isOpen())
    {
        fill = 0;
        if (! writeHeader())
            noteWriteError();
        soundStart = soundEnd = getHeaderBytes();
        truncate (soundStart);
    }
    return channelCount;
}

bool CDsdiffFileWrite::writeHeader()
{
    uint8_t h[stereoHeaderBytes];
    formSize = static_cast<uint64_t> (std::max<int64_t> (CBinaryFile64::getFileSize(), getHeaderBytes())) - 12;
    soundSize = static_cast<uint64_t> (soundEnd - soundStart);
    const uint32_t n = packHeader (h);
    const bool ok = seek (0, 0) == 0 && write (h, n) == n;
    return ok;
}

int CDsdiffFileWrite::create (const wchar_t* path)
{
    if (isOpen())
        close();
    resetWriteState();
    fill = 0;
    soundStart = soundEnd = getHeaderBytes();
    if (CBinaryFile64::open (path) == -1)
        return createFailed;
    if (! writeHeader())
    {
        CBinaryFile64::close();
        return createFailed;
    }
    return createOk;
}

int64_t CDsdiffFileWrite::getLengthFrames() const
{
    return channelCount == 0 ? 0 : (soundEnd - soundStart + fill) / channelCount * 8;
}

bool CDsdiffFileWrite::flush()
{
    if (fill == 0)
        return true;
    seek (soundEnd, 0);
    const int64_t n = write (buffer, fill);
    if (n != fill)
    {
        noteWriteError();
        // Whole frames that reached the file stay; the rest of the buffer is lost.
        if (n > 0)
            soundEnd += n / channelCount * channelCount;
        fill = 0;
        return false;
    }
    soundEnd += fill;
    fill = 0;
    return true;
}

uint32_t CDsdiffFileWrite::writeDsd (uint8_t* const* channels, uint32_t bitCount)
{
    if (! isOpen() || writeError != 0 || bitCount < 8 || channelCount == 0)
        return 0;
    const uint32_t bytes = bitCount / 8;
    uint32_t taken = 0;
    while (taken < bytes)
    {
        const uint32_t n = std::min ((bufferBytes - fill) / channelCount, bytes - taken);
        kelpie::interleaveChannelBytes (channels, buffer + fill, n, channelCount, taken);
        fill += n * channelCount;
        taken += n;
        if (fill + channelCount > bufferBytes && ! flush())
            return (taken - n) * 8;
    }
    return taken * 8;
}

void CDsdiffFileWrite::writeTrailingChunks()
{
    seekToEnd();
    const auto part = [] (int value) { return value < 0 ? 0 : value; };
    CCommentsChunkCreate comments;
    comments.addComment (metaData.getField (CAudioMetaData::software)->getNarrow(), 3, 2,
                         part (metaData.getYear()), part (metaData.getMonth()), part (metaData.getDay()),
                         part (metaData.getHour()), part (metaData.getMinute()));
    if (const uint32_t n = getChunkDataSizeOver14 (comments); n > 0 && write (comments.getData(), n) != n)
        noteWriteError();

    CEditedMasterInformationChunkCreate master;
    master.setArtist (metaData.getField (CAudioMetaData::artist)->getNarrow());
    master.setTitle (metaData.getField (CAudioMetaData::title)->getNarrow());
    for (int i = 0; i < marker.getCount(); ++i)
    {
        int hours = 0, minutes = 0;
        float seconds = 0;
        kelpie::secondsToHms (marker.getStoredPosition (i), hours, minutes, seconds);
        const float whole = std::trunc (seconds);
        // The fraction stays in single precision, as the seconds came; the product is truncated.
        const auto samples = static_cast<uint32_t> (static_cast<double> (seconds - whole) * sampleRate);
        master.addMarker (static_cast<uint16_t> (hours), static_cast<uint8_t> (minutes), static_cast<uint8_t> (whole),
                          samples, 0, 4, 0, 0, nullptr);
    }
    if (const uint32_t n = master.getChunkSize(); n > 0 && write (master.getData(), n) != n)
        noteWriteError();
}

int CDsdiffFileWrite::close()
{
    if (! isOpen())
    {
        resetState();
        return 0;
    }
    if (writeError == 0)
        flush();
    // Nothing behind the sound data but what close writes now.
    if (truncate (soundEnd) != 0)
        noteWriteError();
    seek (soundEnd, 0);
    if (((soundEnd - soundStart) & 1) != 0)
    {
        const uint8_t pad = 0;
        if (write (&pad, 1) != 1)
            noteWriteError();
    }
    if (writeError == 0)
        writeTrailingChunks();
    if (! writeHeader())
        noteWriteError();
    if (CBinaryFile64::close() != 0)
        noteWriteError();
    resetState();
    return writeError != 0 ? -1 : 0;
}
