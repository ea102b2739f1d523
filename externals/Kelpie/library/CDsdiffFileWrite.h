#pragma once

#include "externals/Kelpie/library/CInterleavedDsdFileWrite.h"
#include "externals/Kelpie/library/CDsdiffFormat.h"

// Records 1-bit audio into a DSDIFF file: one or two byte-interleaved channels through a 512-byte
// buffer; at close a "COMT" chunk with the making program and the date, a "DIIN" chunk with artist,
// title and markers, and the header again with the final sizes. An odd sound length is followed by a
// pad byte that its size does not count. A failed write stops the recording; close then answers -1.
class CDsdiffFileWrite : public CInterleavedDsdFileWrite, public CDsdiffFormat
{
public:
    CDsdiffFileWrite() = default;
    ~CDsdiffFileWrite() override;

    int64_t writeUInt (uint64_t value, unsigned count) override { return writeUIntBE (value, count); }

    int create (const wchar_t* path) override;
    const char* getFormatName() const override { return "DSDIFF"; }
    uint32_t setSampleRate (uint32_t rate) override;
    // 2 or more gives stereo, 1 mono; 0 is refused and the current count answered. Restarts the sound
    // data, so it comes before the first writeDsd.
    uint16_t setNumChannels (uint16_t channels) override;
    int setChannelId (int position, int layout) override { return CDsdiffFormat::setChannelId (position, layout); }
    uint32_t getSampleRate() const override { return sampleRate; }
    uint16_t getNumChannels() const override { return channelCount; }

private:
    bool writeHeader();
    void writeTrailingChunks();
    void finishFile() override;
    void resetState() noexcept override;
};
