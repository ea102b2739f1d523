#pragma once

#include "common/audio/CPKAudioRecorder.h"

#include <memory>

class CAudioFileWriteBase;

// Hands the blocks to the audio library's AIFF or WAV writer (16 bits), which converts and appends
// them and completes its file when closed.
class CPKPcmAudioRecorder : public CPKAudioRecorder
{
public:
    // formatWord "AIFF" or "WAVE"; any other word gives no writer (and an invalid recorder).
    CPKPcmAudioRecorder (const juce::String& formatWord, const juce::String& path, double sampleRate, int numChannels,
                         double maximumMinutes);
    ~CPKPcmAudioRecorder() override;

    bool isValid() const override { return writer != nullptr; }

protected:
    void write (float** channels, int frames) override;
    bool closeOutput() override;

private:
    std::unique_ptr<CAudioFileWriteBase> writer;
};
