#pragma once

#include "common/audio/CPKPcmAudioFile.h"

// Tag reader of a DSF or DSDIFF file ("DSF" or "DSDIFF" as `kind`): the texts the library's reader
// of the format found (a DSF file's ID3v2 tag, a DSDIFF file's title and artist), its rate in
// samples of one bit and its length.
class CPKDsdAudioFile : public CPKPcmAudioFile
{
public:
    CPKDsdAudioFile (const juce::String& path, const juce::String& kind);
    juce::String getKind() const override { return kind; }

private:
    juce::String kind;
};
