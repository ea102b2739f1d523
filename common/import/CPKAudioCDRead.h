#pragma once

#include "externals/Kelpie/library/CPcmFileReadBase.h"
#include "platform/cd/CdDrive.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// The audio of a CD in a drive as a source of the audio library: 44100 Hz, 16-bit stereo from a
// selectable range of the disc's audio part, with the track starts inside the range as markers.
// The importer finds a drive with it, counts and measures the tracks and reads each ticked one.
//
// Reads go sector by sector (588 frames) through the CD access layer. A sector that cannot be
// read is delivered as silence and counted (getFailedSectors), so a rip can tell a damaged track
// from a good one. One thread at a time uses a reader; it holds no lock.
class CPKAudioCDRead : public CPcmFileReadBase
{
public:
    static constexpr int framesPerSector = 588;
    // An Enhanced CD's table of contents counts the gap before its data session (11400 sectors,
    // 152 s) into the last audio track; a disc image of one has no such gap.
    static constexpr int64_t dataSessionGap = 6703200;

    CPKAudioCDRead();
    ~CPKAudioCDRead() override;

    static std::vector<std::string> getCDDriveNames();

    // Opens the first drive whose name begins with `name` (case-sensitive; an empty name matches
    // the first drive): 0 on success, 1 when none matches or it cannot be opened.
    int open (const wchar_t* name) override;
    int open (const std::string& name);
    int openDrive (int driveIndex);
    void close() override;
    const char* getFormatName() const override { return "CDDA"; }
    // A drive is open and its disc is still there.
    bool isOpen() const override;

    uint32_t getSampleRate() const override { return 44100; }
    uint16_t getBitsPerSample() const override { return 16; }
    uint16_t getNumChannels() const override { return 2; }

    int64_t getRangeStartFrames() const override { return rangeStart; }
    int setRange (int64_t startFrame, int64_t endFrame) override;
    int64_t getLengthFrames() const override { return rangeEnd - rangeStart; }
    int64_t getPositionFrames() const override { return blockPosition + readIndex; }
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

    // Audio tracks; 0 without a drive or without audio.
    int getNumTracks() const;
    // Start of disc track `index` (0..disc track count, the count giving the lead-out), absolute.
    int64_t getTrackStart (int index) const;
    // Makes audio track i (from 0) the range; false (range kept) for a track that does not exist.
    bool selectTrack (int index);
    // Opens the drive's tray when the drive can.
    void ejectDisc();

    // Sectors delivered as silence since the drive was opened.
    int64_t getFailedSectors() const;
    int64_t getDiscStart() const noexcept { return discStart; }
    int64_t getDiscEnd() const noexcept { return discEnd; }
    plektra::cd::CdDrive* getDrive() noexcept { return drive.get(); }

private:
    uint32_t getFrameBytes() const override { return 0; }
    void convertFrames (const uint8_t*, int32_t* const*, uint32_t, uint32_t) override {}
    void convertFrames (const uint8_t*, float* const*, uint32_t, uint32_t) override {}

    int openIndex (const std::vector<std::string>& names, int driveIndex);
    void rebuildMarkers();
    void clearBuffers();

    int64_t discStart = 0;
    int64_t discEnd = 0;
    std::unique_ptr<plektra::cd::CdDrive> drive;
    std::array<int32_t, framesPerSector> left {};
    std::array<int32_t, framesPerSector> right {};
    std::array<int16_t, framesPerSector * 2> sector {};
    int bufferFill = 0;
    int readIndex = 0;
    int64_t blockPosition = 0;
    int firstAudioTrack = 0;
    int lastAudioTrack = 0;
};
