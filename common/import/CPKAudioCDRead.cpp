/*
 * Opens a CD drive, works out which stretch of the disc holds audio and delivers a chosen range of
 * it as 32-bit integer or float samples. Every open path closes the reader first and ends in
 * openIndex, which sets the disc bounds and makes the whole audio part the range. Disc and range
 * bounds are absolute frames, while positions and setRange's arguments are relative. Changing the
 * range or the position empties the one-sector buffer, so the next read starts at the new place.
 * readFloat is built on readInt, which alone fetches from the drive.
 */
#include "common/import/CPKAudioCDRead.h"

#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <algorithm>

CPKAudioCDRead::CPKAudioCDRead() : CPcmFileReadBase (4) {}

CPKAudioCDRead::~CPKAudioCDRead() { close(); }

std::vector<std::string> CPKAudioCDRead::getCDDriveNames() { return plektra::cd::CdDrive::listDrives(); }

int CPKAudioCDRead::open (const wchar_t* name)
{
    // A null name still closes whatever was open, just as a name that matches no drive does.
    if (name == nullptr)
    {
        close();
        return 1;
    }
    char narrow[4096];
    kelpie::wideToNarrow (name, narrow, sizeof (narrow));
    return open (std::string (narrow));
}

int CPKAudioCDRead::open (const std::string& name)
{
    close();
    const auto names = getCDDriveNames();
    // The first match decides: if that drive fails to open, later names with the same beginning
    // are not tried.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].rfind (name, 0) == 0)
            return openIndex (names, static_cast<int> (i));
    return 1;
}

int CPKAudioCDRead::openDrive (int driveIndex)
{
    close();
    return openIndex (getCDDriveNames(), driveIndex);
}

int CPKAudioCDRead::openIndex (const std::vector<std::string>& names, int driveIndex)
{
    if (names.empty() || driveIndex < 0 || driveIndex >= static_cast<int> (names.size()))
        return 1;
    auto d = std::make_unique<plektra::cd::CdDrive>();
    if (! d->open (names[static_cast<size_t> (driveIndex)]))
        return 1;
    // Taken over only once the drive has opened, so a failure above leaves the reader closed.
    drive = std::move (d);
    const int n = drive->getNumTracks();
    // The track count stands for "no audio track" and is tested again below, where it forces an
    // empty audio part.
    firstAudioTrack = n;
    for (int t = 0; t < n; ++t)
        if (drive->isTrackAudio (t))
        {
            firstAudioTrack = t;
            break;
        }
    lastAudioTrack = 0;
    for (int t = n - 1; t > 0; --t)
        if (drive->isTrackAudio (t))
        {
            lastAudioTrack = t;
            break;
        }
    discStart = getTrackStart (firstAudioTrack);
    // The end is where the following track starts, or the lead-out when the last audio track is
    // also the disc's last.
    discEnd = getTrackStart (lastAudioTrack + 1);
    // Only a pressed disc has the gap: an image's data track begins where its audio ends.
    if (lastAudioTrack + 1 < n && ! drive->isImage())
        discEnd -= dataSessionGap;
    // A table of contents whose audio ends before the gap (or a disc without audio) gives an empty
    // audio part, never a negative one.
    if (firstAudioTrack >= n || discEnd < discStart)
        discEnd = discStart;
    rangeStart = discStart;
    rangeEnd = discEnd;
    clearBuffers();
    blockPosition = 0;
    rebuildMarkers();
    return 0;
}

void CPKAudioCDRead::close()
{
    drive.reset();
    discStart = discEnd = rangeStart = rangeEnd = blockPosition = 0;
    firstAudioTrack = lastAudioTrack = 0;
    marker.clear();
    clearBuffers();
}

bool CPKAudioCDRead::isOpen() const { return drive != nullptr && drive->isDiscPresent(); }

int CPKAudioCDRead::getNumTracks() const
{
    if (drive == nullptr)
        return 0;
    // First and last both count: tracks 1 to 9 give 9. On a data-only disc of 3 tracks, first is 3
    // and last 0, so the sum is -2 and 0 is returned.
    return std::max (0, lastAudioTrack - firstAudioTrack + 1);
}

int64_t CPKAudioCDRead::getTrackStart (int index) const
{
    if (drive == nullptr || index < 0 || index > drive->getNumTracks())
        return 0;
    return drive->getTrackStartFrame (index);
}

void CPKAudioCDRead::rebuildMarkers()
{
    marker.clear();
    if (drive == nullptr)
        return;
    const double rate = getSampleRate();
    for (int t = firstAudioTrack; t <= lastAudioTrack && t < drive->getNumTracks(); ++t)
    {
        const int64_t p = getTrackStart (t);
        // Markers are seconds from the range's start: with a range from frame 441000, a track at
        // 882000 is marked at 10.0. A track starting exactly at the range's end belongs to what
        // follows and gets none.
        if (rangeStart <= p && p < rangeEnd)
            marker.add (double (p) / rate - double (rangeStart) / rate);
    }
}

void CPKAudioCDRead::clearBuffers()
{
    left.fill (0);
    right.fill (0);
    bufferFill = 0;
    readIndex = 0;
}

