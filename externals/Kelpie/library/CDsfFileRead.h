#pragma once

#include "externals/Kelpie/library/CDsdFileReadBase.h"
#include "externals/Kelpie/library/CDsfFormat.h"

// Reads a DSF file: 1 or 2 channels at 2822400 or 5644800 Hz in blocks of 4096 bytes per channel,
// each byte's earliest sample in its least significant bit (handed out with the earliest in bit 7);
// the ID3v2 tag the header points to fills the metadata. Positions of a range count from the start
// of the block group that holds the range start.
class CDsfFileRead : public CDsdFileReadBase, public CDsfFormat
{
public:
    CDsfFileRead() = default;
    ~CDsfFileRead() override;

    // 0, 2 cannot open, 4 not a DSF file this reader takes.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "DSF"; }

    uint32_t getSampleRate() const override { return samplingFrequency; }
    uint16_t getNumChannels() const override { return static_cast<uint16_t> (channelCount); }
    int64_t getRangeStartFrames() const override;
    int setRange (int64_t startFrame, int64_t endFrame) override;
    int64_t getLengthFrames() const override;
    int64_t getPositionFrames() const override;
    int64_t setPositionFrames (int64_t frame) override;
    uint32_t readDsd (uint8_t* const* channels, uint32_t bitCount, uint32_t bitOffset) override;
    uint32_t readFloat (float* const* channels, uint32_t frames, uint32_t offset) override;

private:
    static constexpr uint32_t maxChannels = 2;

    void readTags();
    // Frames the sound data holds, whatever the header's sample count says.
    int64_t getTotalFrames() const noexcept;
    // Moves to the block group at groupStart and forgets the loaded one.
    void startAt (int64_t groupStart, uint32_t skipBytes);
    bool loadGroup();
    void resetState() noexcept;

    uint8_t blocks[maxChannels][blockSize] = {};
    uint32_t fill = 0;
    uint32_t cursor = 0;
    uint32_t skip = 0;
    int64_t loadedGroup = -1;
    int64_t nextGroup = 0;
    int64_t soundEnd = 0;
    uint32_t soundFinal = 0;
    int64_t rangeStart = 0;
    int64_t rangeEnd = 0;
    uint32_t rangeFinal = 0;
};
