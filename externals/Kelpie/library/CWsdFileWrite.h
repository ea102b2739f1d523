#pragma once

#include "externals/Kelpie/library/CInterleavedDsdFileWrite.h"
#include "externals/Kelpie/library/CWsdFormat.h"

// Records 1-bit audio into a WSD file: the 2048-byte header at create and again at close with the
// final size, playback time and the metadata's printable ASCII texts; byte-interleaved channels
// through a 512-byte buffer, ended with one idle frame when the byte count per channel is odd. A
// failed write stops the recording; close then answers -1.
class CWsdFileWrite : public CInterleavedDsdFileWrite, public CWsdFormat
{
public:
    CWsdFileWrite() = default;
    ~CWsdFileWrite() override;

    int create (const wchar_t* path) override;
    const char* getFormatName() const override { return "WSD"; }
    int64_t getFramesWritten() const { return getLengthFrames(); }
    uint32_t setSampleRate (uint32_t rate) override;
    // 1 to 255; 0 is refused and the current count answered. Comes before the first writeDsd.
    uint16_t setNumChannels (uint16_t channels) override;
    int setChannelId (int position, int groupSize) override;
    uint32_t getSampleRate() const override { return samplingFrequency; }
    uint16_t getNumChannels() const override { return channelCount; }

private:
    void fillTextArea();
    bool writeHeader (int64_t frames);
    void finishFile() override;
    void resetState() noexcept override;
};
