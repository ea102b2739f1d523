#pragma once

#include "common/audio/CPKRawPcmAudioRecorder.h"

// The raw recorder's samples in a 16-bit PCM WAV file with a 44-byte header, written with both size
// fields 0 when the file is created and set when it is completed. The data stops short of what a
// 32-bit RIFF size can describe; a recording that reaches it ends as at its maximum length.
class CPKWavAudioRecorder : public CPKRawPcmAudioRecorder
{
public:
    CPKWavAudioRecorder (const juce::String& path, double sampleRate, int numChannels, double maximumMinutes);
    ~CPKWavAudioRecorder() override;

    static constexpr int headerBytes = 44;
    static constexpr uint64_t maxDataBytes = 0xFFFFFFFFull - 36;

protected:
    bool writeHeader (uint64_t dataBytes, bool completed) override;
};
