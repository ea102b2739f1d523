#pragma once

#include "common/audio/CPKAudioRecorder.h"
#include "externals/Kelpie/library/CBinaryFile64.h"

#include <cstdint>
#include <vector>

// A headerless file of interleaved signed 16-bit little-endian samples. The WAV recorder is the
// same stream behind a 44-byte header.
class CPKRawPcmAudioRecorder : public CPKAudioRecorder
{
public:
    CPKRawPcmAudioRecorder (const juce::String& path, double sampleRate, int numChannels, double maximumMinutes);
    ~CPKRawPcmAudioRecorder() override;

    bool isValid() const override { return opened; }
    // Sample bytes on disk so far (whole frames after `stop`).
    int64_t getSampleBytes() const noexcept { return sampleBytes; }

    // The sample conversion of both recorders: clipped to -1...+1, scaled by 32767.9 in single
    // precision and truncated toward zero. NaN becomes 0.
    static int16_t toPcm16 (float x) noexcept;

protected:
    // For subclasses with a header: the header's length, and the sample data the format can hold.
    CPKRawPcmAudioRecorder (const juce::String& path, double sampleRate, int numChannels, double maximumMinutes,
                            int headerBytes, uint64_t maxDataBytes);
    // Writes the header at the file's start: provisional at creation, for `dataBytes` of samples
    // when the file is completed; true when written.
    virtual bool writeHeader (uint64_t /*dataBytes*/, bool /*completed*/) { return true; }
    // Only for the constructors of subclasses: the file has been created when this returns true.
    bool openFile();

    void write (float** channels, int frames) override;
    bool closeOutput() override;

    CBinaryFile64 file { CBinaryFile64::Mode::write };
    int64_t sampleBytes = 0;   // bytes of samples that reached the file

private:
    bool flush();

    const int headerLength;
    const uint64_t maxData;
    const int frameBytes;
    std::vector<uint8_t> buffer;
    size_t bufferFill = 0;
    bool opened = false;
};
