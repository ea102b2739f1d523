#include "platform/cd/CdDrive.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <cstring>

namespace plektra::cd
{
namespace
{
CdIo_t* cdio (void* h) { return static_cast<CdIo_t*> (h); }

bool endsWithCue (const std::string& s)
{
    if (s.size() < 4)
        return false;
    std::string ext = s.substr (s.size() - 4);
    std::transform (ext.begin(), ext.end(), ext.begin(), [] (unsigned char c) { return std::tolower (c); });
    return ext == ".cue";
}
} // namespace

CdDrive::CdDrive() : sectorBuffer (framesPerSector * 2) {}
CdDrive::~CdDrive() { close(); }

std::vector<std::string> CdDrive::listDrives()
{
    std::vector<std::string> names;
    char** devices = cdio_get_devices (DRIVER_DEVICE);
    for (char** d = devices; d != nullptr && *d != nullptr; ++d)
        names.emplace_back (*d);
    if (devices != nullptr)
        cdio_free_device_list (devices);
    return names;
}

bool CdDrive::open (const std::string& deviceOrCue)
{
    close();
    image = endsWithCue (deviceOrCue);
    CdIo_t* p = image ? cdio_open_cue (deviceOrCue.c_str()) : cdio_open (deviceOrCue.c_str(), DRIVER_DEVICE);
    if (p == nullptr)
        return false;
    const track_t first = cdio_get_first_track_num (p);
    const track_t count = cdio_get_num_tracks (p);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
    {
        cdio_destroy (p);
        return false;
    }
    handle = p;
    name = deviceOrCue;
    firstTrack = first;
    failedSectors = 0;
    bufferedSector = -1;
    return true;
}

void CdDrive::close()
{
    if (handle != nullptr)
        cdio_destroy (cdio (handle));
    handle = nullptr;
    name.clear();
    bufferedSector = -1;
}

bool CdDrive::isDiscPresent() const
{
    if (handle == nullptr)
        return false;
    if (image)
        return true;
    return cdio_get_num_tracks (cdio (handle)) != CDIO_INVALID_TRACK;
}

int CdDrive::getNumTracks() const
{
    if (handle == nullptr)
        return 0;
    const track_t n = cdio_get_num_tracks (cdio (handle));
    return n == CDIO_INVALID_TRACK ? 0 : n;
}

bool CdDrive::isTrackAudio (int index) const
{
    if (handle == nullptr || index < 0 || index >= getNumTracks())
        return false;
    return cdio_get_track_format (cdio (handle), static_cast<track_t> (firstTrack + index)) == TRACK_FORMAT_AUDIO;
}

int64_t CdDrive::getTrackStartFrame (int index) const
{
    if (handle == nullptr || index < 0 || index > getNumTracks())
        return 0;
    const track_t t = index == getNumTracks() ? static_cast<track_t> (CDIO_CDROM_LEADOUT_TRACK) : static_cast<track_t> (firstTrack + index);
    const lsn_t lsn = cdio_get_track_lsn (cdio (handle), t);
    return lsn == CDIO_INVALID_LSN ? 0 : int64_t (lsn) * framesPerSector;
}

uint32_t CdDrive::getCddbId() const
{
    const int n = getNumTracks();
    if (n == 0)
        return 0;
    // The usual sum of the decimal digits of each track's start second (with the 2 s lead-in), the
    // disc length in seconds and the track count.
    auto digitSum = [] (int v) {
        int s = 0;
        for (; v > 0; v /= 10)
            s += v % 10;
        return s;
    };
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += digitSum (static_cast<int> ((getTrackStartFrame (i) / framesPerSector + 150) / 75));
    const int length = static_cast<int> ((getTrackStartFrame (n) / framesPerSector + 150) / 75
                                         - (getTrackStartFrame (0) / framesPerSector + 150) / 75);
    return (static_cast<uint32_t> (sum % 0xff) << 24) | (static_cast<uint32_t> (length) << 8) | static_cast<uint32_t> (n);
}

bool CdDrive::readSector (int64_t sector, int16_t* dst)
{
    for (int attempt = 0; attempt <= readRetries; ++attempt)
    {
        if (failureInjector && failureInjector (sector))
            continue;
        if (cdio_read_audio_sector (cdio (handle), dst, static_cast<lsn_t> (sector)) == DRIVER_OP_SUCCESS)
            return true;
    }
    std::fill (dst, dst + framesPerSector * 2, int16_t (0));
    ++failedSectors;
    return false;
}

int CdDrive::read (int64_t startFrame, int frames, int16_t* dst)
{
    if (handle == nullptr || frames <= 0 || startFrame < 0)
        return 0;
    int done = 0;
    while (done < frames)
    {
        const int64_t frame = startFrame + done;
        const int64_t sector = frame / framesPerSector;
        const int within = static_cast<int> (frame % framesPerSector);
        if (sector != bufferedSector)
        {
            readSector (sector, sectorBuffer.data());
            bufferedSector = sector;
        }
        const int n = std::min (framesPerSector - within, frames - done);
        std::memcpy (dst + done * 2, sectorBuffer.data() + within * 2, sizeof (int16_t) * 2 * n);
        done += n;
    }
    return done;
}
} // namespace plektra::cd
