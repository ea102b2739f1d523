#pragma once

// What the audio processor plays beside the guitar in each block: the player's music and the
// audition's riff. Their owners sit above this library and hand themselves in at start-up.
class CPKAudioBlockSource
{
public:
    virtual ~CPKAudioBlockSource() = default;
    // [not the audio thread; while the device is stopped] The device's rate, told after the effect
    // engine's.
    virtual void setDeviceSampleRate (double rate) = 0;
    // [audio] Writes one block of two channels. Never blocks, never allocates.
    virtual void processAudioBlock (float** out, int frames) noexcept = 0;
};
