/*
 * Writes the header twice: create puts it down with provisional sizes so that the sound can
 * follow, and finishFile packs it again once the pad byte and the trailing chunks have settled the
 * lengths. dataStart and dataEnd tie these steps together, since the padding and the sound size
 * are worked out from them. Failed writes are noted along the way, and a noted one keeps the
 * trailing chunks out of the file.
 */
#include "externals/Kelpie/library/CDsdiffFileWrite.h"

#include "externals/Kelpie/library/CCommentsChunkCreate.h"
#include "externals/Kelpie/library/CEditedMasterInformationChunkCreate.h"
#include "externals/Kelpie/library/CMultiString.h"
#include "externals/Kelpie/library/util/BinaryUtil.h"

#include <algorithm>
#include <cmath>

// Closing has to happen while this class is still alive: from a base destructor the finishFile
// override could no longer be reached.
CDsdiffFileWrite::~CDsdiffFileWrite()
{
    CInterleavedDsdFileWrite::close();
}

void CDsdiffFileWrite::resetState() noexcept
{
    CDsdiffFormat::reset();
    startData (0);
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
        // The header's size follows the channel count: the sound starts again behind the new one.
        startData (getHeaderBytes());
        // Cuts off what lay behind the new start, which is byte 126 for mono and 130 for stereo.
        truncate (dataStart);
        if (! writeHeader())
            noteWriteError();
    }
    return channelCount;
}

bool CDsdiffFileWrite::writeHeader()
{
    uint8_t h[stereoHeaderBytes];
    // The form size leaves out its own 12 bytes of identifier and size. A new file is still empty,
    // so the header length stands in: stereo gives 130 - 12 = 118.
    formSize = static_cast<uint64_t> (std::max<int64_t> (CBinaryFile64::getFileSize(), getHeaderBytes())) - 12;
    soundSize = static_cast<uint64_t> (dataEnd - dataStart);
    const uint32_t n = packHeader (h);
    const bool ok = seek (0, 0) == 0 && write (h, n) == n;
    return ok;
}

int CDsdiffFileWrite::create (const wchar_t* path)
{
    if (isOpen())
        close();
    resetWriteState();
    startData (getHeaderBytes());
    if (CBinaryFile64::open (path) == -1)
        return createFailed;
    if (! writeHeader())
    {
        CBinaryFile64::close();
        return createFailed;
    }
    return createOk;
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
        // A marker at 1.5 s and 2822400 Hz becomes whole = 1 and 0.5 * 2822400 = 1411200 samples.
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

void CDsdiffFileWrite::finishFile()
{
    seek (dataEnd, 0);
    // After 4097 sound bytes one zero follows, so the next chunk starts at an even offset.
    if (((dataEnd - dataStart) & 1) != 0)
    {
        const uint8_t pad = 0;
        if (write (&pad, 1) != 1)
            noteWriteError();
    }
    if (writeError == 0)
        writeTrailingChunks();
    // Comes last because formSize is taken from the file's length, which the pad and the chunks
    // have changed. It runs after a failed write too.
    if (! writeHeader())
        noteWriteError();
}
