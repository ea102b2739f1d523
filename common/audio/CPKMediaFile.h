#pragma once

#include "common/audio/CPKAudioFile.h"

#include <memory>

class CMediaFileRead;

// Tag reader of the files only the general media reader opens (FLAC, Ogg, Opus and the like): the
// kind is the container's name in capitals, the values come from the container's own tags.
class CPKMediaFile : public CPKAudioFile
{
public:
    explicit CPKMediaFile (const juce::String& path);
    ~CPKMediaFile() override;

    bool isValid() const override { return reader != nullptr; }
    juce::String getKind() const override;
    juce::String getValue (const juce::String& name) const override;
    double getSampleRate() const override;
    int64_t getLengthFrames() const override;

private:
    juce::String tag (const char* key) const;

    std::unique_ptr<CMediaFileRead> reader;
};
