#pragma once

#include "common/audio/CPKPcmAudioFile.h"

// Tag reader of a WAV file.
class CPKWaveFile : public CPKPcmAudioFile
{
public:
    explicit CPKWaveFile (const juce::String& path);
    juce::String getKind() const override { return "WAVE"; }
};
