#pragma once

#include "common/player/CPKAudioPlayer.h"

#include <memory>
#include <vector>

// A headerless recording: little-endian signed 16-bit stereo frames, left then right. Finished
// takes are read back through it for conversion. The thread is not started by the constructor.
class CPKRawPcmAudioPlayer : public CPKAudioPlayer
{
public:
    CPKRawPcmAudioPlayer (const juce::String& path, double sampleRate, int flag);
    ~CPKRawPcmAudioPlayer() override;

    double getPositionSeconds() override { return 0.0; }
    double seekSeconds (double) override { return 0.0; }
    double getLengthSeconds() override { return 0.0; }
    bool isOpen() const override { return stream != nullptr; }
    int getPositionFrames() override;
    int seekFrames (int frame) override;
    // The file's size / 4; 0 when it is missing.
    int getLengthFrames() override;
    double getBitRate() override { return 0.0; }
    juce::String getText (int) override { return {}; }
    // Sample / 32768; fewer frames than asked at the end of the file, 0 without a stream.
    int readFrames (float** buffers, int frames) override;

private:
    static constexpr int frameBytes = 4;
    std::unique_ptr<juce::FileInputStream> stream;
    std::vector<uint8_t> bytes;
    const int flag;
};
