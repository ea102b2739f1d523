/*
 * Sends each block of audio through one write path, which first checks whether the current part is
 * full and then hands the block to that part's group writer. A full part is finished under its
 * number and the next one is started under the plain names. groupWriter is null whenever no part
 * is open, also after a failed start, and that is what makes later writes return 0. Finishing a
 * part moves partStartSeconds on, so that markers in song time can be turned into part time.
 */
#include "externals/Kelpie/library/multitrack/CSongWrite.h"

#include "externals/Kelpie/library/multitrack/CChannelGroupWrite.h"

#include <cstdio>

using kelpie::MultitrackError;

namespace
{
constexpr int64_t oneMiB = 1048576;
// More than any writer keeps in its buffers before they reach the file.
constexpr int64_t pendingBytesBound = 256 * 1024;
}

CSongWrite::CSongWrite (const char* type, uint32_t rate, uint16_t bits, uint16_t channels, uint16_t perTrack)
    : fileType (type != nullptr ? type : ""), sampleRate (rate), bitsPerSample (bits), numChannels (channels),
      channelsPerTrack (perTrack)
{
}

CSongWrite::~CSongWrite()
{
    // Finishes a part that is still open, so its markers and tags are handed over even when nobody
    // called close.
    CSongWrite::close();
}

// Pads to three digits and grows beyond them: part 5 gives ".005", part 1000 gives ".1000".
std::wstring CSongWrite::partBase (int part) const
{
    wchar_t suffix[16];
    std::swprintf (suffix, 16, L".%03d", part);
    return basePath + suffix;
}

// Answers 0 so that callers can record the reason and return in one step.
int CSongWrite::stop (MultitrackError e, const std::wstring& path)
{
    error = e;
    errorPath = path;
    return 0;
}

int CSongWrite::open (const std::wstring& base, const std::wstring& ext)
{
    close();
    // Cleared after close, because finishing the previous song's last part can itself record an
    // error.
    error = MultitrackError::none;
    errorPath.clear();
    if (fileType.size() > kelpie::trackFileWordLimit)
        return stop (MultitrackError::typeWordTooLong, base);
    // The numbered names are the longest the song can use.
    const MultitrackError check = kelpie::checkTrackFileGroup (base + L".99999", ext, numChannels, channelsPerTrack);
    if (check != MultitrackError::none)
        return stop (check, base);
    basePath = base;
    extension = ext;
    return startPart();
}

void CSongWrite::close()
{
    finishPart (false);
    groupWriter.reset();
    partCount = 0;
    partStartSeconds = 0.0;
    basePath.clear();
    extension.clear();
}

int CSongWrite::startPart()
{
    groupWriter.reset();
    if (basePath.empty())
        return 0;
    if (partCount >= maxParts)
        return stop (MultitrackError::tooManyParts, basePath);
    // Held locally until it has opened, so a failure leaves groupWriter null and partCount
    // unchanged.
    auto g = std::make_unique<CChannelGroupWrite> (fileType.c_str(), sampleRate, bitsPerSample);
    if (g->open (basePath, extension, numChannels, channelsPerTrack) == 0)
        return stop (g->getError(), g->getErrorPath());
    groupWriter = std::move (g);
    sizeBound = -1;
    ++partCount;
    return 1;
}

// The first part takes a number only when asked to, as on a split; from the second part on, each
// is numbered anyway.
int CSongWrite::finishPart (bool numbered)
{
    if (groupWriter == nullptr)
        return 0;
    const double length = groupWriter->getLengthSeconds();
    for (int i = 0; i < marker.getCount(); ++i)
    {
        // A part takes the markers from its start up to, not including, its end. With parts of 60
        // s, a marker at 60 s goes to the second part at 0 s.
        const double r = marker.getPosition (i) - partStartSeconds;
        if (r >= 0.0 && length > r)
            groupWriter->getMarker().add (r);
    }
    groupWriter->getMetaData().copyFrom (metaData);
    partStartSeconds += length;
    bool ok = true;
    if (numbered || partCount >= 2)
        ok = groupWriter->finish (partBase (partCount), extension);
    // Read before the reset below, which destroys the writer holding the reason.
    if (! ok)
        stop (groupWriter->getError(), groupWriter->getErrorPath());
    groupWriter.reset();
    return ok ? 1 : 0;
}

