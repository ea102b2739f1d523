#pragma once

#include "common/audio/CPKAudioFile.h"

#include <memory>

class CWindowsMediaFileRead;

// Tag reader of a Windows Media audio file: rate and length from the Windows Media reader, the header
// attributes (title, author, album, track, genre, year, composer, album artist, tempo, bit rate) from
// the media layer's tags.
class CPKWMAFile : public CPKAudioFile
{
public:
    explicit CPKWMAFile (const juce::String& path);
    ~CPKWMAFile() override;

    bool isValid() const override { return reader != nullptr; }
    juce::String getKind() const override { return "WMA"; }
    juce::String getValue (const juce::String& name) const override;
    double getSampleRate() const override;
    int64_t getLengthFrames() const override;

private:
    // Fills the texts and the bit rate from the file's header attributes; they stay empty (and 0) when
    // the file did not open.
    void readHeaderAttributes();

    std::unique_ptr<CWindowsMediaFileRead> reader;
    juce::String title, author, albumTitle, trackNumber, genre, year, composer, albumArtist, beatsPerMinute;
    uint32_t bitRate = 0;
};
