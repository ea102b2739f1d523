/*
 * Simulates a disc whose samples are computed from their position instead of stored. The
 * constructor lays the tracks end to end from the first sector, and readSector checks removal,
 * presence, range and bad sectors before it writes the pattern.
 */
#include "platform/cd/CdSource.h"

namespace plektra::cd
{
FakeDisc::FakeDisc (std::vector<Track> t, int64_t firstSector) : tracks (std::move (t))
{
    int64_t s = firstSector;
    for (const auto& track : tracks)
    {
        starts.push_back (s);
        s += track.sectors;
    }
    // The extra entry is the lead-out: tracks of 10 and 20 sectors from sector 0 give starts of 0,
    // 10 and 30.
    starts.push_back (s);
}

int16_t FakeDisc::sampleAt (int64_t frame, int channel) noexcept
{
    // A pattern that differs per frame and channel, so a shifted or swapped read shows.
    const auto x = static_cast<uint32_t> (frame * 2654435761u + static_cast<uint32_t> (channel) * 40503u);
    return static_cast<int16_t> ((x >> 16) ^ (x & 0xffff));
}

bool FakeDisc::isTrackAudio (int index) const
{
    return index >= 0 && index < getNumTracks() && tracks[static_cast<size_t> (index)].audio;
}

int64_t FakeDisc::getTrackStartSector (int index) const
{
    return index >= 0 && index <= getNumTracks() ? starts[static_cast<size_t> (index)] : 0;
}

void FakeDisc::addBadSector (int64_t sector)
{
    std::lock_guard<std::mutex> g (badLock);
    badSectors.insert (sector);
}

bool FakeDisc::readSector (int64_t sector, int16_t* dst)
{
    const int64_t removal = removalSector.load();
    // Presence stays cleared, so later reads of lower sectors fail too; a negative removal sector
    // disables this.
    if (removal >= 0 && sector >= removal)
        present = false;
    if (! present.load() || sector < starts.front() || sector >= starts.back())
        return false;
    {
        std::lock_guard<std::mutex> g (badLock);
        if (badSectors.count (sector) != 0)
            return false;
    }
    ++sectorsRead;
    const int64_t frame0 = sector * 588;
    for (int i = 0; i < 588; ++i)
        for (int c = 0; c < 2; ++c)
            dst[i * 2 + c] = sampleAt (frame0 + i, c);
    return true;
}
} // namespace plektra::cd