int CPKAudioCDRead::setRange (int64_t start, int64_t end)
{
    const int64_t total = discEnd - discStart;
    // The clamp needs a total that is not negative, which openIndex ensures.
    start = std::clamp<int64_t> (start, 0, total);
    end = std::min (end, total);
    rangeStart = discStart + start;
    // An end at or before the start means "to the end of the audio", so (0, 0) selects the whole
    // audio part.
    rangeEnd = end > start ? discStart + end : discEnd;
    rebuildMarkers();
    clearBuffers();
    blockPosition = 0;
    return 0;
}

bool CPKAudioCDRead::selectTrack (int index)
{
    if (drive == nullptr || index < 0 || index >= getNumTracks())
        return false;
    const int t = firstAudioTrack + index;
    // For the last audio track the next start may lie beyond discEnd, past the session gap;
    // setRange cuts it back to the audio's end.
    setRange (getTrackStart (t) - discStart, getTrackStart (t + 1) - discStart);
    return true;
}

int64_t CPKAudioCDRead::setPositionFrames (int64_t pos)
{
    blockPosition = std::clamp<int64_t> (pos, 0, getLengthFrames());
    // With readIndex back at 0, blockPosition alone is the position returned.
    clearBuffers();
    return getPositionFrames();
}

uint32_t CPKAudioCDRead::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    const auto n = static_cast<int64_t> (frames);
    int64_t done = 0;
    // Both counters advance even when a channel is null, so a caller that skips a channel still
    // moves through the disc.
    auto copyOut = [&] (int64_t k) {
        for (int c = 0; c < 2; ++c)
            if (channels[c] != nullptr)
                std::copy_n ((c == 0 ? left : right).begin() + readIndex, k, channels[c] + offset + done);
        readIndex += static_cast<int> (k);
        done += k;
    };
    if (readIndex < bufferFill)
        copyOut (std::min<int64_t> (bufferFill - readIndex, n));
    while (done < n)
    {
        const int64_t pos = blockPosition + readIndex;
        const int64_t len = rangeEnd - rangeStart;
        // At the range's end the rest of the request is zeroed but not counted: 1200 frames asked
        // of a 1000-frame range return 1000, with 200 of silence behind them.
        if (pos >= len || drive == nullptr)
        {
            for (int c = 0; c < 2; ++c)
                if (channels[c] != nullptr)
                    std::fill (channels[c] + offset + done, channels[c] + offset + n, 0);
            return static_cast<uint32_t> (done);
        }
        if (readIndex < bufferFill)
        {
            copyOut (std::min<int64_t> (bufferFill - readIndex, n - done));
            continue;
        }
        // blockPosition is the range-relative frame of the buffer's first sample, so it moves past
        // the used-up buffer before bufferFill is overwritten. In a 1000-frame range the fills are
        // 588 and then 412.
        blockPosition += bufferFill;
        bufferFill = static_cast<int> (std::min<int64_t> (len - blockPosition, framesPerSector));
        readIndex = 0;
        drive->read (rangeStart + blockPosition, bufferFill, sector.data());
        for (int i = 0; i < bufferFill; ++i)
        {
            // The sample goes to the top 16 bits. The unsigned casts keep the sign from spreading
            // and avoid shifting a negative value: -1 becomes 0xFFFF0000, which is -65536.
            left[static_cast<size_t> (i)] = static_cast<int32_t> (static_cast<uint32_t> (static_cast<uint16_t> (sector[static_cast<size_t> (i * 2)])) << 16);
            right[static_cast<size_t> (i)] = static_cast<int32_t> (static_cast<uint32_t> (static_cast<uint16_t> (sector[static_cast<size_t> (i * 2 + 1)])) << 16);
        }
    }
    return static_cast<uint32_t> (done);
}

uint32_t CPKAudioCDRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    // Sector-sized steps through integer scratch: a 16-bit sample s becomes s / 32768.
    int32_t l[framesPerSector], r[framesPerSector];
    int32_t* const scratch[2] = { channels[0] != nullptr ? l : nullptr, channels[1] != nullptr ? r : nullptr };
    uint32_t delivered = 0;
    for (uint32_t done = 0; done < frames;)
    {
        const uint32_t k = std::min<uint32_t> (framesPerSector, frames - done);
        const uint32_t got = readInt (scratch, k, 0);
        // All k frames are converted, not just the ones delivered, because readInt has zeroed the
        // remainder; past the range's end the caller gets silence.
        for (int c = 0; c < 2; ++c)
            if (channels[c] != nullptr)
                for (uint32_t i = 0; i < k; ++i)
                    channels[c][offset + done + i] = static_cast<float> (scratch[c][i]) * (1.0f / 2147483648.0f);
        delivered += got;
        done += k;
    }
    return delivered;
}

void CPKAudioCDRead::ejectDisc()
{
    // The drive object and the range stay in place after an eject; only close() or another open
    // drops them.
    if (drive != nullptr)
        drive->eject();
}

// The count lives in the drive object and goes with it, so it has to be read before close().
int64_t CPKAudioCDRead::getFailedSectors() const { return drive != nullptr ? drive->getFailedSectors() : 0; }
