#pragma once

#include "common/audio/CPKAudioFileConverter.h"

#include <memory>

class CAudioFileWriteBase;

// Converts a raw recording into a 16-bit stereo 44100 Hz WAV ("WAVE") or AIFF ("AIFF") file through
// the audio library's writers.
class CPKPcmFileConverter : public CPKAudioFileConverter
{
public:
    CPKPcmFileConverter (const juce::String& formatWord, const juce::String& sourcePath,
                         const juce::String& destinationPath, bool deleteSource);
    ~CPKPcmFileConverter() override;

    bool isOpen() const override { return writer != nullptr; }

protected:
    bool writeFrames (float** channels, int frames) override;
    bool finishTarget() override;

private:
    std::unique_ptr<CAudioFileWriteBase> writer;
    bool closed = false;
};
