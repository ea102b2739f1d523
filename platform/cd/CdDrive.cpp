/*
 * Resolves a name to a disc source and serves reads at arbitrary frame positions from it through a
 * one-sector buffer. A process-wide registry is searched first, so a registered name wins over a
 * device of the same name; otherwise libcdio opens it. Both open overloads end in the one taking a
 * source, which resets the buffer and the failure count. Reads are split at sector boundaries, and
 * readSector handles retries and silence.
 */
#include "platform/cd/CdDrive.h"

#include <cdio/cdio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace plektra::cd
{
namespace
{
struct Registry
{
    std::mutex lock;
    std::vector<std::pair<std::string, CdDrive::SourceFactory>> drives;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Returns a copy, so the factory runs after the registry lock is released. An empty function means
// the name is not registered.
CdDrive::SourceFactory findRegistered (const std::string& name)
{
    auto& r = registry();
    std::lock_guard<std::mutex> g (r.lock);
    for (const auto& d : r.drives)
        if (d.first == name)
            return d.second;
    return {};
}
} // namespace

CdDrive::CdDrive() : sectorBuffer (framesPerSector * 2) {}
CdDrive::~CdDrive() { close(); }

std::vector<std::string> CdDrive::listDrives()
{
    installLibcdioLogHandler();
    std::vector<std::string> names;
    char** devices = cdio_get_devices (DRIVER_DEVICE);
    for (char** d = devices; d != nullptr && *d != nullptr; ++d)
        names.emplace_back (*d);
    if (devices != nullptr)
        cdio_free_device_list (devices);
    auto& r = registry();
    std::lock_guard<std::mutex> g (r.lock);
    for (const auto& d : r.drives)
        names.push_back (d.first);
    return names;
}

void CdDrive::registerDrive (const std::string& driveName, SourceFactory factory)
{
    // Drops an entry of the same name, so names stay unique. This comes before the lock because
    // unregisterDrive takes the same non-recursive mutex.
    unregisterDrive (driveName);
    auto& r = registry();
    std::lock_guard<std::mutex> g (r.lock);
    r.drives.emplace_back (driveName, std::move (factory));
}

void CdDrive::unregisterDrive (const std::string& driveName)
{
    auto& r = registry();
    std::lock_guard<std::mutex> g (r.lock);
    r.drives.erase (std::remove_if (r.drives.begin(), r.drives.end(), [&] (const auto& d) { return d.first == driveName; }), r.drives.end());
}

void CdDrive::registerImageDrive (const std::string& driveName, const std::string& cuePath)
{
    registerDrive (driveName, [cuePath] { return openLibcdioSource (cuePath); });
}

void CdDrive::clearRegisteredDrives()
{
    auto& r = registry();
    std::lock_guard<std::mutex> g (r.lock);
    r.drives.clear();
}

bool CdDrive::open (const std::string& deviceOrCue, bool verifiedReads)
{
    close();
    std::shared_ptr<CdSource> s;
    if (auto factory = findRegistered (deviceOrCue))
        s = factory();
    else
        s = openLibcdioSource (deviceOrCue, verifiedReads);
    return open (std::move (s), deviceOrCue);
}

bool CdDrive::open (std::shared_ptr<CdSource> s, const std::string& driveName)
{
    close();
    // A source without tracks is refused, and the drive stays closed.
    if (s == nullptr || s->getNumTracks() <= 0)
        return false;
    source = std::move (s);
    name = driveName;
    failedSectors = 0;
    bufferedSector = -1;
    return true;
}

void CdDrive::close()
{
    source.reset();
    name.clear();
    bufferedSector = -1;
}

bool CdDrive::isDiscPresent() const { return source != nullptr && source->isPresent(); }

bool CdDrive::eject()
{
    if (source == nullptr)
        return false;
    // The buffered sector belongs to the disc being ejected and must not answer a later read.
    bufferedSector = -1;
    return source->eject();
}

int CdDrive::getNumTracks() const { return source != nullptr ? source->getNumTracks() : 0; }

bool CdDrive::isTrackAudio (int index) const { return source != nullptr && source->isTrackAudio (index); }

int64_t CdDrive::getTrackStartFrame (int index) const
{
    if (source == nullptr || index < 0 || index > getNumTracks())
        return 0;
    return source->getTrackStartSector (index) * framesPerSector;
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
    // For example, tracks starting at sectors 0 and 15000 with the lead-out at 30000 begin at
    // seconds 2 and 202, whose digits sum to 6. The length is 402 - 2 = 400 seconds, so the
    // identifier is 0x06019002.
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += digitSum (static_cast<int> ((getTrackStartFrame (i) / framesPerSector + 150) / 75));
    const int length = static_cast<int> ((getTrackStartFrame (n) / framesPerSector + 150) / 75
                                         - (getTrackStartFrame (0) / framesPerSector + 150) / 75);
    return (static_cast<uint32_t> (sum % 0xff) << 24) | (static_cast<uint32_t> (length) << 8) | static_cast<uint32_t> (n);
}

bool CdDrive::readSector (int64_t sector, int16_t* dst)
{
    // Paranoia retries inside the source; a plain image read gets the retries here.
    for (int attempt = 0; attempt <= readRetries; ++attempt)
    {
        // An injected failure uses up an attempt without touching the source; there are
        // readRetries + 1 attempts in all.
        if (failureInjector && failureInjector (sector))
            continue;
        if (source->readSector (sector, dst))
            return true;
        if (! source->isPresent())
            break; // a disc that went away will not come back between two attempts
    }
    // A failed source read leaves dst undefined, so the whole sector is overwritten.
    std::fill (dst, dst + framesPerSector * 2, int16_t (0));
    ++failedSectors;
    return false;
}

int CdDrive::read (int64_t startFrame, int frames, int16_t* dst)
{
    if (source == nullptr || frames <= 0 || startFrame < 0)
        return 0;
    int done = 0;
    while (done < frames)
    {
        const int64_t frame = startFrame + done;
        const int64_t sector = frame / framesPerSector;
        const int within = static_cast<int> (frame % framesPerSector);
        if (sector != bufferedSector)
        {
            // The result is ignored on purpose: a failed sector is buffered as silence, so several
            // small reads within it count one failure and do not repeat the retries.
            readSector (sector, sectorBuffer.data());
            bufferedSector = sector;
        }
        // Reading 500 frames from frame 1000 starts 412 frames into sector 1, takes the 176 left
        // there, then 324 from sector 2.
        const int n = std::min (framesPerSector - within, frames - done);
        std::memcpy (dst + done * 2, sectorBuffer.data() + within * 2, sizeof (int16_t) * 2 * n);
        done += n;
    }
    return done;
}
} // namespace plektra::cd
