#pragma once

// The player's recording tap: the audio processor hands it each finished block.
class CPKAudioProcessRecorder
{
public:
    virtual ~CPKAudioProcessRecorder() = default;
    // [audio] Never blocks, never allocates.
    virtual void recordBlock (const float* const* /*channels*/, int /*numChannels*/, int /*numFrames*/) noexcept {}
    // [audio] The audio processor's recording mix of one block (two channels); recorded only while a
    // recording runs. Never blocks, never allocates.
    virtual void processRecord (float** /*channels*/, int /*frames*/) noexcept {}
};
