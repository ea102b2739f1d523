#pragma once

#include "externals/Kelpie/library/CInterleavedDsdFileRead.h"
#include "externals/Kelpie/library/CWsdFormat.h"

// Reads a WSD file: DSD behind a 2048-byte header, 1 or 2 byte-interleaved channels at 2822400,
// 5644800 or 11289600 Hz; the text area's Latin-1 blocks fill the metadata as UTF-8. The data ends
// where the header says, never past the end of the file.
class CWsdFileRead : public CInterleavedDsdFileRead, public CWsdFormat
{
public:
    CWsdFileRead() = default;
    ~CWsdFileRead() override;

    // 0, 2 cannot open, 3 unsupported rate or channel count, 4 not a WSD file.
    int open (const wchar_t* path) override;
    void close() override;
    const char* getFormatName() const override { return "WSD"; }

    uint32_t getSampleRate() const override { return samplingFrequency; }
    uint16_t getNumChannels() const override { return channelCount; }
    int64_t getRangeStartFrames() const override;
    int setRange (int64_t startFrame, int64_t endFrame) override;

private:
    void readMetaData();
    void resetState() noexcept;

    int64_t dataStart = 0;
    int64_t dataEnd = 0;
};