void CSongWrite::setMaxPartSize (int64_t bytes) noexcept
{
    // 10 MiB gives a limit of 9 MiB; 2 MiB or less, 0 included, gives 1 MiB.
    maxPartSize = bytes < 0 ? -1 : std::max (bytes - oneMiB, oneMiB);
    // Makes the next write look at the real size, as the old bound was judged against another
    // limit.
    sizeBound = -1;
}

double CSongWrite::getLengthSeconds() const
{
    return partStartSeconds + (groupWriter != nullptr ? groupWriter->getLengthSeconds() : 0.0);
}

void CSongWrite::splitIfNeeded()
{
    if (groupWriter == nullptr || maxPartSize < 0)
        return;
    // Asking the file system for the size on every block cost more than the writing. The file cannot
    // pass the bound before the limit does, so it is looked at only once the bound reaches the limit.
    if (sizeBound >= 0 && sizeBound <= maxPartSize)
        return;
    const int64_t size = groupWriter->getFileSize();
    if (size > maxPartSize)
    {
        sizeBound = -1;
        // A part that cannot take its number stops the song, rather than reusing the plain names.
        if (finishPart (true) == 1)
            startPart();
        return;
    }
    // With a limit of 1048576 and a size of 700000 the bound becomes 962144. Blocks of 4096 bytes
    // raise it past the limit after 22 writes, and the write after that asks for the size again.
    sizeBound = size + pendingBytesBound;
}

void CSongWrite::discard()
{
    if (basePath.empty())
        return;
    // Ends the writer before its files are deleted, and gives a second or later part the number it
    // is deleted under.
    finishPart (false);
    if (partCount < 2)
        CChannelGroupWrite::deleteFiles (basePath, extension, numChannels, channelsPerTrack);
    else
        for (int p = 1; p <= partCount; ++p)
            CChannelGroupWrite::deleteFiles (partBase (p), extension, numChannels, channelsPerTrack);
    partCount = 0;
    basePath.clear();
    extension.clear();
}

uint32_t CSongWrite::getSampleRate() const
{
    return groupWriter != nullptr ? groupWriter->getSampleRate() : sampleRate;
}

uint16_t CSongWrite::getNumChannels() const
{
    return groupWriter != nullptr ? groupWriter->getNumChannels() : numChannels;
}

uint16_t CSongWrite::getBitsPerSample() const
{
    return groupWriter != nullptr ? groupWriter->getBitsPerSample() : bitsPerSample;
}

template <typename Write>
uint32_t CSongWrite::writeThrough (Write write, int64_t mostBytes)
{
    if (groupWriter == nullptr)
        return 0;
    splitIfNeeded();
    // The split may have ended the song, so the writer has to be checked again.
    if (groupWriter == nullptr)
        return 0;
    const uint32_t n = write (*groupWriter);
    // Counted by the most the block can take, not by what was written, so the bound never falls
    // short. Without a limit it stays at -1.
    if (sizeBound >= 0)
        sizeBound += mostBytes;
    // Only the first error is kept; a later failed write does not replace it.
    if (groupWriter->getError() == MultitrackError::writeFailed && error == MultitrackError::none)
        stop (MultitrackError::writeFailed, groupWriter->getErrorPath());
    return n;
}

uint32_t CSongWrite::writeDsd (uint8_t* const* channels, uint32_t bitCount)
{
    // Widened to 64 bits before adding, and rounded up to whole bytes: 12 bits count as 2 bytes
    // per channel.
    return writeThrough ([&] (CChannelGroupWrite& g) { return g.writeDsd (channels, bitCount); },
                         (int64_t {bitCount} + 7) / 8 * channelsPerTrack);
}

uint32_t CSongWrite::writeInt (int32_t* const* channels, uint32_t frames)
{
    // Only the first track file is measured, hence channelsPerTrack: 1024 frames of 2 channels at
    // up to 4 bytes a sample count as 8192 bytes.
    return writeThrough ([&] (CChannelGroupWrite& g) { return g.writeInt (channels, frames); },
                         int64_t {frames} * channelsPerTrack * 4);
}

uint32_t CSongWrite::writeFloat (float* const* channels, uint32_t frames)
{
    return writeThrough ([&] (CChannelGroupWrite& g) { return g.writeFloat (channels, frames); },
                         int64_t {frames} * channelsPerTrack * 4);
}
