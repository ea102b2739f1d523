#pragma once

#include "common/audio/CPKAudioFile.h"

#include <memory>

class CAudioFileReadBase;
class CID3v2Read;

// Tag reader of an MPEG audio file: rate and length from the Windows Media or QuickTime reader, tags
// from the ID3v2 tag at the start of the file. A file that neither reader opens is not valid, whatever
// its tag holds.
class CPKMP3File : public CPKAudioFile
{
public:
    explicit CPKMP3File (const juce::String& path);
    ~CPKMP3File() override;

    bool isValid() const override { return reader != nullptr; }
    juce::String getKind() const override { return "MP3"; }
    juce::String getValue (const juce::String& name) const override;
    double getSampleRate() const override;
    int64_t getLengthFrames() const override;

private:
    std::unique_ptr<CAudioFileReadBase> reader;
    std::unique_ptr<CID3v2Read> tag;
};
