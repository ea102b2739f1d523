/*
 * Turns a drive or cue image into a frame-addressed source. The disc and range limits are absolute
 * drive frames, while position counts from rangeStart and the arguments of setRange count from
 * discStart. A successful open fixes the audio limits; setRange and selectTrack then move the
 * range inside them, rebuild the markers and rewind. Both read methods share one template that
 * fetches interleaved samples through scratch and spreads them over the channel buffers.
 */
#include "externals/Kelpie/library/CAudioCDRead.h"

#include "externals/Kelpie/library/util/UnicodeUtil.h"

#include <algorithm>
#include <string>

CAudioCDRead::CAudioCDRead() : CPcmFileReadBase (4), scratch (4096 * 2) {}
CAudioCDRead::~CAudioCDRead() { close(); }

int CAudioCDRead::open (const wchar_t* name)
{
    // Closing first means that a failed return below leaves the reader closed, as the members are
    // set only after the last check.
    close();
    if (name == nullptr)
        return openNoDrive;
    char narrow[4096];
    kelpie::wideToNarrow (name, narrow, sizeof (narrow));
    const std::string wanted (narrow);
    std::string device;
    if (wanted.size() >= 4 && (wanted.compare (wanted.size() - 4, 4, ".cue") == 0 || wanted.compare (wanted.size() - 4, 4, ".CUE") == 0))
        device = wanted;
    else
        for (const auto& d : plektra::cd::CdDrive::listDrives())
            if (! wanted.empty() && d.rfind (wanted, 0) == 0)
            {
                // The first listed match wins. An empty name is excluded above because rfind of an
                // empty string at 0 would match any device.
                device = d;
                break;
            }
    if (device.empty())
        return openNoDrive;
    auto d = std::make_unique<plektra::cd::CdDrive>();
    if (! d->open (device))
        return openNoDrive;
    const int n = d->getNumTracks();
    int first = 0;
    while (first < n && ! d->isTrackAudio (first))
        ++first;
    // This scan stops at 0 without testing that track, so its result counts only once the check
    // below has shown that an audio track exists.
    int last = n - 1;
    while (last > 0 && ! d->isTrackAudio (last))
        --last;
    if (first >= n)
        return openNoDrive; // no audio on the disc
    drive = std::move (d);
    firstAudio = first;
    lastAudio = last;
    discStart = drive->getTrackStartFrame (first);
    discEnd = drive->getTrackStartFrame (last + 1);
    // Only a pressed disc has the gap: an image's data track begins where its audio ends.
    if (last != n - 1 && ! drive->isImage())
        discEnd = std::max (discStart, discEnd - dataSessionGap);
    rangeStart = discStart;
    rangeEnd = discEnd;
    position = 0;
    updateTrackMarkers();
    return openOk;
}

void CAudioCDRead::close()
{
    drive.reset();
    discStart = discEnd = rangeStart = rangeEnd = position = 0;
    firstAudio = 0;
    lastAudio = -1;
    marker.clear();
}

// Can turn false while the drive is still held, for instance when the disc is gone; the track and
// read methods test only the drive pointer.
bool CAudioCDRead::isOpen() const { return drive != nullptr && drive->isDiscPresent(); }

int CAudioCDRead::setRange (int64_t startFrame, int64_t endFrame)
{
    const int64_t total = discEnd - discStart;
    const int64_t start = std::clamp<int64_t> (startFrame, 0, total);
    const int64_t end = endFrame < total ? endFrame : total;
    rangeStart = discStart + start;
    // An end at or before start runs to the disc end, so setRange (0, 0) selects the whole disc
    // again.
    rangeEnd = end > start ? discStart + end : discEnd;
    updateTrackMarkers();
    position = 0;
    return 0;
}

int64_t CAudioCDRead::setPositionFrames (int64_t frame)
{
    position = std::clamp<int64_t> (frame, 0, getLengthFrames());
    return position;
}

void CAudioCDRead::updateTrackMarkers()
{
    marker.clear();
    if (drive == nullptr)
        return;
    for (int t = firstAudio; t <= lastAudio; ++t)
    {
        const int64_t p = drive->getTrackStartFrame (t);
        // Times count from the range start: a track 441000 frames into the range is marked at 10.0
        // seconds, and one that starts exactly at the range end is left out.
        if (p >= rangeStart && p < rangeStart + getLengthFrames())
            marker.add (double (p) / 44100.0 - double (rangeStart) / 44100.0);
    }
}

int CAudioCDRead::getNumTracks() const { return drive != nullptr ? lastAudio - firstAudio + 1 : 0; }

int64_t CAudioCDRead::getTrackStartFrame (int index) const
{
    return drive != nullptr ? drive->getTrackStartFrame (index) : 0;
}

int CAudioCDRead::selectTrack (int index)
{
    if (drive == nullptr || index < 0 || index >= drive->getNumTracks())
        return 0;
    // Track starts are absolute, so discStart comes off here and setRange adds it back.
    setRange (getTrackStartFrame (index) - discStart, getTrackStartFrame (index + 1) - discStart);
    return 1;
}

uint32_t CAudioCDRead::getDiscId() const { return isOpen() ? drive->getCddbId() : 0; }

int64_t CAudioCDRead::getFailedSectors() const { return drive != nullptr ? drive->getFailedSectors() : 0; }

namespace
{
template <typename T>
inline T fromCdSample (int16_t s) noexcept
{
    // Moves the sample to the top 16 bits, through unsigned types so that no negative value is
    // shifted: 16384 becomes 0x40000000, which is 0.5 as float.
    const auto w = static_cast<int32_t> (static_cast<uint32_t> (static_cast<uint16_t> (s)) << 16);
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float> (w) * (1.0f / 2147483648.0f);
    else
        return w;
}
} // namespace

template <typename T>
uint32_t CAudioCDRead::readSamples (T* const* channels, uint32_t frames, uint32_t offset)
{
    uint32_t delivered = 0;
    while (drive != nullptr && delivered < frames && position < getLengthFrames())
    {
        // scratch holds 4096 stereo frames, so a request for 10000 is read as 4096, 4096 and 1808.
        const int n = static_cast<int> (std::min<int64_t> ({ int64_t (frames - delivered), getLengthFrames() - position, 4096 }));
        drive->read (rangeStart + position, n, scratch.data());
        for (int c = 0; c < 2; ++c)
            if (channels[c] != nullptr)
                for (int i = 0; i < n; ++i)
                    channels[c][offset + delivered + i] = fromCdSample<T> (scratch[i * 2 + c]);
        delivered += static_cast<uint32_t> (n);
        position += n;
    }
    // Blanks the part of the request beyond the range end, or all of it when no drive is open.
    for (int c = 0; c < 2; ++c)
        if (channels[c] != nullptr)
            std::fill (channels[c] + offset + delivered, channels[c] + offset + frames, T{});
    return delivered;
}

uint32_t CAudioCDRead::readInt (int32_t* const* channels, uint32_t frames, uint32_t offset)
{
    return readSamples (channels, frames, offset);
}

uint32_t CAudioCDRead::readFloat (float* const* channels, uint32_t frames, uint32_t offset)
{
    return readSamples (channels, frames, offset);
}
