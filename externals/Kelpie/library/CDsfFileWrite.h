#pragma once

#include "externals/Kelpie/library/CDsdFileWriteBase.h"
#include "externals/Kelpie/library/CDsfFormat.h"

// Records 1-bit audio into a DSF file: one or two channels, blocks of 4096 bytes per channel, the
// metadata as an ID3v2.3 tag at the end that the header points to. A failed write stops the
// recording; close then answers -1 and the file keeps the whole block groups that reached it.
class CDsfFileWrite : public CDsdFileWriteBase, public CDsfFormat
{
public:
    CDsfFileWrite() = default;
    ~CDsfFileWrite() override;

    int create (const wchar_t* path) override;
    int close() override;
    const char* getFormatName() const override { return "DSF"; }
    int64_t getLengthFrames() const override;
    uint32_t setSampleRate (uint32_t rate) override;
    // 1 or 2; any other count is refused and the current one answered.
    uint16_t setNumChannels (uint16_t channels) override;
    uint32_t getSampleRate() const override { return samplingFrequency; }
    uint16_t getNumChannels() const override { return static_cast<uint16_t> (channelCount); }
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override;

private:
    static constexpr uint32_t maxChannels = 2;

    bool writeGroup();
    bool writeHeader();
    void resetState() noexcept;

    uint8_t blocks[maxChannels][blockSize] = {};
    uint32_t fill = 0;
    int64_t soundEnd = soundStart;
};
