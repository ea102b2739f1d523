#pragma once

#include "externals/Kelpie/library/CPcmFileReadBase.h"
#include "platform/cd/CdDrive.h"

#include <memory>

// Reads the audio of a CD (or of a ".cue" disc image) as one long 44100 Hz, 16-bit stereo source from
// the first to the last audio track, narrowed by setRange to a part such as one track. A marker
// stands at every track start inside the range. Open codes: 0, or 1 when no drive matches the name.
class CAudioCDRead : public CPcmFileReadBase
{
public:
    static constexpr int framesPerSector = 588;
    // A data session after the audio of a pressed disc takes 11,400 sectors more than its track
    // start says; a disc image has no such gap.
    static constexpr int64_t dataSessionGap = 6703200;

    CAudioCDRead();
    ~CAudioCDRead() override;

    // name: the start of a drive's device name, or a ".cue" path.
    int open (const wchar_t* name) override;
    void close() override;
    const char* getFormatName() const override { return "CDDA"; }
    bool isOpen() const override;

    uint32_t getSampleRate() const override { return 44100; }
    uint16_t getBitsPerSample() const override { return 16; }
    uint16_t getNumChannels() const override { return 2; }

    int64_t getRangeStartFrames() const override { return rangeStart; }
    int setRange (int64_t startFrame, int64_t endFrame) override;
    int64_t getLengthFrames() const override { return rangeEnd - rangeStart; }
    int64_t getPositionFrames() const override { return position; }
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readInt (int32_t* const* channels, uint32_t frames, uint32_t offset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

    virtual void updateTrackMarkers();

    int getNumTracks() const;
    int64_t getTrackStartFrame (int index) const;
    // 1 when the track exists (the range is then that track), else 0.
    int selectTrack (int index);
    uint32_t getDiscId() const;
    // Sectors delivered as silence because they could not be read.
    int64_t getFailedSectors() const;
    plektra::cd::CdDrive* getDrive() noexcept { return drive.get(); }

protected:
    int64_t discStart = 0;
    int64_t discEnd = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;

private:
    uint32_t getFrameBytes() const override { return 0; }
    void convertFrames (const uint8_t*, int32_t* const*, uint32_t, uint32_t) override {}
    void convertFrames (const uint8_t*, float* const*, uint32_t, uint32_t) override {}

    template <typename T>
    uint32_t readSamples (T* const* channels, uint32_t frames, uint32_t offset);

    std::unique_ptr<plektra::cd::CdDrive> drive;
    int64_t position = 0;
    int firstAudio = 0;
    int lastAudio = -1;
    std::vector<int16_t> scratch;
};
