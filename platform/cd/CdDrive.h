#pragma once

#include "platform/cd/CdSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Access to an audio CD: a drive by its device name (read through cdio-paranoia, which verifies
// and re-reads what a scratched disc gives wrongly), a disc image whose ".cue" path opens as if it
// were a drive, or a drive registered by name (tests: images under drive-like names, fake discs).
// Positions are in 44100 Hz stereo frames from the start of the disc (588 per sector). A sector that
// still fails after the retries is delivered as silence and counted, never replaced by what was
// read before.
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

    // The machine's CD drives (device names), then the registered drives in the order registered.
    static std::vector<std::string> listDrives();

    // Registered drives answer listDrives and open by their name. The factory is called at every
    // open; it gives null when no disc is in the drive.
    using SourceFactory = std::function<std::shared_ptr<CdSource>()>;
    static void registerDrive (const std::string& name, SourceFactory factory);
    static void unregisterDrive (const std::string& name);
    // A registered drive that holds a ".cue" image.
    static void registerImageDrive (const std::string& name, const std::string& cuePath);
    static void clearRegisteredDrives();

    // A device name, a ".cue" image path or a registered name; false when it cannot be opened or
    // holds no tracks. verifiedReads off skips setting up cdio-paranoia (a presence probe reads
    // no audio).
    bool open (const std::string& name, bool verifiedReads = true);
    // A source the caller made (a fake disc).
    bool open (std::shared_ptr<CdSource> source, const std::string& name);
    void close();
    bool isOpen() const noexcept { return source != nullptr; }
    const std::string& getName() const noexcept { return name; }
    // False once the disc is gone (images are always present).
    bool isDiscPresent() const;
    // The drive holds a disc image, not a pressed disc.
    bool isImage() const { return source != nullptr && source->isImage(); }
    // Asks the drive to open its tray; false when it cannot (an image, no drive).
    bool eject();

    // Tracks by index from 0.
    int getNumTracks() const;
    bool isTrackAudio (int index) const;
    // Start frame of the track; for index == getNumTracks() the end of the disc (the lead-out).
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

    std::shared_ptr<CdSource> source;
    std::string name;
    int64_t failedSectors = 0;
    std::function<bool (int64_t)> failureInjector;
    std::vector<int16_t> sectorBuffer;
    int64_t bufferedSector = -1;
};

// Makes libcdio report its errors instead of ending the process (its own handler's way); every
// entry into libcdio calls it first.
void installLibcdioLogHandler();

// Whether the path names a disc image this layer opens: a ".cue" sheet.
bool isImagePath (const std::string& path);

// Opens a libcdio source: a device (with cdio-paranoia) or a ".cue" image; null when it cannot.
std::shared_ptr<CdSource> openLibcdioSource (const std::string& deviceOrCue, bool useParanoia = true);
} // namespace plektra::cd
