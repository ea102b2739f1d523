#pragma once

#include "externals/Kelpie/library/CDsdFileWriteBase.h"
#include "externals/Kelpie/library/CWsdFormat.h"

// Records 1-bit audio into a WSD file: the 2048-byte header at create and again at close with the
// final size, playback time and the metadata's printable ASCII texts; byte-interleaved channels
// through a 512-byte buffer, ended with one idle frame when the byte count per channel is odd. A
// failed write stops the recording; close then answers -1.
class CWsdFileWrite : public CDsdFileWriteBase, public CWsdFormat
{
public:
    CWsdFileWrite() = default;
    ~CWsdFileWrite() override;

    int create (const wchar_t* path) override;
    int close() override;
    const char* getFormatName() const override { return "WSD"; }
    int64_t getLengthFrames() const override { return getFramesWritten(); }
    int64_t getFramesWritten() const;
    uint32_t setSampleRate (uint32_t rate) override;
    // 1 to 255; 0 is refused and the current count answered. Comes before the first writeDsd.
    uint16_t setNumChannels (uint16_t channels) override;
    int setChannelId (int position, int groupSize) override;
    uint32_t getSampleRate() const override { return samplingFrequency; }
    uint16_t getNumChannels() const override { return channelCount; }
    uint32_t writeDsd (uint8_t* const* channels, uint32_t bitCount) override;

private:
    static constexpr uint32_t bufferBytes = 512;

    void fillTextArea();
    bool writeHeader (int64_t frames);
    bool flush();
    void resetState() noexcept;

    int64_t dataStart = 0;
    int64_t dataEnd = 0;
    uint8_t buffer[bufferBytes] = {};
    uint32_t fill = 0;
};
