#pragma once

#include "common/player/CPKAudioPlayer.h"

#include <memory>

class CPKWMAudioReader;

// The file player's Windows Media member: the decoding, seeks, times and header texts are the
// Windows Media reader's; this class puts them behind the player's reader thread and ring.
class CPKWMAudioPlayer : public CPKAudioPlayer
{
public:
    // A player for the file, or null when it is not a Windows Media (or MP3) file that decodes to
    // 16-bit stereo at the sample rate.
    static std::unique_ptr<CPKWMAudioPlayer> create (const juce::String& path, double sampleRate);
    ~CPKWMAudioPlayer() override;

    double getPositionSeconds() override;
    // Answers where the ring reads now (the new position's frames arrive with the next fill).
    double seekSeconds (double seconds) override;
    double getLengthSeconds() override;
    bool isOpen() const override;
    int getPositionFrames() override;
    int seekFrames (int frame) override;
    int getLengthFrames() override;
    double getBitRate() override;
    // The file's own header attributes (Windows Media names), not the library tag reader's.
    juce::String getText (int attribute) override;
    int readFrames (float** buffers, int frames) override;
    double mapTime (double value) override;

private:
    CPKWMAudioPlayer (const juce::String& path, double sampleRate, std::unique_ptr<CPKWMAudioReader> reader);

    std::unique_ptr<CPKWMAudioReader> reader;
};
