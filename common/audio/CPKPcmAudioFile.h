#pragma once

#include "common/audio/CPKAudioFile.h"

#include <memory>

class CAudioFileReadBase;

// Base of the WAV, AIFF and DSD tag readers: rate and length from the library's reader of the format, and
// "Name", "Artist", "Album" and "Genre" from the texts that reader found in the file.
class CPKPcmAudioFile : public CPKAudioFile
{
public:
    ~CPKPcmAudioFile() override;

    bool isValid() const override { return reader != nullptr; }
    juce::String getValue (const juce::String& name) const override;
    double getSampleRate() const override;
    int64_t getLengthFrames() const override;

protected:
    // The reader is kept only when it opened the file.
    CPKPcmAudioFile (const juce::String& path, std::unique_ptr<CAudioFileReadBase> reader);

    std::unique_ptr<CAudioFileReadBase> reader;
};
