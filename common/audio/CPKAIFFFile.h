#pragma once

#include "common/audio/CPKPcmAudioFile.h"

// Tag reader of an AIFF file.
class CPKAIFFFile : public CPKPcmAudioFile
{
public:
    explicit CPKAIFFFile (const juce::String& path);
    juce::String getKind() const override { return "AIFF"; }
};
