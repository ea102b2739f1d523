#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// What a disc in a drive answers: its table of contents (tracks by index from 0, the lead-out at
// index numTracks), audio flags, sector reads, presence and eject. Sectors are 2352 bytes: 588
// frames of interleaved 16-bit stereo. Addresses are logical sector numbers from the first track.
namespace plektra::cd
{
class CdSource
{
public:
    virtual ~CdSource() = default;
    virtual int getNumTracks() const = 0;
    virtual bool isTrackAudio (int index) const = 0;
    // index == getNumTracks() gives the lead-out.
    virtual int64_t getTrackStartSector (int index) const = 0;
    // Reads one sector into 1176 samples; false when it cannot be read (dst is then undefined).
    virtual bool readSector (int64_t sector, int16_t* dst) = 0;
    virtual bool isPresent() const = 0;
    // False when the drive cannot eject (an image).
    virtual bool eject() = 0;
    // A disc image (a cue sheet and its files) rather than a disc: its table of contents is the
    // sheet's, so a data track starts right where the audio before it ends, with none of the gap a
    // pressed disc has between its sessions.
    virtual bool isImage() const { return false; }
};

// A disc that exists only in memory, for what images cannot show: data tracks in a second session
// (Enhanced CD), a disc taken out during a read, sectors that cannot be read. Audio sample i of
// channel c at absolute frame f is sampleAt (f, c), a fixed pattern a test can recompute.
class FakeDisc : public CdSource
{
public:
    struct Track
    {
        bool audio = true;
        int64_t sectors = 0;
    };

    explicit FakeDisc (std::vector<Track> tracks, int64_t firstSector = 0);

    static int16_t sampleAt (int64_t frame, int channel) noexcept;

    int getNumTracks() const override { return static_cast<int> (tracks.size()); }
    bool isTrackAudio (int index) const override;
    int64_t getTrackStartSector (int index) const override;
    bool readSector (int64_t sector, int16_t* dst) override;
    bool isPresent() const override { return present.load(); }
    bool eject() override
    {
        present = false;
        return true;
    }

    // The disc goes away once a read reaches this sector (it is then not read).
    void removeAtSector (int64_t sector) { removalSector = sector; }
    void setPresent (bool p) { present = p; }
    void addBadSector (int64_t sector);
    int64_t getSectorsRead() const noexcept { return sectorsRead.load(); }

private:
    std::vector<Track> tracks;
    std::vector<int64_t> starts;
    std::atomic<bool> present { true };
    std::atomic<int64_t> removalSector { -1 };
    std::atomic<int64_t> sectorsRead { 0 };
    mutable std::mutex badLock;
    std::set<int64_t> badSectors;
};
} // namespace plektra::cd
