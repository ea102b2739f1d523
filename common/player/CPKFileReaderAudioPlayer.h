#pragma once

#include "common/player/CPKAudioPlayer.h"

#include <memory>
#include <vector>

class CPcmFileReadBase;

// A player over one of the audio library's PCM file readers: the reader's position, locate, length
// and float frames. A mono file plays on both channels; channels past the second are read and left
// out. Without a reader (the file did not open) every read, seek and length is 0.
class CPKFileReaderAudioPlayer : public CPKAudioPlayer
{
public:
    ~CPKFileReaderAudioPlayer() override;

    double getPositionSeconds() override { return 0.0; }
    double seekSeconds (double) override { return 0.0; }
    double getLengthSeconds() override { return 0.0; }
    bool isOpen() const override { return reader != nullptr; }
    int getPositionFrames() override;
    int seekFrames (int frame) override;
    int getLengthFrames() override;
    double getBitRate() override { return 2.0 * getSampleRate(); }
    int readFrames (float** buffers, int frames) override;

protected:
    // `opened` is null when the file did not open as this format.
    CPKFileReaderAudioPlayer (const juce::String& path, double sampleRate, std::unique_ptr<CPcmFileReadBase> opened);

private:
    std::unique_ptr<CPcmFileReadBase> reader;
    std::vector<float> extraStorage;
    std::vector<float*> channelPointers;
};

// WAV files through the library's WAV reader.
class CPKWavAudioPlayer : public CPKFileReaderAudioPlayer
{
public:
    CPKWavAudioPlayer (const juce::String& path, double sampleRate);
    ~CPKWavAudioPlayer() override;
};

// AIFF files through the library's AIFF reader.
class CPKAiffAudioPlayer : public CPKFileReaderAudioPlayer
{
public:
    CPKAiffAudioPlayer (const juce::String& path, double sampleRate);
    ~CPKAiffAudioPlayer() override;
};
