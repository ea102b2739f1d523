#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Access to an audio CD over libcdio: a drive by its device name, or a disc image whose ".cue" path
// opens as if it were a drive. Positions are in 44100 Hz stereo frames from the start of the disc
// (588 per sector). A sector that still fails after the retries is delivered as silence and counted,
// never replaced by what was read before.
namespace plektra::cd
{
class CdDrive
{
public:
    static constexpr int framesPerSector = 588;
    static constexpr int readRetries = 3;

    CdDrive();
    ~CdDrive();
    CdDrive (const CdDrive&) = delete;
    CdDrive& operator= (const CdDrive&) = delete;

    // The machine's CD drives (device names).
    static std::vector<std::string> listDrives();

    // A device name or a ".cue" image path; false when it cannot be opened or holds no tracks.
    bool open (const std::string& name);
    void close();
    bool isOpen() const noexcept { return handle != nullptr; }
    const std::string& getName() const noexcept { return name; }
    // False once the disc is gone (images are always present).
    bool isDiscPresent() const;

    // Tracks by index from 0.
    int getNumTracks() const;
    bool isTrackAudio (int index) const;
    // Start frame of the track; for index == getNumTracks() the end of the disc.
    int64_t getTrackStartFrame (int index) const;
    // The disc's CDDB identifier.
    uint32_t getCddbId() const;

    // Reads frames of interleaved 16-bit stereo from startFrame (sector aligned or not) into dst.
    // Answers the frames delivered; unreadable sectors give zeros and raise getFailedSectors.
    int read (int64_t startFrame, int frames, int16_t* dst);
    int64_t getFailedSectors() const noexcept { return failedSectors; }

    // For tests: makes the reads of chosen sectors fail.
    void setFailureInjector (std::function<bool (int64_t sector)> injector) { failureInjector = std::move (injector); }

private:
    bool readSector (int64_t sector, int16_t* dst);

    void* handle = nullptr; // CdIo_t
    std::string name;
    bool image = false;
    int firstTrack = 1;
    int64_t failedSectors = 0;
    std::function<bool (int64_t)> failureInjector;
    std::vector<int16_t> sectorBuffer;
    int64_t bufferedSector = -1;
};
} // namespace plektra::cd
